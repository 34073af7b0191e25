// The host side of the nine device commands with the fixture module: the
// report of every result, status texts, confirmation and enabling.
#include <gtest/gtest.h>

#include "host_bed.h"
#include "quorvel/host/lock_support.h"
#include "case_name.h"

namespace {

using namespace quorvel::host;
using namespace quorvel::testing;

// Remembers whether a progress window was open when each box appeared.
class BoxesSeeingProgress : public quorvel::platform::ScriptedMessageBoxes {
public:
    int show(std::string_view text, unsigned flags) override {
        progressOpenAtShow.push_back(progressOpen());
        return ScriptedMessageBoxes::show(text, flags);
    }
    std::vector<bool> progressOpenAtShow;
};

class DeviceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        for (const DeviceCommand& c : kDeviceCommands) bed.module->supported[c.code] = 1;
        bed.startHost(fixtureIni("[options]\nconformation=0\n"));
        bed.host->applyChip(*bed.host->chips().chipAt(1));
        // A byte to program: the fixture's chip reads blank, so Write's check
        // before its first pulse lets it go on.
        bed.image.setByte(0, 0x00);
    }
    void outcome(int code, int result, std::uint32_t adr, std::uint32_t value) {
        bed.module->results[code] = result;
        bed.module->adr[code] = adr;
        bed.module->value[code] = value;
    }
    std::vector<int> commandsSent() const {
        std::vector<int> sent = bed.module.commands();
        return std::vector<int>(sent.begin() + 2, sent.end());  // after load and chip selection
    }
    HostBed bed;
};

struct ReportCase {
    int code;
    int result;
    std::uint32_t adr;
    std::uint32_t value;
    std::vector<std::string> messages;
    std::vector<std::string> status;
};

const std::vector<std::string> kNoStatus;
std::vector<std::string> busy(const char* text) { return {text, "Ready"}; }
// Write reads the chip first (the fixture's Read), then writes.
const std::vector<std::string> kWriting{"Checking the chip ...", "Writing ...", "Ready"};

const ReportCase kReports[] = {
    {QV_CMD_READ, 0, 0, 0, {}, busy("Reading ...")},
    {QV_CMD_READ, 0x105, 0, 0, {"Read error: 105\r\nerror 105: a byte did not program"}, busy("Reading ...")},
    {QV_CMD_READ, 0x104, 0, 0, {}, busy("Reading ...")},  // the module has said so
    {QV_CMD_READ, 0x77, 0, 0, {"Read error: 77"}, busy("Reading ...")},  // no meaning known: the first line only
    {QV_CMD_WRITE, 0, 0, 0, {}, kWriting},
    {QV_CMD_WRITE, 0x105, 0x1234, 0x5A,
     {"Error Write 105\r\nAddress:00001234 byte:5A\r\nat 00001234 the chip holds 5A where FF is expected: a bit "
      "cannot be programmed from 0 to 1: the chip is not blank, or it is worn; erase it first, or use a blank chip"},
     kWriting},
    {QV_CMD_WRITE, 0x105, 0x7FFF, 0x5,
     {"Error Write 105\r\nAddress:00007FFF byte: 5\r\nat 00007FFF the chip holds 05 where FF is expected: a bit "
      "cannot be programmed from 0 to 1: the chip is not blank, or it is worn; erase it first, or use a blank chip"},
     kWriting},
    // The image's byte there is 00: the chip kept a 1 it should have lost.
    {QV_CMD_WRITE, 0x105, 0, 0x80,
     {"Error Write 105\r\nAddress:00000000 byte:80\r\nat 00000000 the chip holds 80 where 00 is expected: a bit did "
      "not take its programmed value: the chip is worn or protected, or the algorithm or its voltages do not suit it; "
      "try another chip"},
     kWriting},
    {QV_CMD_WRITE, 0x102, 0, 0, {"Error Write 102\r\nAddress:00000000 byte: 0\r\nerror 102: no chip is chosen; choose "
                                "the chip in the chip list"}, kWriting},
    {QV_CMD_COMPARE, 0, 0, 0, {}, busy("Comparing ...")},
    {QV_CMD_COMPARE, 0, 0, 3, {"3 Errors"}, busy("Comparing ...")},
    {QV_CMD_COMPARE, 5, 0, 0, {"Compare error: 5"}, busy("Comparing ...")},
    {QV_CMD_COMPARE, 5, 0, 2, {"Compare error: 5", "2 Errors"}, busy("Comparing ...")},
    {QV_CMD_BLANK, 0, 0x1F, 0, {}, busy("Blank Checking ...")},
    {QV_CMD_BLANK, 1, 0x1F, 0xAB,
     {"Chip not blanked at 00001F\r\nat 00001F the chip holds AB where a blank chip holds FF: erase it first, or use "
      "a blank chip"},
     busy("Blank Checking ...")},
    {QV_CMD_BLANK, 1, 0x123456, 0,
     {"Chip not blanked at 123456\r\nat 123456 the chip holds 00 where a blank chip holds FF: erase it first, or use "
      "a blank chip"},
     busy("Blank Checking ...")},
    {QV_CMD_ERASE, 0, 0, 0, {}, busy("Erasing ...")},
    {QV_CMD_ERASE, 0x10D, 0x1234, 0, {"Erase error: 10D\r\nNot erased at 001234\r\nerror 10D: the chip did not come out blank; it may be worn or protected; try another chip"}, busy("Erasing ...")},
    {QV_CMD_ERASE, 0x10D, 0xFFFFFFFF, 0, {"Erase error: 10D\r\nerror 10D: the chip did not come out blank; it may be worn or protected; try another chip"}, busy("Erasing ...")},
    {QV_CMD_READ_ID, 0, 0, 0x1E8C, {"ID: 00001E8C"}, kNoStatus},
    {QV_CMD_READ_ID, 0x103, 0, 0, {"ID: 00000000"}, kNoStatus},
    {QV_CMD_TEST, 0, 0, 0, {}, busy("Testing ...")},
    {QV_CMD_TEST, 0x103, 0, 9, {}, busy("Testing ...")},
    {QV_CMD_LOCK, 0, 0, 0, {}, kNoStatus},
    {QV_CMD_LOCK, 3, 0, 0, {"Lock error: 3"}, kNoStatus},
    {QV_CMD_UNLOCK, 0x103, 0, 0, {}, kNoStatus},
};

