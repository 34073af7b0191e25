#!/bin/sh
# layers_selftest.sh LAYERS: layers.sh --check must reject each planted
# include below (exit 1, naming it) and accept the ones that point down.
layers=$1
failed=0
expect() { # STATUS FOLDER INCLUDE
    out=$(printf '%s %s\n' "$2" "$3" | sh "$layers" --check); got=$?
    if [ "$got" -ne "$1" ]; then
        echo "$2 including $3: exit $got, expected $1"; failed=1
    elif [ "$1" -eq 1 ] && ! printf '%s\n' "$out" | grep -qF "$3"; then
        echo "$2 including $3: rejected without naming it"; failed=1
    fi
}
# The host's headers in a chip module, the main window in the simulator, the
# Qt options dialogs in the core.
expect 1 modules 'quorvel/host/host.h'
expect 1 sim 'gui/main_frame.h'
expect 1 host/core 'quorvel/options/options_dialogs.h'
# Peers, climbing, and the ABI headers' own rank.
expect 1 drivers 'quorvel/modules/common.h'
expect 1 host/gui '../cli/session.h'
expect 1 include 'quorvel/platform/clock.h'
# Pointing down, or at the folder itself.
expect 0 host/gui 'quorvel/options/options_dialogs.h'
expect 0 host/cli 'quorvel/host/host.h'
expect 0 drivers 'quorvel/sim/board.h'
expect 0 modules 'quorvel/module_abi.h'
expect 0 hexedit 'quorvel/image/buffer_ops.h'
expect 0 sim 'board_model.h'
exit $failed
