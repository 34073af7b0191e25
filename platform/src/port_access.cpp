#include "quorvel/platform/port_access.h"

namespace quorvel::platform {

namespace {
// A port that is not there: every register reads 0xFF, writes go nowhere.
class AbsentPort final : public PortBackend {
public:
    std::uint8_t read(std::uint16_t, unsigned) override { return 0xFF; }
    void write(std::uint16_t, unsigned, std::uint8_t) override {}
};

std::shared_ptr<PortBackend>& slot() {
    static std::shared_ptr<PortBackend> backend;
    return backend;
}
} // namespace

void installPortBackend(std::shared_ptr<PortBackend> backend) { slot() = std::move(backend); }

std::shared_ptr<PortBackend> portBackend() {
    if (!slot()) slot() = std::make_shared<AbsentPort>();
    return slot();
}

void releasePortBackend() { slot().reset(); }

bool portBackendInstalled() { return slot() != nullptr; }

} // namespace quorvel::platform
