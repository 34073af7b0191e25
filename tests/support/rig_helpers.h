// Small helpers the chip module board tests share, on top of the module rig:
// a set-up for one module and part, seeded random images, option access by
// name, and the "supplies off" check every command must end with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "module_rig.h"
#include "quorvel/host/result_meanings.h"

namespace quorvel::testing {

// This staged module, this part in the socket, more [board] lines if given.
// The board tests cover every row of a module, so its chip list comes with
// the board-row models for the rows no shipped part fills.
inline RigSetup moduleSetup(const std::string& module, const std::string& part, const std::string& boardLines = "") {
    RigSetup s;
    s.module = module;
    s.part = part;
    s.boardLines = boardLines;
    s.boardRows = true;
    return s;
}

// Random bytes over the whole image; the same seed gives the same image.
inline std::vector<std::uint8_t> randomImage(std::uint32_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = std::uint8_t(rng());
    return bytes;
}

// A host report box: the first line as the result fills it, and the line
// the host adds under it that says what the result means (its wording is
// the host's, tested with the host).
inline std::string hostReport(const std::string& first, int code) {
    const std::string meaning = host::resultMeaningLine(code);
    return meaning.empty() ? first : first + "\r\n" + meaning;
}

// "Error Write 105 / Address:%08X byte:%2X" and the host's line with the
// chip's byte and the image's.
inline std::string writeFailedReport(ModuleRig& rig, std::uint32_t adr, std::uint8_t chip) {
    char first[64];
    std::snprintf(first, sizeof first, "Error Write 105\r\nAddress:%08X byte:%2X", unsigned(adr), unsigned(chip));
    const auto expected = std::uint8_t(rig.image().bytes().at(adr));
    return first + std::string("\r\n") +
           host::programFailedLine(adr, chip, expected, std::uint8_t(rig.cb().emptyval),
                                   host::commandEnabled(rig.host(), QV_CMD_ERASE));
}

// After every command the board must have both supplies off.
inline bool boardAtRest(ModuleRig& rig) { return !rig.board().suppliesOn() && !rig.board().highVoltageOn(); }

// The module's option of that exact name; a test failure if it has none.
inline void setOption(ModuleRig& rig, const char* name, std::int32_t value) {
    for (OptionDescriptor* o = rig.cb().options; o && o->kind; ++o)
        if (std::string(o->name) == name) {
            o->value = value;
            return;
        }
    ADD_FAILURE() << "no option " << name;
}

inline std::int32_t optionValue(ModuleRig& rig, const char* name) {
    for (const OptionDescriptor* o = rig.cb().options; o && o->kind; ++o)
        if (std::string(o->name) == name) return o->value;
    ADD_FAILURE() << "no option " << name;
    return -1;
}

// The host's message for a Read ID result.
inline std::string idMessage(std::uint32_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "ID: %08X", unsigned(id));
    return text;
}

// Writes `bytes` (the board at rest after it), reads them back into a
// cleared image and compares: the same bytes, no differences. Call it under
// ASSERT_NO_FATAL_FAILURE.
inline void expectWriteReadCompare(ModuleRig& rig, const std::vector<std::uint8_t>& bytes) {
    rig.image().setData(bytes);
    ASSERT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), 0) << rig.cb().adr;
    EXPECT_TRUE(boardAtRest(rig));

    rig.image().resetImage(std::uint32_t(bytes.size()), 0x00);
    ASSERT_EQ(rig.runDeviceCommand(QV_CMD_READ), 0);
    EXPECT_TRUE(rig.image().bytes() == bytes) << "read back differs";
    ASSERT_EQ(rig.runDeviceCommand(QV_CMD_COMPARE), 0);
    EXPECT_EQ(rig.cb().value, 0u);
}

// With the insertion test on and nothing in the socket, each command shows
// the one "not connected" box (text), fails with 0x104 and leaves the board
// at rest.
inline void expectOnlyNotConnected(ModuleRig& rig, std::initializer_list<int> commands,
                                   const std::string& text = "EEPROM not connected!") {
    for (int code : commands) {
        rig.boxes().clear();
        EXPECT_EQ(rig.runDeviceCommand(code), QV_NOT_INSERTED) << code;
        const auto msgs = rig.messages();
        ASSERT_EQ(msgs.size(), 1u) << code;
        EXPECT_NE(msgs[0].find(text), std::string::npos) << code;
        EXPECT_TRUE(boardAtRest(rig)) << code;
    }
}

// The values of the step reports only, in order.
inline std::vector<std::uint32_t> progressSteps(const RecordingProgress& progress) {
    std::vector<std::uint32_t> out;
    for (const auto& e : progress.events())
        if (e.kind == RecordingProgress::Kind::Step) out.push_back(e.value);
    return out;
}

} // namespace quorvel::testing
