// The staged drivers, loaded with dlopen as the program loads them, and port
// back ends that record or script what the driver does to the registers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "quorvel/driver_abi.h"
#include "quorvel/platform/dynlib.h"
#include "quorvel/platform/port_access.h"

namespace quorvel::drivers::testing {

inline std::string stageDir() {
    const char* dir = std::getenv("QUORVEL_STAGE_DIR");
    return dir && *dir ? dir : QUORVEL_STAGE_DIR_AT_BUILD;
}

// One load of a driver: fresh shadow table, closed again at the end.
class LoadedDriver {
public:
    explicit LoadedDriver(const std::string& name) : m_library(stageDir() + "/drivers/" + name + ".so") {
        init = reinterpret_cast<QvInitFn>(m_library.symbol(QV_DRIVER_INIT));
        bdport = reinterpret_cast<QvDriverBdportFn>(m_library.symbol(QV_DRIVER_BDPORT));
        voltage = reinterpret_cast<QvDriverVoltageFn>(m_library.symbol(QV_DRIVER_VOLTAGE));
        setpin = reinterpret_cast<QvSetPinFn>(m_library.symbol(QV_DRIVER_SETPIN));
        getpin = reinterpret_cast<QvGetPinFn>(m_library.symbol(QV_DRIVER_GETPIN));
        portadr = static_cast<std::uint16_t*>(m_library.symbol(QV_DRIVER_PORTADR));
        vccTable = static_cast<const std::uint16_t*>(m_library.symbol(QV_DRIVER_VCCTABLE));
        vppTable = static_cast<const std::uint16_t*>(m_library.symbol(QV_DRIVER_VPPTABLE));
        vidTable = static_cast<const std::uint16_t*>(m_library.symbol(QV_DRIVER_VIDTABLE));
    }
    bool complete() const {
        return init && bdport && voltage && setpin && getpin && portadr && vccTable && vppTable && vidTable;
    }
    std::string error() const { return m_library.error(); }

    QvInitFn init = nullptr;
    QvDriverBdportFn bdport = nullptr;
    QvDriverVoltageFn voltage = nullptr;
    QvSetPinFn setpin = nullptr;
    QvGetPinFn getpin = nullptr;
    std::uint16_t* portadr = nullptr;
    const std::uint16_t* vccTable = nullptr;
    const std::uint16_t* vppTable = nullptr;
    const std::uint16_t* vidTable = nullptr;

private:
    platform::DynamicLibrary m_library;
};

// One register access as the back end saw it.
struct Access {
    bool write;
    unsigned offset;
    std::uint8_t value; // written, or answered
    std::uint16_t base = 0x378;
    bool operator==(const Access&) const = default;
};
inline Access W(unsigned offset, std::uint8_t value, std::uint16_t base = 0x378) { return {true, offset, value, base}; }
inline Access R(unsigned offset, std::uint8_t value, std::uint16_t base = 0x378) { return {false, offset, value, base}; }
inline std::ostream& operator<<(std::ostream& out, const Access& a) {
    char text[40];
    std::snprintf(text, sizeof text, "%s(%X,%02X@%X)", a.write ? "W" : "R", a.offset, unsigned(a.value), unsigned(a.base));
    return out << text;
}

// Records every access; reads are answered by a script, or forwarded to
// another back end (the virtual board) when one is given.
class RecordingPort final : public platform::PortBackend {
public:
    std::uint8_t read(std::uint16_t base, unsigned offset) override {
        const std::uint8_t value = forward ? forward->read(base, offset) : answer(offset, m_control);
        if (recording) log.push_back(R(offset, value, base));
        return value;
    }
    void write(std::uint16_t base, unsigned offset, std::uint8_t value) override {
        if (offset == platform::kPortControl) m_control = value;
        if (recording) log.push_back(W(offset, value, base));
        if (forward) forward->write(base, offset, value);
    }

    // (offset, control register now) -> byte read.
    std::function<std::uint8_t(unsigned, std::uint8_t)> answer = [](unsigned, std::uint8_t) { return 0xFF; };
    platform::PortBackend* forward = nullptr;
    std::vector<Access> log;
    bool recording = true;

private:
    std::uint8_t m_control = 0x0C;
};

// Installs a back end in the process for the length of a test.
class InstalledPort {
public:
    explicit InstalledPort(std::shared_ptr<platform::PortBackend> port) { platform::installPortBackend(std::move(port)); }
    ~InstalledPort() { platform::releasePortBackend(); }
};

inline constexpr const char* kDrivers[] = {"portlatch", "portlatchb"};

} // namespace quorvel::drivers::testing
