#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "modal_driver.h"
#include "scoped_app_font.h"
#include "module_rig.h"
#include "quorvel/dialogs/settings_dialog.h"

using namespace quorvel;
using dialogs::CSettingsDlg;
using dialogs::findControlAs;
using quorvel::test::whenModalOpens;

namespace {

void click(QWidget& dialog, int id) { findControlAs<QPushButton>(&dialog, id)->click(); }

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.started()) << ::testing::PrintToString(rig.messages());
        ASSERT_TRUE(rig.host().driverBound());
        ASSERT_EQ(rig.host().portadr(), 888);
        before = rig.host().settings();
    }
    dialogs::SettingsOutcome run(std::function<void(CSettingsDlg&)> action) {
        whenModalOpens<CSettingsDlg>(std::move(action));
        return dialogs::runSettingsDialog(nullptr, rig.host());
    }
    // The next file dialog picks path.
    static void pickFile(const std::string& path) {
        whenModalOpens<QFileDialog>([path](QFileDialog& files) {
            files.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(files).accept();  // what the Open button does
        });
    }
    static void pickColour(QColor colour) {
        whenModalOpens<QColorDialog>([colour](QColorDialog& colours) {
            colours.setCurrentColor(colour);
            colours.accept();
        });
    }
    std::string stagedDriver(const char* name) const {
        return quorvel::testing::ModuleRig::stageDir() + "/drivers/" + name;
    }

    quorvel::testing::ModuleRig rig{"uveprom", "27C256"};
    host::HostSettings before;
};

bool sameSettings(const host::HostSettings& a, const host::HostSettings& b) {
    const auto fontOf = [](const host::LogFont& f) {
        return std::tuple(f.lfHeight, f.lfWeight, f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfFaceName);
    };
    return a.driver == b.driver && a.moduledir == b.moduledir && a.addressColour == b.addressColour && a.hexColour == b.hexColour &&
           a.asciiColour == b.asciiColour && a.backgroundColour == b.backgroundColour && a.highlightColour == b.highlightColour && fontOf(a.font) == fontOf(b.font);
}

}  // namespace

TEST_F(SettingsDialog, OpensWithThePortTheDriverAndTheModules) {
    QString port, driver, moduleDir, selectedModule;
    QStringList ports;
    run([&](CSettingsDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Settings");
        auto* box = findControlAs<QComboBox>(&d, CSettingsDlg::kPort);
        for (int i = 0; i < box->count(); ++i) ports << box->itemText(i);
        port = box->currentText();
        driver = findControlAs<QLineEdit>(&d, CSettingsDlg::kDriverPath)->text();
        moduleDir = findControlAs<QLineEdit>(&d, CSettingsDlg::kModuleDir)->text();
        auto* modules = findControlAs<QListWidget>(&d, CSettingsDlg::kModuleList);
        selectedModule = modules->currentItem() ? modules->currentItem()->text() : QString();
        click(d, 2);
    });
    EXPECT_EQ(ports, QStringList({"378", "278", "3BC"}));
    EXPECT_EQ(port, "378");
    EXPECT_EQ(driver.toStdString(), before.driver);
    EXPECT_EQ(moduleDir.toStdString(), before.moduledir);
    EXPECT_EQ(selectedModule.toLower(), QString::fromStdString(before.lastmodule).toLower());  // found without regard to case
}

TEST_F(SettingsDialog, ThePortChosenGoesIntoTheDriversPortOnOk) {
    const struct {
        int index;
        std::uint16_t port;
    } cases[] = {{1, 632}, {2, 956}, {0, 888}};
    for (const auto& c : cases) {
        const auto outcome = run([&](CSettingsDlg& d) {
            findControlAs<QComboBox>(&d, CSettingsDlg::kPort)->setCurrentIndex(c.index);
            click(d, 1);
        });
        EXPECT_TRUE(outcome.accepted);
        EXPECT_FALSE(outcome.driverRebound);
        EXPECT_EQ(rig.host().portadr(), c.port);
    }
    // Untouched, the port box keeps the port as it is.
    run([&](CSettingsDlg& d) { click(d, 1); });
    EXPECT_EQ(rig.host().portadr(), 888);
}

TEST_F(SettingsDialog, APickedDriverIsBoundOnOk) {
    const std::string other = stagedDriver("portlatchb.so");
    QString shown;
    const auto outcome = run([&](CSettingsDlg& d) {
        findControlAs<QComboBox>(&d, CSettingsDlg::kPort)->setCurrentIndex(1);  // into the old driver
        pickFile(other);
        click(d, CSettingsDlg::kBrowse);
        shown = findControlAs<QLineEdit>(&d, CSettingsDlg::kDriverPath)->text();
        click(d, 1);
    });
    EXPECT_TRUE(outcome.accepted);
    EXPECT_TRUE(outcome.driverRebound);
    EXPECT_EQ(shown.toStdString(), other);
    EXPECT_EQ(rig.host().settings().driver, other);
    EXPECT_TRUE(rig.host().driverBound());
    // The port chosen in the same visit goes with the new driver.
    EXPECT_EQ(rig.host().portadr(), 632);

    // The next visit shows it, and Exit writes it.
    QString shownNext;
    run([&](CSettingsDlg& d) {
        shownNext = findControlAs<QComboBox>(&d, CSettingsDlg::kPort)->currentText();
        click(d, 2);
    });
    EXPECT_EQ(shownNext, "278");
    ASSERT_TRUE(rig.host().saveSettings());
    EXPECT_EQ(rig.host().profile().getInt("main", "port", 0), 632);
}