class ResultReports : public DeviceCommands, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ResultReports, ShowTheTabledTextsWithAnOkButton) {
    const ReportCase& c = GetParam();
    outcome(c.code, c.result, c.adr, c.value);
    bed.boxes.clear();
    EXPECT_EQ(runDeviceCommand(*bed.host, c.code, bed.status), c.result);
    const std::vector<int> sent = c.code == QV_CMD_WRITE ? std::vector<int>{QV_CMD_READ, c.code} : std::vector<int>{c.code};
    EXPECT_EQ(commandsSent(), sent);
    EXPECT_EQ(bed.messages(), c.messages);
    for (const auto& shown : bed.boxes.shown()) EXPECT_EQ(shown.flags, unsigned(QV_MB_OK)) << shown.text;
    EXPECT_EQ(bed.status.texts, c.status);
}

INSTANTIATE_TEST_SUITE_P(Table, ResultReports, ::testing::ValuesIn(kReports), [](const auto& info) {
    char text[48];
    std::snprintf(text, sizeof text, "command %d result %X", info.param.code, unsigned(info.param.result));
    return quorvel::test::caseName(text, info.index);
});

TEST_F(DeviceCommands, ALockOfferedByRowRunsOnlyForARowThatNamesOne) {
    bed.module->supported[QV_CMD_LOCK] = QV_SUPPORTED_BY_ROW;
    bed.startHost(fixtureIni("[options]\nconformation=0\n"));
    ChipEntry chip = *bed.host->chips().chipAt(1);
    chip.lock.clear();
    bed.host->applyChip(chip);
    EXPECT_FALSE(commandEnabled(*bed.host, QV_CMD_LOCK));
    const int callsBefore = bed.module->calls;
    EXPECT_EQ(runDeviceCommand(*bed.host, QV_CMD_LOCK, bed.status), kCommandRefused);
    EXPECT_EQ(bed.module->calls, callsBefore) << "nothing sent";
    EXPECT_EQ(lockRefusalText(*bed.host), chip.name + " has no lock that FIXTURE_MODULE can set: its chip list row "
                                                      "names none (no software lock sequence is confirmed from its "
                                                      "datasheet)");

    chip.lock = "readout";
    bed.host->applyChip(chip);
    EXPECT_TRUE(commandEnabled(*bed.host, QV_CMD_LOCK));
    EXPECT_EQ(lockRefusalText(*bed.host), "");
    EXPECT_EQ(runDeviceCommand(*bed.host, QV_CMD_LOCK, bed.status), 0);
}

