#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <cstring>
#include <map>

#include "modal_driver.h"
#include "module_rig.h"
#include "scoped_app_font.h"
#include "quorvel/dialogs/advanced_options.h"
#include "quorvel/dialogs/dyn_dialog.h"

using namespace quorvel;
using dialogs::CDynDialogEx;
using quorvel::test::whenModalOpens;

namespace {

// The uveprom option table in table order, and the first and third algdef of
// its chip list ("Standard 100us", "NMOS 50ms") for the options other than WrAlg.
const char* const kNames[] = {"WrAlg", "Vccp", "Vccv", "Tpw", "Nnum", "Nmul", "Margin"};
const std::map<std::string, int> kFirstAlgDef = {{"Vccp", 60}, {"Vccv", 50}, {"Tpw", 100},
                                                 {"Nnum", 25}, {"Nmul", 0},  {"Margin", 0}};
const std::map<std::string, int> kThirdAlgDef = {{"Vccp", 50}, {"Vccv", 50}, {"Tpw", 50000},
                                                 {"Nnum", 1},  {"Nmul", 0},  {"Margin", 0}};

struct Row {
    const dialogs::DynDialogItem* label = nullptr;
    const dialogs::DynDialogItem* value = nullptr;
};

// The dialog's rows by option name: each label and the control added after it.
std::map<std::string, Row> rowsOf(const CDynDialogEx& d) {
    std::map<std::string, Row> rows;
    const auto& items = d.items();
    for (size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i]->className == "STATIC") rows[items[i]->caption] = {items[i].get(), items[i + 1].get()};
    return rows;
}

QLineEdit* edit(const Row& row) { return qobject_cast<QLineEdit*>(row.value->window); }

std::vector<OptionDescriptor> tableCopy(const ControlBlock& cb) {
    std::vector<OptionDescriptor> copy;
    for (const OptionDescriptor* e = cb.options; e->kind; ++e) copy.push_back(*e);
    return copy;
}

bool sameTable(const std::vector<OptionDescriptor>& a, const std::vector<OptionDescriptor>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(OptionDescriptor)) == 0;
}

int valueOf(const ControlBlock& cb, const std::string& name) {
    for (const OptionDescriptor* e = cb.options; e->kind; ++e)
        if (name == e->name) return e->value;
    ADD_FAILURE() << "no option " << name;
    return 0;
}

class AdvancedOptions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.started()) << ::testing::PrintToString(rig.messages());
        ASSERT_TRUE(rig.selectChip("M27C256B"));
        ASSERT_EQ(rig.cb().wralg, 0);
        ASSERT_NE(rig.cb().options, nullptr);
    }
    bool run() { return dialogs::runAdvancedOptions(nullptr, rig.cb(), rig.host().chips()); }

    quorvel::testing::ModuleRig rig{"uveprom", "M27C256B"};
};

}  // namespace

TEST_F(AdvancedOptions, RowsShowTheValuesOfTheChosenAlgorithm) {
    std::map<std::string, QString> shown;
    std::map<std::string, bool> enabled;
    QStringList algorithms;
    int selected = -1;
    whenModalOpens([&](QDialog& dialog) {
        auto& d = static_cast<CDynDialogEx&>(dialog);
        EXPECT_EQ(d.windowTitle(), "Advanced Options");
        auto rows = rowsOf(d);
        ASSERT_EQ(rows.size(), 7u);
        for (int k = 0; k < 7; ++k) {
            const Row& row = rows[kNames[k]];
            const int top = 10 + 13 * k;
            EXPECT_EQ(row.label->rect, (dialogs::DynRect{10, top, 50, top + 11})) << kNames[k];
            if (k == 0) {
                EXPECT_EQ(row.value->className, "COMBOBOX");
                EXPECT_EQ(row.value->rect, (dialogs::DynRect{60, top, 120, top + 61}));
                EXPECT_EQ(row.value->style, 0x50230043u);
                auto* list = qobject_cast<QComboBox*>(row.value->window);
                for (int i = 0; i < list->count(); ++i) algorithms << list->itemText(i);
                selected = list->currentIndex();
                continue;
            }
            EXPECT_EQ(row.value->rect, (dialogs::DynRect{60, top, 120, top + 11})) << kNames[k];
            EXPECT_EQ(row.value->exStyle, 0x200u);
            shown[kNames[k]] = edit(row)->text();
            enabled[kNames[k]] = edit(row)->isEnabled();
        }
        // OK and Cancel come last, 6 units under the last row.
        EXPECT_EQ(d.items().back()->rect.top, 10 + 13 * 7 + 6);
        EXPECT_EQ(d.items().back()->id, 2);
        EXPECT_EQ(d.items()[d.items().size() - 2]->id, 1);
        dialog.reject();
    });
    EXPECT_FALSE(run());
    EXPECT_EQ(algorithms, QStringList({"Standard 100us", "1ms + 3x final", "NMOS 50ms", "100us + margin",
                                       "Atmel 100us x10", "ST 50us x25", "Generic 100us"}));
    EXPECT_EQ(selected, 0);
    for (const auto& [name, value] : kFirstAlgDef) EXPECT_EQ(shown[name], QString::number(value)) << name;
    EXPECT_TRUE(enabled["Vccp"] && enabled["Vccv"] && enabled["Tpw"] && enabled["Nnum"]);
    EXPECT_FALSE(enabled["Nmul"] || enabled["Margin"]);  // lower-case kinds are read-only
}