TEST_F(SettingsDialog, APortChosenWithADriverThatFailsToBindIsKept) {
    const std::string missing = rig.folder().write("not-a-driver.so", "not a library");
    run([&](CSettingsDlg& d) {
        findControlAs<QComboBox>(&d, CSettingsDlg::kPort)->setCurrentIndex(2);
        pickFile(missing);
        click(d, CSettingsDlg::kBrowse);
        click(d, 1);
    });
    EXPECT_FALSE(rig.host().driverBound());
    EXPECT_EQ(rig.host().portadr(), 956);
}

TEST_F(SettingsDialog, ALaterCancelledBrowseStillBindsTheDriverPickedBefore) {
    const std::string other = stagedDriver("portlatchb.so");
    const auto outcome = run([&](CSettingsDlg& d) {
        findControlAs<QComboBox>(&d, CSettingsDlg::kPort)->setCurrentIndex(1);
        pickFile(other);
        click(d, CSettingsDlg::kBrowse);
        whenModalOpens<QFileDialog>([](QFileDialog& files) { files.reject(); });
        click(d, CSettingsDlg::kBrowse);
        click(d, 1);
    });
    EXPECT_TRUE(outcome.driverRebound);
    EXPECT_EQ(rig.host().settings().driver, other);
    EXPECT_TRUE(rig.host().driverBound());
    EXPECT_EQ(rig.host().portadr(), 632);  // bound anew with the port chosen in this visit
}

TEST_F(SettingsDialog, CancelChangesNothing) {
    const ControlBlock cbBefore = rig.cb();
    const auto outcome = run([&](CSettingsDlg& d) {
        pickColour(Qt::red);
        click(d, CSettingsDlg::kAddressColour);
        EXPECT_EQ(d.coloursCopy()[0], 0x000000FFu);  // the copy changed
        pickFile(stagedDriver("portlatchb.so"));
        click(d, CSettingsDlg::kBrowse);
        whenModalOpens<QFontDialog>([](QFontDialog& fonts) {
            fonts.setCurrentFont(QFont("DejaVu Sans Mono", 20));
            fonts.accept();
        });
        click(d, CSettingsDlg::kFont);
        findControlAs<QComboBox>(&d, CSettingsDlg::kPort)->setCurrentIndex(2);
        findControlAs<QLineEdit>(&d, CSettingsDlg::kModuleDir)->setText("/elsewhere");
        click(d, 2);
    });
    EXPECT_FALSE(outcome.accepted);
    EXPECT_TRUE(sameSettings(rig.host().settings(), before));
    EXPECT_EQ(rig.host().portadr(), 888);
    EXPECT_EQ(rig.cb().bdport, cbBefore.bdport);  // still the same driver
}

TEST_F(SettingsDialog, ColoursGoIntoTheirSettingsOnOk) {
    const QColor picks[] = {QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9), QColor(10, 11, 12), QColor(13, 14, 15)};
    run([&](CSettingsDlg& d) {
        for (int i = 0; i < 5; ++i) {
            pickColour(picks[i]);
            click(d, CSettingsDlg::kAddressColour + i);
        }
        click(d, 1);
    });
    const auto& s = rig.host().settings();
    EXPECT_EQ(s.addressColour, 0x030201u);
    EXPECT_EQ(s.hexColour, 0x060504u);
    EXPECT_EQ(s.asciiColour, 0x090807u);
    EXPECT_EQ(s.backgroundColour, 0x0C0B0Au);
    EXPECT_EQ(s.highlightColour, 0x0F0E0Du);
}

