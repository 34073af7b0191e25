#include "quorvel/gui/session_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include "quorvel/gui/main_frame.h"

namespace quorvel::gui {

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t g_writeEnd = -1;

extern "C" void onEndSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Non-blocking: a full pipe already holds a signal to act on.
    if (g_writeEnd >= 0) (void)!::write(g_writeEnd, &number, 1);
    errno = saved;
}

}  // namespace

SessionEnd::SessionEnd(CMainFrame& frame) : m_frame(frame) {
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readSignals(); });

    struct sigaction action {};
    action.sa_handler = onEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndSignals) sigaction(signal, &action, nullptr);

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
#ifndef QT_NO_SESSIONMANAGER
        // Logout: the desktop asks the program to finish its work.
        connect(app, &QGuiApplication::commitDataRequest, this, [this] { m_frame.endSession(0); });
#endif
        // However the loop ends, the board is left powered down.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_frame.powerDownBoard(); });
    }
}

SessionEnd::~SessionEnd() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndSignals) sigaction(signal, &action, nullptr);
    g_writeEnd = -1;
    for (int fd : m_pipe)
        if (fd >= 0) ::close(fd);
}

void SessionEnd::readSignals() {
    unsigned char numbers[16];
    const ssize_t n = ::read(m_pipe[0], numbers, sizeof numbers);
    // The first signal counts; the frame ignores any after it.
    for (ssize_t i = 0; i < n; ++i) m_frame.endSession(128 + numbers[i]);
}

}  // namespace quorvel::gui