TEST_F(AdvancedOptions, ChoosingAnAlgorithmRefillsEveryEditAtOnceAndOkKeepsIt) {
    std::map<std::string, QString> shown;
    whenModalOpens([&](QDialog& dialog) {
        auto rows = rowsOf(static_cast<CDynDialogEx&>(dialog));
        edit(rows["Tpw"])->setText("777");  // typed, then replaced by the choice
        qobject_cast<QComboBox*>(rows["WrAlg"].value->window)->setCurrentIndex(2);
        for (const auto& [name, value] : kThirdAlgDef) shown[name] = edit(rows[name])->text();
        qobject_cast<QPushButton*>(dialog.findChild<QPushButton*>("1"))->click();
    });
    EXPECT_TRUE(run());
    for (const auto& [name, value] : kThirdAlgDef) {
        EXPECT_EQ(shown[name], QString::number(value)) << name;
        EXPECT_EQ(valueOf(rig.cb(), name), value) << name;
    }
    EXPECT_EQ(rig.cb().wralg, 2);
    EXPECT_EQ(valueOf(rig.cb(), "WrAlg"), 2);
}

TEST_F(AdvancedOptions, OkStoresTheLeadingDecimalNumberOfEachEdit) {
    whenModalOpens([&](QDialog& dialog) {
        auto rows = rowsOf(static_cast<CDynDialogEx&>(dialog));
        edit(rows["Vccp"])->setText("12abc");
        edit(rows["Vccv"])->setText("abc");
        edit(rows["Tpw"])->setText("-5");
        edit(rows["Nnum"])->setText("0x10");
        dialog.findChild<QPushButton*>("1")->click();
    });
    EXPECT_TRUE(run());
    EXPECT_EQ(valueOf(rig.cb(), "Vccp"), 12);
    EXPECT_EQ(valueOf(rig.cb(), "Vccv"), 0);
    EXPECT_EQ(valueOf(rig.cb(), "Tpw"), -5);
    EXPECT_EQ(valueOf(rig.cb(), "Nnum"), 0);
    EXPECT_EQ(valueOf(rig.cb(), "Nmul"), 0);  // read-only rows write their value back unchanged
    EXPECT_EQ(rig.cb().wralg, 0);
}

TEST_F(AdvancedOptions, CancelAfterASelectionChangeRestoresTableAndWralg) {
    const auto before = tableCopy(rig.cb());
    whenModalOpens([&](QDialog& dialog) {
        auto rows = rowsOf(static_cast<CDynDialogEx&>(dialog));
        qobject_cast<QComboBox*>(rows["WrAlg"].value->window)->setCurrentIndex(3);
        edit(rows["Vccp"])->setText("99");
        dialog.findChild<QPushButton*>("2")->click();
    });
    EXPECT_FALSE(run());
    EXPECT_TRUE(sameTable(tableCopy(rig.cb()), before));
    EXPECT_EQ(rig.cb().wralg, 0);
}

TEST_F(AdvancedOptions, WralgNoneLeavesTheWrAlgRowEmpty) {
    rig.cb().wralg = 255;
    host::fillOptionValues(rig.cb().options, rig.host().chips(), 255);
    const auto before = tableCopy(rig.cb());
    std::vector<int> labelTops;
    bool anyList = false;
    whenModalOpens([&](QDialog& dialog) {
        for (const auto& item : static_cast<CDynDialogEx&>(dialog).items()) {
            if (item->className == "STATIC") labelTops.push_back(item->rect.top);
            anyList = anyList || item->className == "COMBOBOX";
        }
        dialog.reject();
    });
    EXPECT_FALSE(run());
    EXPECT_FALSE(anyList);
    EXPECT_EQ(labelTops, (std::vector<int>{23, 36, 49, 62, 75, 88}));
    EXPECT_TRUE(sameTable(tableCopy(rig.cb()), before));
    EXPECT_EQ(valueOf(rig.cb(), "WrAlg"), 255);
    EXPECT_EQ(valueOf(rig.cb(), "Vccp"), 50);  // the module's default
}

