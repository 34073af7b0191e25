#include "dyn_controls.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>

namespace quorvel::dialogs::detail {
namespace {

// Button, edit, static and other style bits, as the dialog templates carry them.
constexpr std::uint32_t kButtonTypeMask = 0xF;
enum : std::uint32_t {
    kBsDefPushButton = 1,
    kBsCheckBox = 2,
    kBsAutoCheckBox = 3,
    kBsRadioButton = 4,
    kBs3State = 5,
    kBsAuto3State = 6,
    kBsGroupBox = 7,
    kBsAutoRadioButton = 9,
};
constexpr std::uint32_t kEsMultiline = 0x4, kEsUppercase = 0x8, kEsPassword = 0x20, kEsReadOnly = 0x800;
constexpr std::uint32_t kSsCenter = 0x1, kSsRight = 0x2;
constexpr std::uint32_t kLbsSort = 0x2;
constexpr std::uint32_t kSbsVert = 0x1, kTbsVert = 0x2;
constexpr std::uint32_t kCbsTypeMask = 0x3, kCbsDropDownList = 0x3;

QWidget* createButton(const DynDialogItem& item) {
    const QString text = QString::fromStdString(item.caption);
    switch (item.style & kButtonTypeMask) {
    case kBsCheckBox:
    case kBsAutoCheckBox:
        return new QCheckBox(text);
    case kBs3State:
    case kBsAuto3State: {
        auto* box = new QCheckBox(text);
        box->setTristate(true);
        return box;
    }
    case kBsRadioButton:
    case kBsAutoRadioButton:
        return new QRadioButton(text);
    case kBsGroupBox:
        return new QGroupBox(text);
    default: {
        auto* button = new QPushButton(text);
        button->setAutoDefault(false);
        button->setDefault((item.style & kButtonTypeMask) == kBsDefPushButton || item.id == 1);
        return button;
    }
    }
}

QWidget* createEdit(const DynDialogItem& item) {
    const QString text = QString::fromStdString(item.caption);
    const bool frame = (item.exStyle & kWsExClientEdge) || (item.style & kWsBorder);
    if (item.style & kEsMultiline) {
        auto* edit = new QPlainTextEdit(text);
        edit->setReadOnly(item.style & kEsReadOnly);
        if (!frame) edit->setFrameShape(QFrame::NoFrame);
        return edit;
    }
    auto* edit = new QLineEdit(text);
    edit->setFrame(frame);
    edit->setReadOnly(item.style & kEsReadOnly);
    if (item.style & kEsPassword) edit->setEchoMode(QLineEdit::Password);
    if (item.style & kEsUppercase)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            if (t != t.toUpper()) edit->setText(t.toUpper());
        });
    return edit;
}

QWidget* createStatic(const DynDialogItem& item) {
    auto* label = new QLabel(QString::fromStdString(item.caption));
    const Qt::Alignment horizontal = (item.style & 0x3) == kSsCenter ? Qt::AlignHCenter
                                     : (item.style & 0x3) == kSsRight ? Qt::AlignRight
                                                                       : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    return label;
}

QWidget* createCombo(const DynDialogItem& item) {
    auto* combo = new QComboBox;
    combo->setEditable((item.style & kCbsTypeMask) != kCbsDropDownList);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // its size hint covers the longest entry
    return combo;
}

}  // namespace

bool isRadioStyle(std::uint32_t style) { return (style & 0x9) == 0x9; }
bool isCheckStyle(std::uint32_t style) { return !isRadioStyle(style) && (style & 0x3) == 0x3; }

QWidget* createDynControl(const DynDialogItem& item, QWidget* parent) {
    QWidget* w = nullptr;
    switch (item.kind) {
    case kKindButton: w = createButton(item); break;
    case kKindEdit: w = createEdit(item); break;
    case kKindStatic: w = createStatic(item); break;
    case kKindListBox: {
        auto* list = new QListWidget;
        list->setSortingEnabled(item.style & kLbsSort);
        w = list;
        break;
    }
    case kKindScrollBar: w = new QScrollBar(item.style & kSbsVert ? Qt::Vertical : Qt::Horizontal); break;
    case kKindComboBox:
    case kKindComboBoxEx: w = createCombo(item); break;
    case kKindUpDown: w = new QSpinBox; break;
    case kKindProgress: w = new QProgressBar; break;
    case kKindTrackBar: w = new QSlider(item.style & kTbsVert ? Qt::Vertical : Qt::Horizontal); break;
    case kKindHotKey: w = new QKeySequenceEdit; break;
    case kKindListView:
    case kKindTreeView: w = new QTreeWidget; break;
    case kKindTabControl: w = new QTabBar; break;
    case kKindAnimate: w = new QLabel; break;
    case kKindRichEdit: w = new QTextEdit(QString::fromStdString(item.caption)); break;
    case kKindDateTimePicker: w = new QDateTimeEdit; break;
    case kKindMonthCalendar: w = new QCalendarWidget; break;
    case kKindIpAddress: {
        auto* edit = new QLineEdit;
        edit->setInputMask(QStringLiteral("000.000.000.000;_"));
        w = edit;
        break;
    }
    default:
        // A window class of the caller's own: a plain window that takes part
        // in no data exchange. Without any class name nothing can be created.
        if (item.className.empty()) return nullptr;
        w = new QWidget;
        w->setProperty("windowClass", QString::fromStdString(item.className));
        break;
    }
    w->setParent(parent);
    w->setObjectName(QString::number(item.id));
    w->setEnabled(!(item.style & kWsDisabled));
    w->setFocusPolicy((item.style & kWsTabStop) ? Qt::StrongFocus : (item.kind == kKindStatic ? Qt::NoFocus : Qt::ClickFocus));
    w->setVisible(item.style & kWsVisible);
    return w;
}

void connectDynControl(const DynDialogItem& item, const std::function<void(int)>& report) {
    QWidget* w = item.window;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        QObject::connect(button, &QAbstractButton::clicked, w, [report] { report(kBnClicked); });
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        QObject::connect(combo, &QComboBox::currentIndexChanged, w, [report] { report(kCbnSelChange); });
    else if (auto* list = qobject_cast<QListWidget*>(w))
        QObject::connect(list, &QListWidget::currentRowChanged, w, [report] { report(kLbnSelChange); });
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        QObject::connect(edit, &QLineEdit::textChanged, w, [report] { report(kEnChange); });
    else if (auto* text = qobject_cast<QPlainTextEdit*>(w))
        QObject::connect(text, &QPlainTextEdit::textChanged, w, [report] { report(kEnChange); });
}

}  // namespace quorvel::dialogs::detail
