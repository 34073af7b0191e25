#include "quorvel/host/services.h"

#include <algorithm>
#include <cstdio>

#include "quorvel/platform/clock.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::host {

namespace {

struct ServiceContext {
    ImageOwner* image = nullptr;
    ProgressUi* progressUi = nullptr;
    const ControlBlock* cb = nullptr;
    bool progressOpen = false;
    std::uint32_t progressEnd = 0;
    std::uint32_t progressAt = 0; // the last step's position
    // The span handed out through bufptr since the last report.
    std::uint32_t handedFirst = UINT32_MAX, handedEnd = 0;
    ProgressCancel cancel;
};

ServiceContext& context() {
    static ServiceContext c;
    return c;
}

// The image length the services check against; 0 without an image.
std::uint32_t imageLength() {
    ImageOwner* image = context().image;
    return image ? image->imageSize() : 0;
}

void openProgress(std::uint32_t end) {
    ServiceContext& c = context();
    if (c.progressOpen) closeProgress();
    c.progressOpen = true;
    c.progressEnd = end;
    if (c.progressUi) c.progressUi->open(end);
}

} // namespace

void setServiceImageOwner(ImageOwner* owner) {
    reportPointerWrites(); // to the owner the pointer came from
    context().image = owner;
}
ImageOwner* serviceImageOwner() { return context().image; }

void setServiceProgressUi(ProgressUi* ui) {
    ServiceContext& c = context();
    if (c.progressOpen && c.progressUi && c.progressUi != ui) c.progressUi->close();
    c.progressOpen = false;
    c.progressEnd = 0;
    c.progressUi = ui;
}
ProgressUi* serviceProgressUi() { return context().progressUi; }

void setServiceControlBlock(const ControlBlock* cb) { context().cb = cb; }

void fillServiceSlots(ControlBlock& cb) {
    cb.delay = serviceDelay;
    cb.getbyte = serviceGetByte;
    cb.putbyte = servicePutByte;
    cb.bufptr = serviceBufPtr;
    cb.spare = serviceSpare;
    cb.setmark = serviceSetMark;
    cb.progress = serviceProgress;
    cb.message = serviceMessage;
}

bool progressOpen() { return context().progressOpen; }
std::uint32_t progressEnd() { return context().progressEnd; }

void closeProgress() {
    ServiceContext& c = context();
    if (!c.progressOpen) return;
    c.progressOpen = false;
    c.progressEnd = 0;
    if (c.progressUi) c.progressUi->close();
}

ProgressCancel progressCancel() { return context().cancel; }
void forgetProgressCancel() { context().cancel = {}; }

namespace {

// A cancel the progress window holds and no step has reported yet; it is
// recorded where the bar stood.
bool cancelPendingNow() {
    ServiceContext& c = context();
    if (c.cancel.cancelled) return true;
    if (!(c.progressOpen && c.progressUi && c.progressUi->cancelPending())) return false;
    c.cancel = {true, c.progressAt, c.progressEnd};
    return true;
}

} // namespace

void serviceDelay(std::uint32_t microseconds) {
    platform::Clock& clock = platform::clock();
    const std::uint32_t frequency = static_cast<std::uint32_t>(clock.frequency());
    const std::uint32_t ticksPerMicrosecond = frequency / 1000000u + 1u;
    // 64 bits: at 1001 ticks a microsecond a 32-bit product would wrap after
    // 4.29 s and end a long wait early.
    const std::uint64_t ticks = std::uint64_t(ticksPerMicrosecond) * microseconds;
    const std::uint64_t start = clock.now();
    if (microseconds <= kDelayWholeUs) {
        clock.waitUntilAfter(start + ticks);
        return;
    }
    const std::uint64_t slice = std::uint64_t(ticksPerMicrosecond) * kDelaySliceUs;
    for (std::uint64_t done = 0; done < ticks && !cancelPendingNow(); done += slice)
        clock.waitUntilAfter(start + std::min(ticks, done + slice));
}

int serviceGetByte(std::uint32_t address) {
    if (address >= imageLength()) return 0;
    return context().image->getByte(address) & 0xFF;
}

int servicePutByte(std::uint32_t address, int value) {
    ImageOwner* image = context().image;
    if (!image) return 0;
    if (address < image->imageSize()) image->setByte(address, static_cast<std::uint8_t>(value));
    image->requestRepaint();
    return 0;
}

std::uint8_t* serviceBufPtr(std::uint32_t address, std::uint32_t length) {
    const std::uint64_t end = std::uint64_t(address) + length;  // no 32-bit wrap
    ServiceContext& c = context();
    if (!c.image || end > imageLength()) return nullptr;
    std::uint8_t* data = c.image->dataPtr(address, length);
    if (data && length) {
        c.handedFirst = std::min(c.handedFirst, address);
        c.handedEnd = std::max(c.handedEnd, std::uint32_t(end));
    }
    return data;
}

void reportPointerWrites() {
    ServiceContext& c = context();
    if (c.image && c.handedFirst < c.handedEnd) c.image->rangeWritten(c.handedFirst, c.handedEnd - c.handedFirst);
    c.handedFirst = UINT32_MAX;
    c.handedEnd = 0;
}

int serviceSpare(int) { return 0; }

void serviceSetMark(std::uint32_t address, int flag) {
    if (address >= imageLength()) return;
    ImageOwner* image = context().image;
    image->setMark(address, flag != 0);
    image->requestRepaint();
}

int serviceProgress(std::uint32_t position, int kind) {
    ServiceContext& c = context();
    switch (kind & 0xFFFF) {
    case QV_PROGRESS_START:
        openProgress(position);
        return 0;
    case QV_PROGRESS_END:
        closeProgress();
        return 0;
    case QV_PROGRESS_STEP:
        if (!c.progressOpen) openProgress(c.cb ? c.cb->size : 0);
        c.progressAt = position;
        if (position == c.progressEnd) {
            closeProgress();
            return 0;
        }
        if (!(c.progressUi && c.progressUi->step(position))) return 0;
        if (!c.cancel.cancelled) c.cancel = {true, position, c.progressEnd};
        return 1;
    default:
        return 0;
    }
}

std::string formatMessage(const char* format, std::va_list args) {
    char text[256];
    const int written = std::vsnprintf(text, sizeof text, format ? format : "", args);
    if (written < 0) return {};
    return text;  // vsnprintf cut it to 255 characters
}

int serviceMessage(unsigned int flags, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = formatMessage(format, args);
    va_end(args);
    return platform::messageBox(text, flags);
}

void ShowResult(const char* format, ...) {
    closeProgress();
    std::va_list args;
    va_start(args, format);
    const std::string text = formatMessage(format, args);
    va_end(args);
    platform::messageBox(text, QV_MB_OK);
}

} // namespace quorvel::host
