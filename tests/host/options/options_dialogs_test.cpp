#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "modal_driver.h"
#include "module_rig.h"
#include "quorvel/options/options_dialogs.h"

using namespace quorvel;
using dialogs::findControlAs;
using quorvel::test::whenModalOpens;

namespace {

constexpr int kCheckIds[] = {1018, 1019, 1020, 1021, 1022};

struct GeneralValues {
    std::uint8_t forcewr, checkwr, conformation, markclear, testins;
    bool operator==(const GeneralValues&) const = default;
};

GeneralValues generalValues(const host::HostSettings& s, const ControlBlock& cb) {
    return {cb.forcewr, cb.checkwr, s.conformation, s.markclear, cb.testins};
}

void setGeneralValues(host::HostSettings& s, ControlBlock& cb, const GeneralValues& v) {
    cb.forcewr = v.forcewr;
    cb.checkwr = v.checkwr;
    s.conformation = v.conformation;
    s.markclear = v.markclear;
    cb.testins = v.testins;
}

class OptionsDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.started()) << ::testing::PrintToString(rig.messages());
        ASSERT_TRUE(rig.selectChip("27C256"));
    }
    // The choices of the three lists, the selected texts and whether each is enabled.
    struct ListState {
        QString selected[3];
        bool enabled[3];
        int counts[3];
    };
    ListState openDeviceOptions(bool pressOk) {
        ListState state{};
        whenModalOpens([&](QDialog& dialog) {
            for (int i = 0; i < 3; ++i) {
                auto* list = findControlAs<QComboBox>(&dialog, 1023 + i);
                state.selected[i] = list->currentText();
                state.enabled[i] = list->isEnabled();
                state.counts[i] = list->count();
            }
            findControlAs<QPushButton>(&dialog, pressOk ? 1 : 2)->click();
        });
        EXPECT_EQ(host::runDeviceOptions(nullptr, rig.cb()), pressOk);
        return state;
    }

    quorvel::testing::ModuleRig rig{"uveprom", "27C256"};
};

}  // namespace

TEST_F(OptionsDialogs, GeneralShowsEachValueAndOkStoresTheCheckBoxes) {
    const GeneralValues start{1, 0, 1, 0, 1};
    setGeneralValues(rig.host().settings(), rig.cb(), start);
    std::vector<bool> shown;
    QString caption;
    whenModalOpens([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        for (int id : kCheckIds) {
            auto* box = findControlAs<QCheckBox>(&dialog, id);
            shown.push_back(box->isChecked());
            box->click();  // toggles by itself
        }
        findControlAs<QPushButton>(&dialog, 1)->click();
    });
    EXPECT_TRUE(host::runGeneralOptions(nullptr, rig.host().settings(), rig.cb()));
    EXPECT_EQ(caption, "General Options");
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(generalValues(rig.host().settings(), rig.cb()), (GeneralValues{0, 1, 0, 1, 0}));
}

TEST_F(OptionsDialogs, GeneralCancelChangesNothing) {
    const GeneralValues start{0, 1, 1, 0, 0};
    setGeneralValues(rig.host().settings(), rig.cb(), start);
    whenModalOpens([&](QDialog& dialog) {
        for (int id : kCheckIds) findControlAs<QCheckBox>(&dialog, id)->click();
        findControlAs<QPushButton>(&dialog, 2)->click();
    });
    EXPECT_FALSE(host::runGeneralOptions(nullptr, rig.host().settings(), rig.cb()));
    EXPECT_EQ(generalValues(rig.host().settings(), rig.cb()), start);
}

TEST_F(OptionsDialogs, DeviceSelectsTheChipsVoltagesAndOkKeepsThem) {
    rig.cb().vcc = 50;
    rig.cb().vpp = 125;
    rig.cb().vid = 120;
    const ListState state = openDeviceOptions(true);
    EXPECT_EQ(state.selected[0], "5.0");
    EXPECT_EQ(state.selected[1], "12.5");
    EXPECT_EQ(state.selected[2], "12.0");
    EXPECT_EQ(state.counts[0], 4);
    EXPECT_EQ(state.counts[1], 32);
    EXPECT_EQ(state.counts[2], 2);
    EXPECT_TRUE(state.enabled[0] && state.enabled[1] && state.enabled[2]);
    EXPECT_EQ(rig.cb().vcc, 50);
    EXPECT_EQ(rig.cb().vpp, 125);
    EXPECT_EQ(rig.cb().vid, 120);
}

TEST_F(OptionsDialogs, DeviceMatchesFormattedTextsAndStoresTheTablesValue) {
    rig.cb().vpp = 127;  // shows as 12.5, so it selects the entry 125
    openDeviceOptions(true);
    EXPECT_EQ(rig.cb().vpp, 125);
}

TEST_F(OptionsDialogs, DeviceVoltageNotOfferedDisablesItsListAndOkStoresZero) {
    rig.cb().vcc = 50;
    rig.cb().vid = 130;
    const ListState state = openDeviceOptions(true);
    EXPECT_FALSE(state.enabled[2]);
    EXPECT_EQ(state.selected[2], "");
    EXPECT_EQ(rig.cb().vid, 0);
    EXPECT_EQ(rig.cb().vcc, 50);
}

TEST_F(OptionsDialogs, DeviceCancelChangesNothingEvenAfterChoices) {
    rig.cb().vcc = 50;
    rig.cb().vpp = 125;
    rig.cb().vid = 130;
    whenModalOpens([&](QDialog& dialog) {
        findControlAs<QComboBox>(&dialog, 1023)->setCurrentIndex(3);
        findControlAs<QComboBox>(&dialog, 1024)->setCurrentIndex(0);
        findControlAs<QPushButton>(&dialog, 2)->click();
    });
    EXPECT_FALSE(host::runDeviceOptions(nullptr, rig.cb()));
    EXPECT_EQ(rig.cb().vcc, 50);
    EXPECT_EQ(rig.cb().vpp, 125);
    EXPECT_EQ(rig.cb().vid, 130);
}
