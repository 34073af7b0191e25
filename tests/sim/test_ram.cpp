#include "test_ram.h"

#include <array>

namespace quorvel::sim::testing {
namespace {

constexpr std::array<int, 16> kAddressPins{12, 11, 10, 9, 8, 7, 6, 5, 27, 26, 23, 25, 4, 28, 29, 3};
constexpr int kChipEnable = 22, kOutputEnable = 24, kWriteEnable = 31;

const bool registered = registerChipModel(
    {kTestRamPart, "64 KB static RAM for the board tests",
     [](const ChipFaults& faults) { return std::unique_ptr<ChipModel>(new TestRam(faults)); }});

} // namespace

TestRam::TestRam(ChipFaults faults) : m_faults(std::move(faults)), m_memory(65536, 0xFF) {
    for (const auto& [address, mask] : m_faults.stuckHigh) m_memory[address & 0xFFFF] |= mask;
}

std::uint32_t TestRam::addressOf(const SocketPins& pins) {
    std::uint32_t address = 0;
    for (std::size_t bit = 0; bit < kAddressPins.size(); ++bit)
        if (pins.high(kAddressPins[bit])) address |= 1u << bit;
    return address;
}

void TestRam::pinsChanged(const SocketPins& pins, std::uint64_t nowNs) {
    m_deliveries.push_back({pins, nowNs});
    const bool writeEnableLow = pins.low(kWriteEnable);
    if (m_writeEnableLow && !writeEnableLow && powered(pins) && pins.low(kChipEnable)) {
        std::uint8_t byte = std::uint8_t(pins.boardDataOrPull());
        const auto stuck = m_faults.stuckHigh.find(addressOf(pins));
        if (stuck != m_faults.stuckHigh.end()) byte |= stuck->second;
        m_memory[addressOf(pins)] = byte;
    }
    m_writeEnableLow = writeEnableLow;
}

int TestRam::dataOut(const SocketPins& pins, std::uint64_t nowNs) {
    m_lastDataOutNs = nowNs;
    if (!powered(pins) || pins.high(kChipEnable) || pins.high(kOutputEnable) || pins.low(kWriteEnable)) return -1;
    return m_memory[addressOf(pins)];
}

bool TestRam::restoreState(const std::vector<std::uint8_t>& state) {
    if (state.size() != m_memory.size()) return false;
    m_memory = state;
    return true;
}

} // namespace quorvel::sim::testing
