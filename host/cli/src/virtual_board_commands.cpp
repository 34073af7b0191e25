// uv-erase: the virtual board's stand-in for a UV eraser. A real UV-EPROM
// goes under a lamp outside the programmer; the virtual one is put under it
// here, in its store folder.
#include "file_commands.h"
#include "quorvel/platform/profile.h"
#include "quorvel/sim/board.h"

namespace quorvel::cli {

int eraseVirtualUvChip(const Options& options, const std::string& folder) {
    // The file the driver reads [port] and [board] from.
    const std::string ini = folder + "/quorvel.ini";
    if (!platform::equalsNoCase(platform::ProfileStore(ini).getString("port", "access"), "sim")) {
        reportError("uv-erase: " + ini + " does not use the virtual board ([port] access=sim); a real UV-EPROM "
                    "is erased in a UV eraser");
        return kExitUsage;
    }
    sim::VirtualBoard& board = sim::board();
    board.configureFromIni(ini, folder);
    sim::ChipModel* chip = board.chip();
    if (!chip) {
        reportError("uv-erase: the virtual socket is empty ([board] chip= in " + ini + ")");
        return kExitUsage;
    }
    const std::string part(chip->partNumber());
    if (!chip->uvErase()) {
        reportError("uv-erase: the " + part + " has no window; it is erased electrically, by the erase command "
                    "of its module");
        return kExitUsage;
    }
    if (!board.saveChip()) return kExitUsage;  // the board has said why
    reportInfo(options, "uv-erase: the " + part + " in the virtual socket was under the UV lamp (" +
                            suggest(options, "blank") + " checks it)");
    return kExitOk;
}

}  // namespace quorvel::cli
