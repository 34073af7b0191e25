#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "modal_driver.h"
#include "quorvel/dialogs/dialog_frame.h"
#include "quorvel/dialogs/dialog_template.h"
#include "quorvel/dialogs/dyn_dialog.h"
#include "quorvel/platform/message_box.h"

using namespace quorvel::dialogs;
using quorvel::test::whenModalOpens;

namespace {

constexpr std::uint32_t kChildVisible = kWsChild | kWsVisible;

DialogTemplateHeader lastHeader(const CDynDialogEx& d) {
    const auto& block = d.lastTemplate();
    auto h = parseDialogTemplate(block.data(), block.size());
    EXPECT_TRUE(h);
    return h.value_or(DialogTemplateHeader{});
}

int runAndCancel(CDynDialogEx& d) {
    whenModalOpens([](QDialog& dialog) { dialog.reject(); });
    return d.DoModal();
}

}  // namespace

TEST(DynDialog, EmptyDialogIs120By35WithOkAndCancelAtTop16) {
    CDynDialogEx d(nullptr);
    d.SetCaption("Empty");
    EXPECT_EQ(runAndCancel(d), 2);

    ASSERT_EQ(d.items().size(), 2u);
    const auto& ok = *d.items()[0];
    const auto& cancel = *d.items()[1];
    EXPECT_EQ(ok.id, 1);
    EXPECT_EQ(ok.caption, "OK");
    EXPECT_EQ(ok.rect, (DynRect{10, 16, 60, 30}));
    EXPECT_EQ(cancel.id, 2);
    EXPECT_EQ(cancel.rect, (DynRect{65, 16, 115, 30}));
    EXPECT_EQ(ok.style, 0x50010000u);
    EXPECT_EQ(ok.kind, kKindButton);
    EXPECT_EQ(d.dialogRect(), (DynRect{0, 0, 120, 35}));

    const auto h = lastHeader(d);
    EXPECT_EQ(h.style, 0x10C80040u);
    EXPECT_EQ(h.exStyle, 1u);
    EXPECT_EQ(h.controlCount, 0);
    EXPECT_EQ(h.cx, 120);
    EXPECT_EQ(h.cy, 35);
    EXPECT_EQ(h.caption, "Empty");
    EXPECT_EQ(h.faceName, "MS Sans Serif");
    EXPECT_EQ(h.fontSize, 8);
    EXPECT_EQ(d.lastTemplate().size(), 28u + 2 * 5 + 2 * 13);
}

TEST(DynDialog, DialogTakesItsPixelSizeFromDialogUnits) {
    CDynDialogEx d(nullptr);
    QSize size;
    whenModalOpens([&](QDialog& dialog) {
        size = dialog.size();
        dialog.reject();
    });
    d.DoModal();
    const DialogUnits units(templateFont("MS Sans Serif", 8));
    EXPECT_EQ(size, QSize(units.x(120), units.y(35)));
}

TEST(DynDialog, EveryControlMovesNextTopBy12WhateverItsRectangle) {
    CDynDialogEx d(nullptr);
    const DynRect far{200, 150, 260, 170};
    d.AddControl("STATIC", "a", kChildVisible, 0, &far);
    d.AddControl("STATIC", "b", kChildVisible, 0);
    d.AddControlOfKind(kKindEdit, "", kChildVisible, 0);
    EXPECT_EQ(d.nextTop(), 46);
    // Without a rectangle: left 10, top = next top, right 270 or 120 by the form used.
    EXPECT_EQ(d.items()[1]->rect, (DynRect{10, 22, 270, 34}));
    EXPECT_EQ(d.items()[2]->rect, (DynRect{10, 34, 120, 46}));
    // Right and bottom edges grow to the control's edge plus 5.
    EXPECT_EQ(d.dialogRect(), (DynRect{0, 0, 275, 175}));
    runAndCancel(d);
    EXPECT_EQ(d.items()[3]->rect.top, 16 + 12 * 3);
    EXPECT_EQ(d.items()[4]->rect.top, 16 + 12 * 3);
}

TEST(DynDialog, AutomaticIdsCountOnAcrossDialogs) {
    CDynDialogEx first(nullptr);
    const int a = first.AddControl("EDIT", "", kChildVisible, 0);
    const int b = first.AddControl("EDIT", "", kChildVisible, 0);
    EXPECT_GE(a, 1024);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(first.AddControl("EDIT", "", kChildVisible, 0, nullptr, nullptr, 77), 77);
    CDynDialogEx second(nullptr);
    EXPECT_EQ(second.AddControl("STATIC", "", kChildVisible, 0), b + 1);
}

