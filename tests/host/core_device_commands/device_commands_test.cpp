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

const ReportCase kReports[] = {
    {QV_CMD_READ, 0, 0, 0, {}, busy("Reading ...")},
    {QV_CMD_READ, 0x105, 0, 0, {"Read error: 105"}, busy("Reading ...")},
    {QV_CMD_WRITE, 0, 0, 0, {}, busy("Writing ...")},
    {QV_CMD_WRITE, 0x105, 0x1234, 0x5A, {"Error Write 105\r\nAddress:00001234 byte:5A"}, busy("Writing ...")},
    {QV_CMD_WRITE, 0x105, 0x7FFF, 0x5, {"Error Write 105\r\nAddress:00007FFF byte: 5"}, busy("Writing ...")},
    {QV_CMD_COMPARE, 0, 0, 0, {}, busy("Comparing ...")},
    {QV_CMD_COMPARE, 0, 0, 3, {"3 Errors"}, busy("Comparing ...")},
    {QV_CMD_COMPARE, 5, 0, 0, {"Compare error: 5"}, busy("Comparing ...")},
    {QV_CMD_COMPARE, 5, 0, 2, {"Compare error: 5", "2 Errors"}, busy("Comparing ...")},
    {QV_CMD_BLANK, 0, 0x1F, 0, {}, busy("Blank Checking ...")},
    {QV_CMD_BLANK, 1, 0x1F, 0xAB, {"Chip not blanked at 00001F"}, busy("Blank Checking ...")},
    {QV_CMD_BLANK, 1, 0x123456, 0, {"Chip not blanked at 123456"}, busy("Blank Checking ...")},
    {QV_CMD_ERASE, 0, 0, 0, {}, busy("Erasing ...")},
    {QV_CMD_ERASE, 0x10D, 0x1234, 0, {"Erase error: 10D\r\nNot erased at 001234"}, busy("Erasing ...")},
    {QV_CMD_ERASE, 0x10D, 0xFFFFFFFF, 0, {"Erase error: 10D"}, busy("Erasing ...")},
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
    EXPECT_EQ(commandsSent(), std::vector<int>{c.code});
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
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Read error: 105", "4 Errors", "ID: 00000001"}));
    EXPECT_EQ(boxes.progressOpenAtShow, (std::vector<bool>{false, true, true}));

    // Whatever the report, no window stays open once the command is over.
    runDeviceCommand(*bed.host, QV_CMD_TEST, bed.status);
    EXPECT_FALSE(progressOpen());
    EXPECT_FALSE(bed.progress.isOpen());
}

TEST_F(DeviceCommands, WriteAsksFirstWhenConfirmationIsOn) {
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
        const int result = runDeviceCommand(*bed.host, QV_CMD_WRITE, bed.status);
        EXPECT_EQ(bed.module->calls - callsBefore, c.sent ? 1 : 0) << int(c.conformation);
        EXPECT_EQ(result, c.sent ? 0 : kCommandDeclined);
        if (c.asked) {
            ASSERT_FALSE(bed.boxes.shown().empty());
            EXPECT_EQ(bed.boxes.shown()[0].text, "Are you sure ?");
            EXPECT_EQ(bed.boxes.shown()[0].flags, unsigned(QV_MB_OKCANCEL));
        } else {
            EXPECT_TRUE(bed.boxes.shown().empty());
        }
        EXPECT_EQ(bed.status.texts, c.sent ? busy("Writing ...") : kNoStatus);
    }
}

TEST_F(DeviceCommands, OnlyWriteAsks) {
    bed.host->settings().conformation = 1;
    bed.boxes.clear();
    for (const DeviceCommand& c : kDeviceCommands)
        if (c.code != QV_CMD_WRITE && c.code != QV_CMD_READ_ID) runDeviceCommand(*bed.host, c.code, bed.status);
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

TEST(DeviceCommandTable, IdsAndCodesFindEachOther) {
    for (const DeviceCommand& c : kDeviceCommands) {
        EXPECT_EQ(deviceCommandById(c.commandId), &c);
        EXPECT_EQ(deviceCommandByCode(c.code), &c);
    }
    EXPECT_EQ(deviceCommandById(32781), nullptr);
    EXPECT_EQ(deviceCommandById(32791), nullptr);
    EXPECT_EQ(deviceCommandByCode(QV_CMD_RESERVED6), nullptr);
}

} // namespace
