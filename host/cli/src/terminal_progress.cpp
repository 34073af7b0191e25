#include "terminal_progress.h"

#include <csignal>
#include <cstring>

#include "quorvel/host/device_commands.h"
#include "terminal_messages.h"

namespace quorvel::cli {

namespace {

// The first of the stop signals; 0 while none came.
volatile std::sig_atomic_t g_signal = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

const char* prefix() {
    static const std::string text(kLinePrefix);
    return text.c_str();
}

// Only takes note: the command ends at its next step through the module's
// own power-down. Later signals change nothing, so that none of them can end
// the process before the board is powered down.
extern "C" void onStopSignal(int signal) {
    if (g_signal == 0) g_signal = signal;
}

std::string rateText(double bytesPerSecond) {
    char text[32];
    if (bytesPerSecond >= 1024.0 * 1024.0)
        std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%.1f KB/s", bytesPerSecond / 1024.0);
    return text;
}

std::string durationText(double seconds) {
    const long whole = long(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

void installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // No SA_RESTART: a question waiting for its answer ends at the signal.
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

bool interruptRequested() { return g_signal != 0; }
int interruptSignal() { return g_signal; }
void clearInterrupt() { g_signal = 0; }

std::string TerminalProgress::barText(std::string_view label, std::uint32_t position, std::uint32_t total,
                                      double seconds, unsigned width) {
    const double fraction = total ? std::min(1.0, double(position) / double(total)) : 0.0;
    const unsigned filled = unsigned(fraction * width + 0.5);
    std::string bar(label);
    bar += " [";
    bar.append(filled, '#');
    bar.append(width - filled, ' ');
    char percent[16];
    std::snprintf(percent, sizeof percent, "] %3u%%", unsigned(fraction * 100.0));
    bar += percent;
    if (seconds > 0.0 && position > 0) {
        const double rate = position / seconds;
        bar += "  " + rateText(rate);
        bar += "  " + durationText((total - std::min(position, total)) / rate) + " left";
    }
    return bar;
}

void TerminalProgress::setStatus(std::string_view text) {
    if (text == host::kReadyText) return;
    m_label = std::string(text);
    while (!m_label.empty() && (m_label.back() == '.' || m_label.back() == ' ')) m_label.pop_back();
    if (m_style == ProgressStyle::Lines) printLines(m_output, text);
}

void TerminalProgress::note(std::string_view text) {
    if (m_style == ProgressStyle::Quiet) return;
    breakLine();
    printLines(m_output, text);
}

void TerminalProgress::open(std::uint32_t total) {
    m_open = true;
    m_total = total;
    m_lastTenth = 0;
    m_position = 0;
    m_start = m_lastDraw = std::chrono::steady_clock::now();
    if (m_style == ProgressStyle::Bar) draw(0);
}

void TerminalProgress::close() {
    if (!m_open) return;
    m_open = false;
    if (m_style == ProgressStyle::Bar && m_lineOpen) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        // A cancelled run stops where it was; a finished one shows its end.
        const std::uint32_t shown = m_cancelReported ? m_position : m_total;
        std::fprintf(m_output, "\r%s%s  %s%s\x1b[K\n", prefix(), barText(m_label, shown, m_total, 0.0).c_str(),
                     durationText(seconds).c_str(), m_cancelReported ? "  cancelled" : "");
        m_lineOpen = false;
    }
    // Plain lines end as the bar does: a finished run says 100%.
    if (m_style == ProgressStyle::Lines && m_total && !m_cancelReported && m_lastTenth < 10) {
        printLines(m_output, m_label + ": 100%");
        m_lastTenth = 10;
    }
    std::fflush(m_output);
}

bool TerminalProgress::cancelPending() const { return m_open && interruptRequested(); }

bool TerminalProgress::step(std::uint32_t position) {
    m_position = position;
    const auto now = std::chrono::steady_clock::now();
    if (m_style == ProgressStyle::Bar && now - m_lastDraw >= std::chrono::milliseconds(100)) {
        draw(position);
        m_lastDraw = now;
    }
    if (m_style == ProgressStyle::Lines && m_total) {
        const unsigned tenth = unsigned(std::uint64_t(position) * 10 / m_total);
        if (tenth > m_lastTenth && tenth < 10) {
            printLines(m_output, m_label + ": " + std::to_string(tenth * 10) + "%");
            m_lastTenth = tenth;
        }
    }
    if (interruptRequested()) {
        m_cancelReported = true;
        return true;
    }
    return false;
}

void TerminalProgress::draw(std::uint32_t position) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    std::fprintf(m_output, "\r%s%s\x1b[K", prefix(), barText(m_label, position, m_total, seconds).c_str());
    std::fflush(m_output);
    m_lineOpen = true;
}

void TerminalProgress::breakLine() {
    if (m_lineOpen) {
        std::fputc('\n', m_output);
        m_lineOpen = false;
    }
}

}  // namespace quorvel::cli
