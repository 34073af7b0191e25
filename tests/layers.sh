#!/bin/sh
# layers.sh SOURCE: fails, listing them, on any include (quoted or angle) in a
# layer of the headers of a layer at or above its own rank, and on any include
# that climbs out of its folder with "../".
# layers.sh --check: the same verdict for "FOLDER INCLUDE" lines on stdin (a
# FOLDER as in the table below), so the rules can be tried on planted cases.

# The order, from the bottom. A layer includes only the headers of its own
# folder and of layers of a lower rank; layers of one rank are peers and do
# not include each other. Columns: rank, layer name (also the first part of
# its headers' include path after "quorvel/"), folder in the tree.
table='
0 include include
1 platform platform
2 sim sim
3 drivers drivers
3 modules modules
4 image image
5 core host/core
5 hexedit hexedit
5 resources resources
6 dialogs dialogs
7 options host/options
8 gui host/gui
8 cli host/cli
'

# verdict: reads "FOLDER INCLUDE" lines (INCLUDE as written between the
# quotes or angles, FOLDER a layer's folder), prints each bad one with why.
verdict() {
    awk -v table="$table" '
    BEGIN {
        n = split(table, rows, "\n")
        for (i = 1; i <= n; ++i) {
            if (split(rows[i], f, " ") != 3) continue
            rank[f[2]] = f[1]; layer_of_folder[f[3]] = f[2]
        }
        rank["host"] = rank["core"]  # the core publishes under quorvel/host/
    }
    {
        folder = $1; inc = $2; where = $3
        me = layer_of_folder[folder]
        if (me == "") { print where ": " folder " is in no layer"; next }
        if (inc ~ /(^|\/)\.\.\//) { print where ": " inc " climbs out of its folder"; next }
        path = inc
        sub(/^quorvel\//, "", path)
        if (path !~ /\//) {  # the ABI headers sit directly under quorvel/
            if (inc ~ /^quorvel\//) path = "include/" path; else next
        }
        split(path, part, "/")
        them = part[1]
        if (them == "host" && part[2] ~ /^(gui|cli|options|core)$/) them = part[2]
        if (!(them in rank)) next  # a header of the folder itself or a library
        if (them == "host") them = "core"
        if (them == me) next
        if (rank[them] + 0 >= rank[me] + 0)
            print where ": " folder " (rank " rank[me] ") includes " inc " of " them " (rank " rank[them] ")"
    }'
}

if [ "$1" = "--check" ]; then
    bad=$(awk '{ print $1, $2, "(planted)" }' | verdict)
else
    cd "$1" || exit 2
    folders=$(printf '%s\n' "$table" | awk 'NF == 3 { print $3 }')
    bad=$(
        for folder in $folders; do
            [ -d "$folder" ] || continue
            grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$folder" \
                --include='*.h' --include='*.hpp' --include='*.inc' --include='*.cpp' --include='*.c' |
            sed -E 's/^([^:]*:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\2 \1/' |
            while read -r inc where; do echo "$folder $inc $where"; done
        done | verdict
        # Each layer publishes its headers under its own name only.
        for folder in $folders; do
            [ -d "$folder" ] || continue
            find "$folder" -path '*/include/quorvel/*' -prune -type d -print |
            while read -r dir; do
                name=${dir##*/}; [ "$name" = host ] && name=core
                own=$(printf '%s\n' "$table" | awk -v f="$folder" 'NF == 3 && $3 == f { print $2 }')
                [ "$name" = "$own" ] || echo "$dir: $folder publishes headers under quorvel/${dir##*/}/"
            done
        done
    )
fi
[ -z "$bad" ] || { printf 'includes that do not point down the layers:\n%s\n' "$bad"; exit 1; }
