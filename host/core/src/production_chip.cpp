#include "quorvel/host/production_chip.h"

#include <cstdio>

#include "quorvel/host/chip_list.h"
#include "quorvel/host/host.h"
#include "quorvel/host/image_buffer.h"
#include "quorvel/host/services.h"

namespace quorvel::host {

namespace {

std::string hexText(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::optional<std::uint32_t> identifierFor(Host& host) {
    const ChipEntry* chip = host.currentChip();
    if (!chip || !chip->id || !commandEnabled(host, QV_CMD_READ_ID)) return std::nullopt;
    const std::optional<int> read = callDeviceModule(host, QV_CMD_READ_ID);
    if (!read || *read != 0) return std::nullopt;
    return host.cb().value;
}

ChipOutcome failed(ChipOutcome outcome, std::string why) {
    outcome.passed = false;
    outcome.result = std::move(why);
    return outcome;
}

}  // namespace

ChipOutcome writeProductionChip(Host& host, ImageBuffer& image, StatusSink& status,
                                const std::vector<std::uint8_t>& bytes, EraseFirst eraseFirst, bool verify) {
    ChipOutcome outcome;
    outcome.identifier = identifierFor(host);
    image.setData(bytes);
    ChangeRequest change;
    change.eraseFirst = eraseFirst;
    const int written = runDeviceCommand(host, QV_CMD_WRITE, status, IdMismatch::Refuse, &change);
    const ChipEntry* chip = host.currentChip();
    switch (written) {
    case 0:
    case kCommandAlreadyHeld:
        break;
    case kCommandWrongChip:
        outcome.identifier = host.cb().value;
        return failed(outcome, chip ? wrongChipText(host.cb().value, *chip, host.chips()) : "wrong chip");
    case QV_NOT_INSERTED:
        return failed(outcome, "no chip answers in the socket");
    case kCommandImageDoesNotFit:
        return failed(outcome, change.fit ? cannotTakeText(*change.fit) : "the chip cannot take the image");
    case kCommandCancelled:
        outcome.stopped = true;
        return failed(outcome, "cancelled");
    case kCommandRefused:
        return failed(outcome, "the module cannot write this chip");
    case kCommandDeclined:
        return failed(outcome, "not confirmed");
    default:
        outcome.failAddress = host.cb().adr;
        outcome.found = static_cast<std::uint8_t>(host.cb().value);
        if (host.cb().adr < bytes.size()) outcome.expected = bytes[host.cb().adr];
        return failed(outcome, "write error " + hexText(std::uint32_t(written)));
    }
    if (!verify) {
        outcome.passed = true;
        return outcome;
    }
    image.setData(bytes);
    const int compared = runDeviceCommand(host, QV_CMD_COMPARE, status, IdMismatch::Refuse);
    if (compared == kCommandCancelled) {
        outcome.stopped = true;
        return failed(outcome, "cancelled");
    }
    if (compared != 0) return failed(outcome, "verify error " + hexText(std::uint32_t(compared)));
    const std::uint32_t differences = host.cb().value;
    if (differences == 0) {
        outcome.passed = true;
        return outcome;
    }
    for (std::uint32_t a = 0; a < image.imageSize(); ++a)
        if (image.marked(a)) {
            outcome.failAddress = a;
            outcome.expected = bytes[a];
            break;
        }
    // The chip's byte there, for the log.
    if (outcome.failAddress && commandEnabled(host, QV_CMD_READ) &&
        callDeviceModule(host, QV_CMD_READ).value_or(-1) == 0)
        outcome.found = image.bytes()[*outcome.failAddress];
    closeProgress();
    return failed(outcome, "verify: " + std::to_string(differences) + " bytes differ");
}

}  // namespace quorvel::host