TEST_F(DeviceCommands, APartThatMayBeLockedIsNotCalledBlankWhenItReadsAllFF) {
    struct Case {
        const char* lock;
        int code;
        int result;
        std::uint32_t value; // the byte read back
        std::uint8_t image;  // the image's byte there
        bool told;
    };
    const Case cases[] = {
        {"readout", QV_CMD_BLANK, 0, 0, 0xFF, true},
        {"readout", QV_CMD_BLANK, 1, 0, 0xFF, false},
        {"", QV_CMD_BLANK, 0, 0, 0xFF, false},
        {"readout", QV_CMD_READ, 0, 0, 0xFF, true}, // the image stays all FF: the fixture reads nothing
        {"readout", QV_CMD_READ, 0, 0, 0x12, false},
        {"readout", QV_CMD_WRITE, 0x105, 0xFF, 0x00, true},
        {"readout", QV_CMD_WRITE, 0x105, 0x7F, 0x00, true},  // only 1 bits to clear, and they stayed: level 1?
        {"readout", QV_CMD_WRITE, 0x105, 0x7F, 0xFF, false}, // a bit from 0 to 1: no lock explains it
        {"", QV_CMD_WRITE, 0x105, 0xFF, 0x00, false},
    };
    for (const Case& c : cases) {
        ChipEntry chip = *bed.host->chips().chipAt(1);
        chip.lock = c.lock;
        bed.host->applyChip(chip);
        bed.image.resetImage(bed.host->cb().size, 0xFF);
        bed.image.setByte(0, c.image);
        outcome(c.code, c.result, 0, c.value);
        bed.boxes.clear();
        runDeviceCommand(*bed.host, c.code, bed.status);
        bool told = false;
        for (const std::string& text : bed.messages())
            told = told || text.find("locked at level 2 or 3") != std::string::npos ||
                   text.find("the chip may be locked") != std::string::npos;
        EXPECT_EQ(told, c.told) << c.lock << " " << c.code << " " << c.result << " " << c.value << ": "
                                << ::testing::PrintToString(bed.messages());
    }
}

TEST_F(DeviceCommands, ShowResultClosesAWindowTheModuleLeftOpenButMessagesDoNot) {
    BoxesSeeingProgress boxes;
    quorvel::platform::ScopedMessageBoxService scoped(&boxes);
    for (int code : {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_READ_ID, QV_CMD_TEST}) bed.module->leaveProgressOpen[code] = true;
    outcome(QV_CMD_READ, 0x105, 0, 0);
    outcome(QV_CMD_COMPARE, 0, 0, 4);
    outcome(QV_CMD_READ_ID, 0, 0, 1);

    runDeviceCommand(*bed.host, QV_CMD_READ, bed.status);     // ShowResult
    runDeviceCommand(*bed.host, QV_CMD_COMPARE, bed.status);  // "%i Errors" is a message
    runDeviceCommand(*bed.host, QV_CMD_READ_ID, bed.status);  // so is "ID: %08X"
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Read error: 105\r\nerror 105: a byte did not program", "4 Errors",
                                                       "ID: 00000001"}));
    EXPECT_EQ(boxes.progressOpenAtShow, (std::vector<bool>{false, true, true}));

    // Whatever the report, no window stays open once the command is over.
    runDeviceCommand(*bed.host, QV_CMD_TEST, bed.status);
    EXPECT_FALSE(progressOpen());
    EXPECT_FALSE(bed.progress.isOpen());
}

