#include "quorvel/host/lock_support.h"

#include <algorithm>

#include "quorvel/host/host.h"

namespace quorvel::host {

namespace {

bool readsFFWhenLocked(const ChipEntry& chip) { return chip.lock == "readout"; }

bool imageAllFF(Host& host) {
    ImageOwner* image = host.imageOwner();
    if (!image) return false;
    const std::uint32_t size = std::min(host.cb().size, image->imageSize());
    for (std::uint32_t a = 0; a < size; ++a)
        if (image->getByte(a) != 0xFF) return false;
    return size != 0;
}

} // namespace

bool lockAllowedByRow(const Host& host) {
    if (host.cb().supported[QV_CMD_LOCK] != QV_SUPPORTED_BY_ROW) return true;
    const ChipEntry* chip = host.currentChip();
    return chip && !chip->lock.empty();
}

std::string lockRefusalText(const Host& host) {
    if (host.cb().supported[QV_CMD_LOCK] == 0 || lockAllowedByRow(host)) return {};
    const ChipEntry* chip = host.currentChip();
    const std::string name = chip ? chip->name : "this chip";
    return name + " has no lock that " + host.boundModule() +
           " can set: its chip list row names none (no software lock sequence is confirmed from its datasheet)";
}

std::string mayBeLockedNote(Host& host, int code, int result) {
    const ChipEntry* chip = host.currentChip();
    if (!chip || !readsFFWhenLocked(*chip)) return {};
    const std::string cure = "; the lock bits cannot be read back, and only a chip erase clears them";
    if (code == QV_CMD_BLANK && result == QV_OK)
        return "the chip reads all FF: it is blank, or locked at level 2 or 3 (verify disabled)" + cure;
    if (code == QV_CMD_READ && result == QV_OK && imageAllFF(host))
        return "the chip read all FF: it is blank, or locked at level 2 or 3 (verify disabled)" + cure;
    if (code != QV_CMD_WRITE || result != QV_PROGRAM_FAILED) return {};
    const unsigned held = host.cb().value & 0xFF;
    if (held == 0xFF)
        return "the byte reads FF after programming: the chip may be locked (level 1 disables programming, "
               "levels 2 and 3 verify as well)" + cure;
    // A byte that only needed 1 bits cleared and kept them: programming may be disabled.
    ImageOwner* image = host.imageOwner();
    const std::uint32_t adr = host.cb().adr;
    if (image && adr < image->imageSize() && (unsigned(image->getByte(adr)) & ~held & 0xFF) == 0)
        return "the byte did not take, though it only needed bits cleared: the chip may be locked at level 1 "
               "(programming disabled), or worn" + cure;
    return {};
}

} // namespace quorvel::host