namespace {

// The part of a control its style leaves for text.
QRect textRoom(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = combo->rect();
        option.editable = combo->isEditable();
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        QStyleOptionFrame option;
        option.initFrom(line);
        option.rect = line->rect();
        option.lineWidth = line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line);
        return line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
    }
    return w->contentsRect();
}

QStringList textsOf(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStringList all;
        for (int i = 0; i < combo->count(); ++i) all << combo->itemText(i);
        return all;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) return {label->text()};
    if (auto* button = qobject_cast<QPushButton*>(w)) return {button->text()};
    if (auto* line = qobject_cast<QLineEdit*>(w)) return {line->text()};
    return {};
}

}  // namespace

// Whatever the font: every text fits its control, a label sits beside the
// middle of its field, the frame is wide enough for its title, and OK and
// Cancel follow the last row.
TEST_F(AdvancedOptions, NoTextIsCutAtTheDefaultFontNorAtALargeOne) {
    for (const QFont& font : {QApplication::font(), quorvel::test::largeAppFont()}) {
        quorvel::test::ScopedAppFont scoped(font);
        const std::string at = " at " + std::to_string(font.pointSizeF()) + " pt";
        whenModalOpens([&](QDialog& dialog) {
            auto& d = static_cast<CDynDialogEx&>(dialog);
            const QFontMetrics fm(dialog.font());
            std::vector<QWidget*> controls;
            for (const auto& item : d.items()) controls.push_back(item->window);
            for (QWidget* w : controls) {
                ASSERT_TRUE(w);
                EXPECT_TRUE(dialog.rect().contains(w->geometry())) << w->objectName().toStdString() << at;
                const QRect room = textRoom(w);
                for (const QString& text : textsOf(w)) {
                    EXPECT_LE(fm.horizontalAdvance(text), room.width()) << text.toStdString() << at;
                    EXPECT_LE(fm.height(), room.height()) << text.toStdString() << at;
                }
                for (QWidget* other : controls) {
                    if (other == w) continue;
                    EXPECT_FALSE(w->geometry().intersects(other->geometry())) << at;
                }
            }
            // Each label beside the middle of its field.
            for (const auto& [name, row] : rowsOf(d)) {
                const int labelMiddle = row.label->window->geometry().center().y();
                const int fieldMiddle = row.value->window->geometry().center().y();
                EXPECT_LE(std::abs(labelMiddle - fieldMiddle), 1) << name << at;
                auto* label = qobject_cast<QLabel*>(row.label->window);
                EXPECT_TRUE(label->alignment() & Qt::AlignVCenter) << name << at;
            }
            // The whole title, in the bold face window managers draw it in.
            QFont bold = dialog.font();
            bold.setBold(true);
            EXPECT_GT(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 4 * fm.height()) << at;
            // No empty area between the last row and the buttons, nor under them.
            QWidget* lastField = rowsOf(d)["Margin"].value->window;
            QWidget* ok = d.control(1);
            EXPECT_LE(ok->y() - (lastField->geometry().bottom() + 1), fm.height()) << at;
            EXPECT_LE(dialog.height() - (ok->geometry().bottom() + 1), fm.height()) << at;
            dialog.reject();
        });
        EXPECT_FALSE(run());
    }
}

// The list opens wide enough for its longest entry.
TEST_F(AdvancedOptions, TheAlgorithmListShowsEveryEntryWhole) {
    int listWidth = 0, longest = 0;
    whenModalOpens([&](QDialog& dialog) {
        auto* combo = qobject_cast<QComboBox*>(rowsOf(static_cast<CDynDialogEx&>(dialog))["WrAlg"].value->window);
        combo->showPopup();
        listWidth = combo->view()->viewport()->width();
        for (int i = 0; i < combo->count(); ++i)
            longest = std::max(longest, combo->view()->fontMetrics().horizontalAdvance(combo->itemText(i)));
        combo->hidePopup();
        dialog.reject();
    });
    EXPECT_FALSE(run());
    EXPECT_GT(longest, 0);
    EXPECT_GE(listWidth, longest);
}

TEST_F(AdvancedOptions, WithoutATableSaysSoAndShowsNothing) {
    rig.cb().options = nullptr;
    EXPECT_FALSE(run());
    EXPECT_EQ(rig.messages().back(), "No Advanced Options");
}

TEST(LeadingDecimal, Cases) {
    struct Case {
        const char* text;
        std::int32_t value;
    } const cases[] = {{"12abc", 12}, {"abc", 0}, {"-5", -5}, {"0x10", 0}, {"  +42 ", 42},
                       {"", 0},       {"-", 0},   {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(dialogs::leadingDecimal(c.text), c.value) << c.text;
}
