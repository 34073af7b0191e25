// Binding modules with the real ModuleBinding: the case-insensitive file,
// command 0 and what the host clears before it, and the two failures after
// which no module is bound.
#include <gtest/gtest.h>

#include <fstream>

#include "host_bed.h"
#include "quorvel/host/module_binding.h"
#include "case_name.h"

namespace {

using namespace quorvel::host;
using namespace quorvel::testing;

// A module folder of links: the fixture module under a name, optionally the
// library without dmain and the chip list.
struct ModuleFolder {
    explicit ModuleFolder(const TempFolder& folder) : dir(folder.file("modules")) {
        folder.link("modules/fixture_module.so", fixturePath("fixture_module.so"));
        folder.link("modules/nodmain.so", fixturePath("fixture_no_dmain.so"));
        folder.link("modules/Fixture_Module.cfg", fixturePath("FIXTURE_MODULE.cfg"));
    }
    std::string dir;
};

class ModuleBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host& host = bed.makeHost(fixtureIni());
        host.settings().moduledir = modules.dir;
        host.settings().driver = fixturePath("fixture_driver.so");
        ASSERT_TRUE(host.bindDriver());
    }
    Host& host() { return *bed.host; }
    HostBed bed;
    ModuleFolder modules{bed.folder};
};

TEST_F(ModuleBindingTest, BindsTheFileWhoseNameMatchesWithoutCaseAndSendsCommandZero) {
    bed.module->supported[QV_CMD_READ] = 1;
    bed.module->supported[QV_CMD_COMPARE] = 1;
    EXPECT_TRUE(host().bindModule("FIXTURE_MODULE"));
    EXPECT_TRUE(host().moduleBound());
    EXPECT_EQ(host().boundModule(), "FIXTURE_MODULE");
    EXPECT_EQ(bed.module.commands(), std::vector<int>{QV_CMD_LOAD});
    EXPECT_EQ(host().cb().supported[QV_CMD_READ], 1);
    EXPECT_STREQ(host().cb().credit, "fixture module");
    EXPECT_EQ(host().chips().chipCount(), 3u);  // the chip list was read
    EXPECT_TRUE(bed.messages().empty());
}

TEST_F(ModuleBindingTest, ClearsSupportedOptionsAndCmdBeforeCommandZero) {
    ControlBlock& cb = host().cb();
    for (auto& flag : cb.supported) flag = 1;
    static OptionDescriptor stale[1] = {};
    cb.options = stale;
    cb.cmd = 9;
    bed.module->supported[QV_CMD_BLANK] = 1;
    ASSERT_TRUE(host().bindModule("FIXTURE_MODULE"));
    for (int k = 0; k < QV_SUPPORTED_COUNT; ++k) EXPECT_EQ(cb.supported[k], k == QV_CMD_BLANK ? 1 : 0) << k;
    EXPECT_EQ(cb.options, nullptr);
    EXPECT_EQ(cb.cmd, QV_CMD_LOAD);
}

TEST_F(ModuleBindingTest, BindingAgainRereadsAndResendsCommandZero) {
    ASSERT_TRUE(host().bindModule("FIXTURE_MODULE"));
    ASSERT_TRUE(host().bindModule("fixture_module"));
    EXPECT_EQ(bed.module.commands(), (std::vector<int>{QV_CMD_LOAD, QV_CMD_LOAD}));
}

TEST_F(ModuleBindingTest, MissingChipListIsToldAndBindingGoesOn) {
    std::filesystem::remove(modules.dir + "/Fixture_Module.cfg");
    EXPECT_TRUE(host().bindModule("FIXTURE_MODULE"));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Check ModuleDirectry in *.ini file (" + modules.dir + ")"});
    EXPECT_TRUE(host().moduleBound());
}

struct FailedBind {
    const char* name;
    const char* message;
};

class FailedModuleBind : public ModuleBindingTest, public ::testing::WithParamInterface<FailedBind> {};

TEST_P(FailedModuleBind, LeavesNoModuleBoundAndNothingPointingIntoTheOldOne) {
    bed.module->supported[QV_CMD_READ] = 1;
    bed.module->publishOptions = true;
    ASSERT_TRUE(host().bindModule("FIXTURE_MODULE"));
    ASSERT_NE(host().cb().options, nullptr);
    bed.boxes.clear();

    EXPECT_FALSE(host().bindModule(GetParam().name));
    EXPECT_EQ(firstLine(bed.messages().back()), GetParam().message);
    if (std::string(GetParam().message).starts_with("Can't load")) {
        EXPECT_NE(reasonLine(bed.messages().back()).find("NOPE.so"), std::string::npos) << bed.messages().back();
    }
    EXPECT_FALSE(host().moduleBound());
    EXPECT_EQ(host().boundModule(), "");
    const ControlBlock& cb = host().cb();
    EXPECT_EQ(cb.options, nullptr);
    EXPECT_EQ(cb.credit, nullptr);
    EXPECT_EQ(cb.supported[QV_CMD_READ], 0);
    EXPECT_FALSE(commandEnabled(host(), QV_CMD_READ));
    EXPECT_EQ(host().callModule(QV_CMD_SELECT), std::nullopt);
    EXPECT_EQ(bed.module.commands(), std::vector<int>{QV_CMD_LOAD});
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedModuleBind,
                         ::testing::Values(FailedBind{"NOPE", "Can't load module: NOPE"},
                                           FailedBind{"NODMAIN", "Wrong module"}),
                         quorvel::test::CaseName());

// What `head -c 3000 module.so > module.so` leaves: told as a missing one
// is, with the reason, and never handed to the loader (SIGBUS).
TEST_F(ModuleBindingTest, ACutShortLibraryIsToldWithTheReasonAndNotLoaded) {
    std::ifstream in(fixturePath("fixture_module.so"), std::ios::binary);
    const std::string whole(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(whole.size(), 3000u);
    bed.folder.write("modules/cut.so", whole.substr(0, 3000));
    bed.folder.write("modules/CUT.cfg", bed.folder.read("modules/Fixture_Module.cfg"));
    EXPECT_FALSE(host().bindModule("CUT"));
    ASSERT_FALSE(bed.messages().empty());
    EXPECT_EQ(firstLine(bed.messages().back()), "Can't load module: CUT");
    EXPECT_NE(reasonLine(bed.messages().back()).find(modules.dir + "/cut.so: the file is cut short"),
              std::string::npos)
        << bed.messages().back();
    EXPECT_FALSE(host().moduleBound());
}

TEST(ModuleLibraryPath, PrefersTheExactNameThenAnyCase) {
    TempFolder folder;
    folder.write("Mod.so", "");
    EXPECT_EQ(moduleLibraryPath(folder.path(), "MOD"), folder.file("Mod.so"));
    folder.write("MOD.so", "");
    EXPECT_EQ(moduleLibraryPath(folder.path(), "MOD"), folder.file("MOD.so"));
    EXPECT_EQ(moduleLibraryPath(folder.path(), "OTHER"), folder.file("OTHER.so"));
}

} // namespace