TEST_F(DeviceCommands, WriteEraseAndLockAskFirstWhenConfirmationIsOn) {
    const struct {
        std::uint8_t conformation;
        int answer;
        bool asked;
        bool sent;
    } cases[] = {
        {0, QV_IDOK, false, true},
        {1, QV_IDOK, true, true},
        {1, QV_IDCANCEL, true, false},
        {255, QV_IDCANCEL, true, false},
    };
    for (const auto& c : cases) {
        bed.host->settings().conformation = c.conformation;
        bed.boxes.clear();
        bed.status.texts.clear();
        bed.boxes.answer(c.answer);
        const int callsBefore = bed.module->calls;
        ChangeRequest change;
        change.source = "/data/boot.bin";
        const int result = runDeviceCommand(*bed.host, QV_CMD_WRITE, bed.status, IdMismatch::Ask, &change);
        EXPECT_EQ(bed.module->calls - callsBefore, c.sent ? 2 : 0) << int(c.conformation);  // Read, then Write
        EXPECT_EQ(result, c.sent ? 0 : kCommandDeclined);
        if (c.asked) {
            ASSERT_FALSE(bed.boxes.shown().empty());
            EXPECT_EQ(bed.boxes.shown()[0].text, "Are you sure ?\r\nWrite /data/boot.bin to the FIX256");
            EXPECT_EQ(bed.boxes.shown()[0].flags & 0x0F, unsigned(QV_MB_OKCANCEL));
        } else {
            EXPECT_TRUE(bed.boxes.shown().empty());
        }
        EXPECT_EQ(bed.status.texts, c.sent ? kWriting : kNoStatus);
    }
    // Erase and Lock name the chip; Cancel sends nothing.
    bed.host->settings().conformation = 1;
    for (const auto& [code, question] : {std::pair{QV_CMD_ERASE, "Are you sure ?\r\nErase the FIX256"},
                                         std::pair{QV_CMD_LOCK, "Are you sure ?\r\nLock the FIX256"}}) {
        for (int answer : {QV_IDCANCEL, QV_IDOK}) {
            bed.boxes.clear();
            bed.boxes.answer(answer);
            const std::size_t before = bed.module.commands().size();
            const int result = runDeviceCommand(*bed.host, code, bed.status);
            EXPECT_EQ(bed.messages(), std::vector<std::string>{question});
            EXPECT_EQ(result, answer == QV_IDOK ? 0 : kCommandDeclined) << code;
            EXPECT_EQ(bed.module.commands().size() - before, answer == QV_IDOK ? 1u : 0u) << code;
        }
    }
}

TEST_F(DeviceCommands, OnlyWriteEraseAndLockAsk) {
    bed.host->settings().conformation = 1;
    bed.boxes.clear();
    for (const DeviceCommand& c : kDeviceCommands)
        if (c.code != QV_CMD_WRITE && c.code != QV_CMD_READ_ID && c.code != QV_CMD_ERASE && c.code != QV_CMD_LOCK)
            runDeviceCommand(*bed.host, c.code, bed.status);
    EXPECT_TRUE(bed.boxes.shown().empty());
}

TEST(DeviceCommandEnabling, FollowsTheSupportedFlagsOfTheBoundModule) {
    HostBed bed;
    for (int code : {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK}) bed.module->supported[code] = 1;
    bed.module->supported[QV_CMD_SELECT] = 1;  // not a device command
    bed.module->supported[QV_CMD_RESERVED6] = 1;
    Host& host = bed.startHost();
    for (int code = 0; code < QV_SUPPORTED_COUNT; ++code) {
        const bool expected = code == QV_CMD_READ || code == QV_CMD_COMPARE || code == QV_CMD_BLANK;
        EXPECT_EQ(commandEnabled(host, code), expected) << code;
    }
    const int callsBefore = bed.module->calls;
    EXPECT_EQ(runDeviceCommand(host, QV_CMD_WRITE, bed.status), kCommandRefused);
    EXPECT_EQ(runDeviceCommand(host, QV_CMD_RESERVED6, bed.status), kCommandRefused);
    EXPECT_EQ(runDeviceCommand(host, 99, bed.status), kCommandRefused);
    EXPECT_EQ(bed.module->calls, callsBefore);
    EXPECT_TRUE(bed.status.texts.empty());
    EXPECT_TRUE(bed.messages().empty());
}

TEST(DeviceCommandEnabling, AModuleThatSetsNoFlagDisablesEverything) {
    HostBed bed;
    Host& host = bed.startHost();
    for (const DeviceCommand& c : kDeviceCommands) EXPECT_FALSE(commandEnabled(host, c.code)) << c.code;
}

TEST(DeviceCommandTable, CodesFindTheirCommand) {
    for (const DeviceCommand& c : kDeviceCommands) EXPECT_EQ(deviceCommandByCode(c.code), &c);
    for (int code : {int(QV_CMD_LOAD), int(QV_CMD_SELECT), int(QV_CMD_RESERVED6), 12, -1})
        EXPECT_EQ(deviceCommandByCode(code), nullptr) << code;
}

} // namespace
