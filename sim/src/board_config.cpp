// Section "board" of quorvel.ini into a BoardConfig.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "quorvel/platform/diagnostics.h"
#include "quorvel/platform/profile.h"
#include "quorvel/sim/board.h"

namespace quorvel::sim {
namespace {

// Splits "a,b, c" into trimmed, non-empty items.
std::vector<std::string> listItems(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        const std::size_t first = item.find_first_not_of(" \t");
        const std::size_t last = item.find_last_not_of(" \t");
        if (first != std::string::npos) items.push_back(item.substr(first, last - first + 1));
        start = end + 1;
    }
    return items;
}

bool parseNumber(const std::string& text, int base, std::uint32_t& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    if (base == 16 && (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)) begin += 2;
    if (*begin == '\0' || *begin == '-' || *begin == '+') return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(begin, &end, base);
    if (*end != '\0' || parsed > 0xFFFFFFFFul) return false;
    value = std::uint32_t(parsed);
    return true;
}

// "ADDR:VALUE" with ADDR hexadecimal and VALUE in valueBase.
bool parsePair(const std::string& item, int valueBase, std::uint32_t& address, std::uint32_t& value) {
    const std::size_t colon = item.find(':');
    return colon != std::string::npos && parseNumber(item.substr(0, colon), 16, address) &&
           parseNumber(item.substr(colon + 1), valueBase, value);
}

bool sameFaults(const ChipFaults& a, const ChipFaults& b) {
    return a.stuckHigh == b.stuckHigh && a.pulsesNeeded == b.pulsesNeeded &&
           a.marginPulses == b.marginPulses && a.noDataPolling == b.noDataPolling && a.unstable == b.unstable &&
           a.neverErases == b.neverErases && a.erasePasses == b.erasePasses;
}

bool sameConfig(const BoardConfig& a, const BoardConfig& b) {
    return a.chip == b.chip && a.store == b.store && a.powerRecord == b.powerRecord && a.attached == b.attached && a.next == b.next && sameFaults(a.faults, b.faults);
}

void badItem(const char* key, const std::string& item) {
    platform::tellUser(std::string("virtual board: [board] ") + key + ": \"" + item + "\" is not understood and is left out");
}

} // namespace

bool parseNextPart(const std::string& entry, std::string& part, ChipFaults& faults) {
    faults = {};
    std::size_t slash = entry.find('/');
    part = entry.substr(0, slash);
    if (part.empty()) return false;
    while (slash != std::string::npos) {
        const std::size_t end = entry.find('/', slash + 1);
        const std::string item = entry.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
        slash = end;
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos) return false;
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        std::uint32_t address = 0, number = 0;
        if (key == "noerase" && value == "1") faults.neverErases = true;
        else if (key == "stuck" && parsePair(value, 16, address, number) && number <= 0xFF) faults.stuckHigh[address] = std::uint8_t(number);
        else if (key == "unstable" && parsePair(value, 16, address, number) && number <= 0xFF && number != 0) faults.unstable[address] = std::uint8_t(number);
        else if (key == "weak" && parsePair(value, 10, address, number)) faults.pulsesNeeded[address] = number;
        else return false;
    }
    return true;
}

BoardConfig parseBoardConfig(const std::function<std::string(const std::string& key)>& lookup,
                             const std::string& cwd) {
    BoardConfig config;
    config.chip = lookup("chip");
    config.store = lookup("store");
    if (config.store.empty()) config.store = "virtual-chips";
    if (config.store[0] != '/') config.store = cwd + "/" + config.store;
    config.attached = lookup("attached") != "0";
    config.powerRecord = lookup("power");
    if (!config.powerRecord.empty() && config.powerRecord[0] != '/') config.powerRecord = cwd + "/" + config.powerRecord;

    for (const std::string& item : listItems(lookup("stuck"))) {
        std::uint32_t address, mask;
        if (parsePair(item, 16, address, mask) && mask <= 0xFF)
            config.faults.stuckHigh[address] = std::uint8_t(mask);
        else
            badItem("stuck", item);
    }
    for (const std::string& item : listItems(lookup("unstable"))) {
        std::uint32_t address, mask;
        if (parsePair(item, 16, address, mask) && mask <= 0xFF && mask != 0)
            config.faults.unstable[address] = std::uint8_t(mask);
        else
            badItem("unstable", item);
    }
    for (const std::string& item : listItems(lookup("weak"))) {
        std::uint32_t address, pulses;
        if (parsePair(item, 10, address, pulses))
            config.faults.pulsesNeeded[address] = pulses;
        else
            badItem("weak", item);
    }
    for (const std::string& item : listItems(lookup("margin"))) {
        std::uint32_t address, pulses;
        if (parsePair(item, 10, address, pulses))
            config.faults.marginPulses[address] = pulses;
        else
            badItem("margin", item);
    }
    for (const std::string& item : listItems(lookup("nopoll"))) {
        std::uint32_t address;
        if (parseNumber(item, 16, address))
            config.faults.noDataPolling.insert(address);
        else
            badItem("nopoll", item);
    }
    for (const std::string& item : listItems(lookup("next"))) {
        std::string part;
        ChipFaults faults;
        if (parseNextPart(item, part, faults)) config.next.push_back(item);
        else badItem("next", item);
    }
    const std::string noerase = lookup("noerase");
    config.faults.neverErases = !noerase.empty() && noerase != "0";
    const std::string passes = lookup("erasepasses");
    std::uint32_t count = 0; // none given: the part's own typical count
    if (!passes.empty() && !(parseNumber(passes, 10, count) && count >= 1)) {
        badItem("erasepasses", passes);
        count = 0;
    }
    config.faults.erasePasses = count;
    return config;
}

bool VirtualBoard::configureFromIni(const std::string& iniPath, const std::string& cwd) {
    if (m_configuredByCode) return false;
    const platform::ProfileStore ini(iniPath);
    BoardConfig config = parseBoardConfig([&ini](const std::string& key) { return ini.getString("board", key); }, cwd);
    if (m_iniConfig && sameConfig(*m_iniConfig, config)) return true;
    apply(config);
    m_iniConfig = std::move(config);
    return true;
}

} // namespace quorvel::sim
