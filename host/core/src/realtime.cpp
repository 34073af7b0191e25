#include "quorvel/host/realtime.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>

#include "quorvel/module_abi.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::host {

namespace {

bool g_refusalTold = false;

std::string reason(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

} // namespace

RealtimeCommand::RealtimeCommand(bool enabled) {
    if (!enabled) return;
    sched_param old{};
    if (pthread_getschedparam(pthread_self(), &m_oldPolicy, &old) == 0) m_oldPriority = old.sched_priority;
    // The lowest real-time priority: above every normal task, below the
    // kernel's own real-time threads.
    sched_param fifo{};
    fifo.sched_priority = sched_get_priority_min(SCHED_FIFO);
    if (const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo); error == 0)
        m_scheduled = true;
    else
        m_refusal = reason("real-time scheduling (SCHED_FIFO)", error);

    if (mlockall(MCL_CURRENT | MCL_FUTURE) == 0) {
        m_locked = true;
    } else {
        const int error = errno;
        if (!m_refusal.empty()) m_refusal += "; ";
        m_refusal += reason("locking memory (mlockall)", error);
    }
    if (!m_refusal.empty() && !g_refusalTold) {
        g_refusalTold = true;
        platform::messageBox("Device commands run without real-time priority: " + m_refusal +
                                 ". Programming pulses may run long while the machine is busy.",
                             QV_MB_OK | QV_MB_ICONWARNING);
    }
}

RealtimeCommand::~RealtimeCommand() {
    if (m_locked) munlockall();
    if (m_scheduled) {
        sched_param old{};
        old.sched_priority = m_oldPriority;
        pthread_setschedparam(pthread_self(), m_oldPolicy, &old);
    }
}

} // namespace quorvel::host
