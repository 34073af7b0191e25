// The progress window on a terminal: a bar with percentage, rate and time
// left when stderr is a terminal; a plain line every 10 % otherwise;
// nothing when quiet. Ctrl-C (or SIGTERM, SIGHUP, SIGQUIT) cancels at the next step.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "quorvel/host/device_commands.h"
#include "quorvel/host/services.h"

namespace quorvel::cli {

enum class ProgressStyle { Bar, Lines, Quiet };

class TerminalProgress final : public host::ProgressUi, public host::StatusSink {
public:
    explicit TerminalProgress(ProgressStyle style, std::FILE* output = stderr) : m_style(style), m_output(output) {}

    // ProgressUi
    void open(std::uint32_t total) override;
    void close() override;
    bool step(std::uint32_t position) override;
    bool isOpen() const override { return m_open; }
    bool cancelPending() const override;

    // StatusSink: "Reading ..." names the bar; "Ready" is not shown.
    void setStatus(std::string_view text) override;
    // StatusSink: a line of its own, unless quiet.
    void note(std::string_view text) override;

    // A cancel was asked for (Ctrl-C) and reported to the module.
    bool cancelled() const { return m_cancelReported; }
    // Ends a half-drawn bar line so that a message starts on its own line.
    void breakLine();

    // One rendering of the bar, for the terminal and for tests.
    static std::string barText(std::string_view label, std::uint32_t position, std::uint32_t total,
                               double seconds, unsigned width = 30);

private:
    void draw(std::uint32_t position);

    ProgressStyle m_style;
    std::FILE* m_output;
    std::string m_label = "Working";
    bool m_open = false;
    bool m_lineOpen = false;
    bool m_cancelReported = false;
    std::uint32_t m_total = 0;
    std::uint32_t m_position = 0;
    unsigned m_lastTenth = 0;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
};

// Installs the handler of SIGINT, SIGTERM, SIGHUP and SIGQUIT: the first
// one asks for a cancel at the next step, and the run then ends with 128 +
// its number; later ones change nothing (the power-down is never skipped).
void installInterruptHandler();
bool interruptRequested();
// The first stop signal's number; 0 while none came.
int interruptSignal();
void clearInterrupt();

}  // namespace quorvel::cli