TEST_F(SettingsDialog, AChosenFontIsStoredAtNormalWeightWithoutStyles) {
    QString family;
    bool monospacedOnly = false;
    run([&](CSettingsDlg& d) {
        whenModalOpens<QFontDialog>([&](QFontDialog& fonts) {
            // Every face offered is of fixed pitch.
            monospacedOnly = true;
            int faces = 0;
            for (QListView* list : fonts.findChildren<QListView*>()) {
                if (!list->isVisible()) continue;
                for (int row = 0; row < list->model()->rowCount(); ++row) {
                    const QString name = list->model()->index(row, 0).data().toString();
                    bool isNumber = false;
                    name.toInt(&isNumber);
                    if (isNumber) continue;  // the size list
                    ++faces;
                    monospacedOnly = monospacedOnly && QFontDatabase::isFixedPitch(name);
                }
            }
            monospacedOnly = monospacedOnly && faces > 0;
            QFont font("DejaVu Sans Mono");
            font.setPixelSize(17);
            font.setBold(true);
            font.setItalic(true);
            font.setUnderline(true);
            font.setStrikeOut(true);
            fonts.setCurrentFont(font);
            family = fonts.currentFont().family();
            fonts.accept();
        });
        click(d, CSettingsDlg::kFont);
        click(d, 1);
    });
    const host::LogFont& f = rig.host().settings().font;
    EXPECT_TRUE(monospacedOnly);
    EXPECT_EQ(f.lfFaceName, family.toStdString());
    EXPECT_EQ(f.lfWeight, 400);
    EXPECT_EQ(f.lfItalic, 0);
    EXPECT_EQ(f.lfUnderline, 0);
    EXPECT_EQ(f.lfStrikeOut, 0);
    EXPECT_LT(f.lfHeight, 0);
}

TEST_F(SettingsDialog, ModuleDirectoryTypedIsStoredAndBrowsingPutsTheOldOneBack) {
    run([&](CSettingsDlg& d) {
        findControlAs<QLineEdit>(&d, CSettingsDlg::kModuleDir)->setText("/typed/modules");
        click(d, 1);
    });
    EXPECT_EQ(rig.host().settings().moduledir, "/typed/modules");

    QString afterBrowse;
    run([&](CSettingsDlg& d) {
        findControlAs<QLineEdit>(&d, CSettingsDlg::kModuleDir)->setText("/typed/again");
        pickFile(stagedDriver("portlatch.so"));
        click(d, CSettingsDlg::kBrowse);
        afterBrowse = findControlAs<QLineEdit>(&d, CSettingsDlg::kModuleDir)->text();
        click(d, 2);
    });
    EXPECT_EQ(afterBrowse, "/typed/modules");
}

TEST_F(SettingsDialog, CheckShowsThePortChecksForThePortInTheBoxAndKeepsThePort) {
    ASSERT_TRUE(rig.selectChip("27C256"));
    rig.host().settings().lastchip = "27C256";
    rig.boxes().clear();
    const auto outcome = run([&](CSettingsDlg& d) {
        findControlAs<QComboBox>(&d, CSettingsDlg::kPort)->setCurrentIndex(2);  // 3BC
        click(d, CSettingsDlg::kCheckPort);
        click(d, 2);
    });
    EXPECT_FALSE(outcome.accepted);
    ASSERT_EQ(rig.boxes().count(), 1u);
    const auto& shown = rig.boxes().shown()[0];
    EXPECT_EQ(shown.text,
              "OK    Port access: the virtual board ([port] access=sim), no port needed\r\n"
              "OK    Board: answers (the driver's port test passed)\r\n"
              "OK    Socket: a 27C256 answers and is blank");
    EXPECT_EQ(shown.flags, unsigned(QV_MB_OK | QV_MB_ICONINFORMATION));
    EXPECT_EQ(rig.host().portadr(), 888) << "Cancel keeps the port the check was run for out";
}

TEST_F(SettingsDialog, CheckWarnsWhenTheBoardDoesNotAnswer) {
    rig.board().setAttached(false);
    rig.boxes().clear();
    run([&](CSettingsDlg& d) {
        click(d, CSettingsDlg::kCheckPort);
        click(d, 2);
    });
    ASSERT_EQ(rig.boxes().count(), 1u);
    EXPECT_NE(rig.boxes().shown()[0].text.find("FAIL  Board: no answer at all"), std::string::npos)
        << rig.boxes().shown()[0].text;
    EXPECT_EQ(rig.boxes().shown()[0].flags, unsigned(QV_MB_OK | QV_MB_ICONWARNING));
}

namespace {

QRect buttonTextRoom(QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// "Check" and every other button show their whole text at the default font
// and at a large one, inside the dialog and their group box.
TEST_F(SettingsDialog, EveryButtonFitsItsTextAtEveryFont) {
    for (const QFont& font : {QApplication::font(), quorvel::test::largeAppFont()}) {
        quorvel::test::ScopedAppFont scoped(font);
        const std::string at = " at " + std::to_string(font.pointSizeF()) + " pt";
        run([&](CSettingsDlg& dialog) {
            const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
            ASSERT_GE(buttons.size(), 8);
            for (QPushButton* b : buttons) {
                const QFontMetrics fm(b->font());
                EXPECT_LE(fm.horizontalAdvance(b->text()), buttonTextRoom(b).width()) << b->text().toStdString() << at;
                EXPECT_TRUE(dialog.rect().contains(b->geometry())) << b->text().toStdString() << at;
                for (QPushButton* other : buttons)
                    if (other != b) EXPECT_FALSE(b->geometry().intersects(other->geometry())) << b->text().toStdString() << at;
            }
            for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
                EXPECT_TRUE(dialog.rect().contains(box->geometry())) << box->title().toStdString() << at;
            dialog.reject();
        });
    }
}

}  // namespace
