// The driver's way to its port: the back end a test installed in the
// process, or the one section "port" of <cwd>/quorvel.ini chooses, opened on
// first use and released when the driver is unloaded.
#pragma once

#include <memory>

#include "quorvel/platform/port_access.h"

namespace quorvel::drivers {

class PortConnection {
public:
    PortConnection() = default;
    ~PortConnection() { release(); }
    PortConnection(const PortConnection&) = delete;
    PortConnection& operator=(const PortConnection&) = delete;

    platform::PortBackend& backend() {
        if (!m_backend) [[unlikely]]
            connect();
        return *m_backend;
    }
    void release();

private:
    void connect();

    std::shared_ptr<platform::PortBackend> m_owner;
    platform::PortBackend* m_backend = nullptr; // cached: the hot path does no lookup
};

} // namespace quorvel::drivers