TEST(DynDialog, KindFromClassNameByCaseSensitivePrefix) {
    struct Case {
        const char* name;
        int kind;
    } const cases[] = {
        {"BUTTON", 128},           {"EDIT", 129},          {"EDITOR", 129},           {"editor", 0},
        {"Edit", 0},               {"STATIC", 130},        {"LISTBOX", 131},          {"SCROLLBAR", 132},
        {"COMBOBOX", 133},         {"COMBOBOXEX", 133},    {"msctls_updown32", 134},  {"msctls_trackbar32", 136},
        {"SysListView32", 138},    {"RICHEDIT20A", 142},   {"SysMonthCal32", 144},    {"ComboBoxEx32", 146},
        {"", 0},                   {"MyOwnClass", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(kindOfClassName(c.name), c.kind) << c.name;
    EXPECT_STREQ(classNameOfKind(129), "EDIT");
    EXPECT_STREQ(classNameOfKind(146), "ComboBoxEx32");
    EXPECT_STREQ(classNameOfKind(127), "");
    EXPECT_STREQ(classNameOfKind(147), "");
}

TEST(DynDialog, EachKindBecomesAMatchingWidget) {
    struct Case {
        int kind;
        std::uint32_t style;
        const char* qtClass;
    } const cases[] = {
        {128, 0, "QPushButton"},       {128, 3, "QCheckBox"},        {128, 9, "QRadioButton"},
        {128, 7, "QGroupBox"},         {129, 0, "QLineEdit"},        {129, 4, "QPlainTextEdit"},
        {130, 0, "QLabel"},            {131, 0, "QListWidget"},      {132, 0, "QScrollBar"},
        {133, 3, "QComboBox"},         {134, 0, "QSpinBox"},         {135, 0, "QProgressBar"},
        {136, 0, "QSlider"},           {137, 0, "QKeySequenceEdit"}, {138, 0, "QTreeWidget"},
        {139, 0, "QTreeWidget"},       {140, 0, "QTabBar"},          {141, 0, "QLabel"},
        {142, 0, "QTextEdit"},         {143, 0, "QDateTimeEdit"},    {144, 0, "QCalendarWidget"},
        {145, 0, "QLineEdit"},         {146, 0, "QComboBox"},
    };
    CDynDialogEx d(nullptr);
    std::vector<int> ids;
    for (const auto& c : cases) ids.push_back(d.AddControlOfKind(c.kind, "x", kChildVisible | c.style, 0));
    std::vector<std::string> seen;
    whenModalOpens([&](QDialog& dialog) {
        auto& dyn = static_cast<CDynDialogEx&>(dialog);
        for (int id : ids) seen.push_back(dyn.control(id) ? dyn.control(id)->metaObject()->className() : "none");
        dialog.reject();
    });
    d.DoModal();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].qtClass) << cases[i].kind;
}

TEST(DynDialog, ControlsSitAtTheirDialogUnitRectanglesWithTheirIdAsName) {
    CDynDialogEx d(nullptr);
    const DynRect r{60, 23, 120, 34};
    const int id = d.AddControl("EDIT", "", kChildVisible, kWsExClientEdge, &r);
    QRect geometry;
    QString name;
    whenModalOpens([&](QDialog& dialog) {
        QWidget* edit = findControl(&dialog, id);
        ASSERT_TRUE(edit);
        geometry = edit->geometry();
        name = edit->objectName();
        dialog.reject();
    });
    d.DoModal();
    const DialogUnits units(templateFont("MS Sans Serif", 8));
    EXPECT_EQ(geometry, units.rect(60, 23, 60, 11));
    EXPECT_EQ(name, QString::number(id));
}

