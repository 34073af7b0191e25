// The host services a chip module reaches through its ControlBlock: a busy
// microsecond delay, byte access to the chip image, marks, the progress
// window and message boxes. They work on one process-wide context (the image
// owner, the progress window, the ControlBlock) because the module only holds
// plain C function pointers.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "quorvel/module_abi.h"
#include "quorvel/platform/image_owner.h"

namespace quorvel::host {

// Whoever holds the chip image (platform/image_owner.h).
using platform::ImageOwner;

// The progress window: the GUI's popup, the CLI's terminal bar, a test's
// recorder. The services keep the protocol state (open or not, the end
// value); the UI only shows it.
class ProgressUi {
public:
    virtual ~ProgressUi() = default;
    // Open over the main window, modal, range 0..total.
    virtual void open(std::uint32_t total) = 0;
    virtual void close() = 0;
    // Move the bar, process pending input; true when the user cancelled.
    virtual bool step(std::uint32_t position) = 0;
    virtual bool isOpen() const = 0;
    // A cancel asked for and not yet seen by a step (Ctrl-C, a signal):
    // the delay service ends a wait on it, so that no single long wait
    // keeps a cancelled command running. Only an open window asks.
    virtual bool cancelPending() const { return false; }
};

// ---- the process-wide context (set up by Host; tests may set it directly) ----

// Without an image owner the image services act as on an empty image.
void setServiceImageOwner(ImageOwner* owner);
ImageOwner* serviceImageOwner();
// Without a progress UI the protocol still runs; steps never report a cancel.
void setServiceProgressUi(ProgressUi* ui);
ProgressUi* serviceProgressUi();
// The ControlBlock whose size a progress step opens a window with.
void setServiceControlBlock(const ControlBlock* cb);
// Writes the eight host services into their ControlBlock slots.
void fillServiceSlots(ControlBlock& cb);

// Progress protocol state, for the device commands and for tests.
bool progressOpen();
std::uint32_t progressEnd();
// Closes an open progress window and forgets its end value.
void closeProgress();

// The first cancel a progress step reported since forgetProgressCancel():
// where the bar stood, so that a cancelled command is never told as done.
struct ProgressCancel {
    bool cancelled = false;
    std::uint32_t position = 0;
    std::uint32_t end = 0;
};
ProgressCancel progressCancel();
void forgetProgressCancel();

// ---- the eight services, with the signatures of module_abi.h ----

// Busy-waits on platform::clock(): ticks per microsecond =
// (low 32 bits of the frequency) / 1000000 + 1; returns once the counter is
// more than ticks x us past its start (a 64-bit product, so that long waits
// on the 1 GHz clock do not wrap). A wait longer than kDelayWholeUs ends
// early on a cancel pending at an open progress window (looked at before it
// and every kDelaySliceUs), which counts as the command's cancel: the
// module's next step or failure then ends the command within moments.
// Shorter waits always run whole: the bus timing of a cycle, the settling of
// the supplies (10 ms) and every ordinary program pulse.
inline constexpr std::uint32_t kDelayWholeUs = 10000;
inline constexpr std::uint32_t kDelaySliceUs = 10000;
void serviceDelay(std::uint32_t microseconds);
int serviceGetByte(std::uint32_t address);
int servicePutByte(std::uint32_t address, int value);
std::uint8_t* serviceBufPtr(std::uint32_t address, std::uint32_t length);
// Tells the image owner that the span handed out through bufptr since the
// last report may have been written (ImageOwner::rangeWritten). After every
// module call, and before the owner changes.
void reportPointerWrites();
int serviceSpare(int unused);
void serviceSetMark(std::uint32_t address, int flag);
// Kind (low 16 bits): 0 start, 1 end, 2 step, others nothing.
int serviceProgress(std::uint32_t position, int kind);
// printf rules, cut to 255 characters, shown with the given MB_ flags;
// returns the button pressed. An open progress window stays open.
int serviceMessage(unsigned int flags, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The host's own report: closes an open progress window, then shows the
// formatted text (cut to 255 characters) with an OK button.
void ShowResult(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf into at most 255 characters (the modules' 256-byte buffer).
std::string formatMessage(const char* format, std::va_list args)
    __attribute__((format(printf, 1, 0)));

} // namespace quorvel::host
