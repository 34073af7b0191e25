// Every check on the virtual board, through the real host, drivers and the
// UV-EPROM module: a board with a chip passes, an empty socket is a note, a
// port without a board fails the board.
#include <gtest/gtest.h>

#include "module_rig.h"
#include "quorvel/host/doctor.h"

namespace {

using namespace quorvel::host;
using quorvel::testing::ModuleRig;
using quorvel::testing::RigSetup;

std::string allText(const std::vector<CheckLine>& lines) {
    std::string text;
    for (const CheckLine& line : lines) text += checkLineText(line) + "\n";
    return text;
}

RigSetup eprom(const std::string& part, const std::string& boardLines = "") {
    RigSetup setup;
    setup.module = "UVEPROM";
    setup.part = part;
    setup.boardLines = boardLines;
    return setup;
}

TEST(BoardChecks, EachBoardGivesItsLineAndExitStatus) {
    const struct {
        const char* what;
        RigSetup setup;
        const char* says;
        int exitStatus;
    } cases[] = {
        {"a blank chip", eprom("27C256"), "OK    Socket: a 27C256 answers and is blank", 0},
        {"an empty socket", eprom(""), "NOTE  Socket: the 27C256 Blank check finds no chip\n      it says \"EEPROM not connected!\"", 0},
        {"no board on the port", eprom("27C256", "attached=0"), "FAIL  Board: no answer at all (error FF", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleRig rig(c.setup);
        ASSERT_TRUE(rig.started());
        ASSERT_TRUE(rig.selectChip("27C256"));
        rig.host().settings().lastchip = "27C256";
        rig.boxes().clear();
        const std::uint8_t testins = rig.cb().testins;
        const std::vector<CheckLine> lines = runPortChecks(rig.host(), DoctorSystem::ofThisProcess());
        const std::string text = allText(lines);
        EXPECT_EQ(text.rfind("OK    Port access: the virtual board", 0), 0u) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(checkExitStatus(lines), c.exitStatus) << text;
        EXPECT_TRUE(rig.boxes().shown().empty()) << "the checks show nothing themselves";
        EXPECT_EQ(rig.cb().testins, testins) << "the insertion test option is put back";
    }
}

TEST(BoardChecks, AProgrammedChipAnswersAndIsNotBlank) {
    ModuleRig rig(eprom("27C256"));
    ASSERT_TRUE(rig.selectChip("27C256"));
    rig.host().settings().lastchip = "27C256";
    rig.image().setByte(0x123, 0x12);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    const std::string text = allText(runPortChecks(rig.host(), DoctorSystem::ofThisProcess()));
    EXPECT_NE(text.find("OK    Socket: a 27C256 answers; it is not blank (from 000123)"), std::string::npos) << text;
}

TEST(BoardChecks, NoDriverIsASettingsFailure) {
    RigSetup setup = eprom("27C256");
    setup.driver = "/nonexistent/portlatch.so";
    ModuleRig rig(setup);
    const std::vector<CheckLine> lines = checkBoard(rig.host(), true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].area, CheckArea::Settings);
    EXPECT_NE(lines[0].text.find("Driver: none is bound"), std::string::npos) << lines[0].text;
}

TEST(BoardChecks, BoardIsNotTestedWhenThePortCannotBeReached) {
    ModuleRig rig(eprom("27C256"));
    const std::vector<CheckLine> lines = checkBoard(rig.host(), false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].state, CheckState::Note);
}

} // namespace