// A label too narrow for its text grows, and what lies to its right moves
// on by as much; the dialog grows with them and is wide enough for its
// caption. What fits stays where the dialog units put it.
TEST(DynDialog, ControlsThatWouldCutTheirTextGrowAndPushTheirNeighbours) {
    CDynDialogEx d(nullptr);
    d.SetCaption("A caption far longer than the controls of this dialog are wide");
    const DynRect label{10, 10, 30, 21}, edit{40, 10, 90, 21}, below{10, 30, 90, 41};
    const int labelId = d.AddControl("STATIC", "A label wider than twenty units", kChildVisible, 0, &label);
    const int editId = d.AddControl("EDIT", "", kChildVisible, kWsExClientEdge, &edit);
    const int belowId = d.AddControl("EDIT", "", kChildVisible, kWsExClientEdge, &below);
    QRect labelAt, editAt, belowAt;
    QSize size;
    int textWidth = 0, captionWidth = 0;
    whenModalOpens([&](QDialog& dialog) {
        labelAt = findControl(&dialog, labelId)->geometry();
        editAt = findControl(&dialog, editId)->geometry();
        belowAt = findControl(&dialog, belowId)->geometry();
        size = dialog.size();
        textWidth = QFontMetrics(dialog.font()).horizontalAdvance("A label wider than twenty units");
        QFont bold = dialog.font();
        bold.setBold(true);
        captionWidth = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
        dialog.reject();
    });
    d.DoModal();
    const DialogUnits units(templateFont("MS Sans Serif", 8));
    EXPECT_GE(labelAt.width(), textWidth);
    EXPECT_EQ(labelAt.topLeft(), units.rect(10, 10, 20, 11).topLeft());
    const int grown = labelAt.width() - units.rect(10, 10, 20, 11).width();
    EXPECT_EQ(editAt, units.rect(40, 10, 50, 11).translated(grown, 0));
    EXPECT_EQ(belowAt, units.rect(10, 30, 80, 11));  // starts left of the label's end: stays
    EXPECT_GE(size.width(), units.x(d.dialogRect().right) + grown);
    EXPECT_GT(size.width(), captionWidth);
}

TEST(DynDialog, DataExchangeOnOkAndNotOnCancel) {
    for (bool pressOk : {true, false}) {
        std::string text = "hello";
        int checked = 0;
        CDynDialogEx d(nullptr);
        const int editId = d.AddControl("EDIT", "", kChildVisible | kWsTabStop, 0, nullptr, &text);
        const int checkId = d.AddControl("BUTTON", "Check", kChildVisible | 3, 0, nullptr, &checked);
        QString shown;
        whenModalOpens([&](QDialog& dialog) {
            auto* edit = findControlAs<QLineEdit>(&dialog, editId);
            shown = edit->text();
            edit->setText("world");
            findControlAs<QCheckBox>(&dialog, checkId)->setChecked(true);
            if (pressOk) findControlAs<QPushButton>(&dialog, 1)->click();
            else findControlAs<QPushButton>(&dialog, 2)->click();
        });
        EXPECT_EQ(d.DoModal(), pressOk ? 1 : 2);
        EXPECT_EQ(shown, "hello");
        EXPECT_EQ(text, pressOk ? "world" : "hello");
        EXPECT_EQ(checked, pressOk ? 1 : 0);
    }
}

TEST(DynDialog, ComboBoxListsTheEntriesAndForwardsSelectionChanges) {
    CDynDialogEx d(nullptr);
    int a = 1, b = 2, c = 3;
    d.SetListEntries({{"First", &a}, {"Second", &b}, {"Third", &c}});
    d.SetInitialListSelection(1);
    const DynRect r{60, 10, 120, 71};
    const int comboId = d.AddControl("COMBOBOX", "", kChildVisible | 0x3, 0, &r);
    const int buttonId = d.AddControl("BUTTON", "Press", kChildVisible, 0);
    QSignalSpy forwarded(&d, &CDynDialogEx::commandForwarded);
    QStringList texts;
    int initial = -1;
    const void* data = nullptr;
    whenModalOpens([&](QDialog& dialog) {
        auto* combo = findControlAs<QComboBox>(&dialog, comboId);
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        initial = combo->currentIndex();
        data = combo->itemData(0).value<const void*>();
        combo->setCurrentIndex(2);
        findControlAs<QPushButton>(&dialog, buttonId)->click();
        dialog.reject();
    });
    d.DoModal();
    EXPECT_EQ(texts, QStringList({"First", "Second", "Third"}));
    EXPECT_EQ(initial, 1);
    EXPECT_EQ(data, &a);
    ASSERT_EQ(forwarded.count(), 2);
    EXPECT_EQ(forwarded[0][0].toInt(), comboId);
    EXPECT_EQ(forwarded[0][1].toInt(), kCbnSelChange);
    EXPECT_EQ(forwarded[1][0].toInt(), buttonId);
    EXPECT_EQ(forwarded[1][1].toInt(), kBnClicked);
}

