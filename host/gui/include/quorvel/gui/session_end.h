// The end of the program from outside: SIGINT, SIGTERM, SIGHUP and SIGQUIT
// (the desktop's logout and shutdown send SIGTERM or SIGHUP) and the session
// manager's commit request. Each is turned into CMainFrame::endSession(): the
// running command is cancelled, the board powered down, then the program
// quits. The signal handlers only write the signal's number into a pipe
// that the event loop watches.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvel::gui {

class CMainFrame;

class SessionEnd final : public QObject {
    Q_OBJECT

public:
    // One at a time: the handlers write to this object's pipe.
    explicit SessionEnd(CMainFrame& frame);
    ~SessionEnd() override;  // the default handlers back

    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

private:
    void readSignals();

    CMainFrame& m_frame;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quorvel::gui
