// Device commands with real-time scheduling. Programming pulses are busy
// waits on the thread that runs the command; when the machine is busy, the
// scheduler may take that thread away in the middle of a pulse for a whole
// time slice (milliseconds, against pulses of 100 us). While a
// RealtimeCommand lives, its thread runs SCHED_FIFO (above every normal
// task) and the process's memory is locked (no page fault inside a pulse);
// both are undone at its end.
//
// Switched on by "realtime=1" in section "options" of quorvel.ini; the
// device commands read it before every command. Where the system refuses
// (no CAP_SYS_NICE or RLIMIT_RTPRIO, a memory lock limit too small), the
// command runs as before and the reason is told once per process.
//
// The kernel's real-time throttling (kernel.sched_rt_runtime_us, 950000 of
// every 1000000 by default) still holds a real-time thread that spins for a
// whole second for 50 ms, so a command that runs longer than that may see
// one pulse a second stretched by up to 50 ms; setting the sysctl to -1
// removes that, at the price of a core that a runaway thread can keep.
#pragma once

#include <string>

namespace quorvel::host {

inline constexpr const char* kRealtimeSection = "options";
inline constexpr const char* kRealtimeKey = "realtime";

class RealtimeCommand {
public:
    explicit RealtimeCommand(bool enabled);
    ~RealtimeCommand();
    RealtimeCommand(const RealtimeCommand&) = delete;
    RealtimeCommand& operator=(const RealtimeCommand&) = delete;

    // The thread runs SCHED_FIFO now.
    bool scheduled() const { return m_scheduled; }
    // The process's memory is locked now.
    bool memoryLocked() const { return m_locked; }
    // Why scheduling or locking was refused (empty when enabled and both
    // worked, or when not enabled).
    const std::string& refusal() const { return m_refusal; }

private:
    bool m_scheduled = false;
    bool m_locked = false;
    int m_oldPolicy = 0;
    int m_oldPriority = 0;
    std::string m_refusal;
};

} // namespace quorvel::host