TEST(DynDialog, AControlThatCannotBeCreatedIsReportedAndSkipped) {
    quorvel::platform::ScriptedMessageBoxes boxes;
    quorvel::platform::ScopedMessageBoxService scope(&boxes);
    CDynDialogEx d(nullptr);
    const int missing = d.AddControlOfKind(200, "", kChildVisible, 0);
    const int edit = d.AddControl("EDIT", "", kChildVisible, 0);
    bool editCreated = false, missingCreated = true;
    whenModalOpens([&](QDialog& dialog) {
        editCreated = findControl(&dialog, edit) != nullptr;
        missingCreated = findControl(&dialog, missing) != nullptr;
        dialog.reject();
    });
    d.DoModal();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Failed to create DlgItem."});
    EXPECT_TRUE(editCreated);
    EXPECT_FALSE(missingCreated);
}

TEST(DynDialog, TemplateNamesTheDialogFontWhenOneIsSet) {
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    CDynDialogEx d(nullptr);
    d.SetDialogFont(font);
    runAndCancel(d);
    const auto h = lastHeader(d);
    EXPECT_EQ(h.faceName, font.family().toStdString());
    EXPECT_EQ(std::int16_t(h.fontSize), -13);
}

TEST(DynDialog, DataExchangeByKind) {
    int radio = 1, scroll = 30, slider = 7, check = 1;
    QDateTime when(QDate(2026, 12, 22), QTime(1, 2, 3));
    QDate day(2026, 5, 17);
    QWidget* attachedList = nullptr;
    CDynDialogEx d(nullptr);
    const int firstRadio = d.AddControlOfKind(kKindButton, "A", kChildVisible | 9 | kWsGroup, 0, nullptr, &radio);
    const int secondRadio = d.AddControlOfKind(kKindButton, "B", kChildVisible | 9, 0);
    d.AddControlOfKind(kKindButton, "C", kChildVisible | 9, 0);
    const int scrollId = d.AddControlOfKind(kKindScrollBar, "", kChildVisible, 0, nullptr, &scroll);
    const int sliderId = d.AddControlOfKind(kKindTrackBar, "", kChildVisible, 0, nullptr, &slider);
    const int checkId = d.AddControlOfKind(kKindButton, "Check", kChildVisible | 3, 0, nullptr, &check);
    const int whenId = d.AddControlOfKind(kKindDateTimePicker, "", kChildVisible, 0, nullptr, &when);
    const int dayId = d.AddControlOfKind(kKindMonthCalendar, "", kChildVisible, 0, nullptr, &day);
    const int listId = d.AddControlOfKind(kKindListBox, "", kChildVisible, 0, nullptr, &attachedList);
    bool secondCheckedAtOpen = false;
    QWidget* listWidget = nullptr;
    whenModalOpens([&](QDialog& dialog) {
        secondCheckedAtOpen = findControlAs<QRadioButton>(&dialog, secondRadio)->isChecked();
        findControlAs<QRadioButton>(&dialog, firstRadio)->setChecked(true);
        findControlAs<QScrollBar>(&dialog, scrollId)->setValue(55);
        findControlAs<QSlider>(&dialog, sliderId)->setValue(3);
        findControlAs<QCheckBox>(&dialog, checkId)->setChecked(false);
        findControlAs<QDateTimeEdit>(&dialog, whenId)->setDateTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
        findControlAs<QCalendarWidget>(&dialog, dayId)->setSelectedDate(QDate(2027, 6, 7));
        listWidget = findControl(&dialog, listId);
        findControlAs<QPushButton>(&dialog, 1)->click();
    });
    EXPECT_EQ(d.DoModal(), 1);
    EXPECT_TRUE(secondCheckedAtOpen);  // index 1 of the group
    EXPECT_EQ(radio, 0);
    EXPECT_EQ(scroll, 55);
    EXPECT_EQ(slider, 3);
    EXPECT_EQ(check, 0);
    EXPECT_EQ(when, QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(day, QDate(2027, 6, 7));
    EXPECT_EQ(attachedList, listWidget);  // attached to the control
}
