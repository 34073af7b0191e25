#include "quorvel/dialogs/dyn_dialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <array>
#include <cmath>
#include <new>

#include "dyn_controls.h"
#include "fit_to_contents.h"
#include "quorvel/dialogs/dialog_frame.h"
#include "quorvel/module_abi.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::dialogs {
namespace {

constexpr std::array<const char*, 19> kClassNames = {
    "BUTTON",          "EDIT",          "STATIC",           "LISTBOX",           "SCROLLBAR",
    "COMBOBOX",        "msctls_updown32", "msctls_progress32", "msctls_trackbar32", "msctls_hotkey32",
    "SysListView32",   "SysTreeView32", "SysTabControl32",  "SysAnimate32",      "RICHEDIT",
    "SysDateTimePick32", "SysMonthCal32", "SysIPAddress32",   "ComboBoxEx32",
};

constexpr const char* kDefaultFace = "MS Sans Serif";
constexpr int kClosedListHeight = 12;  // dialog units: one line of the font and the frame
constexpr int kDefaultHeight = 8;
constexpr std::uint32_t kStandardButtonStyle = kWsChild | kWsVisible | kWsTabStop;  // 0x50010000

int automaticIdCounter = 1024;

// The height field of a font's description: negative character height in pixels.
int heightField(const QFont& font) {
    if (font.pixelSize() > 0) return -font.pixelSize();
    return -int(std::lround(font.pointSizeF() * 96.0 / 72.0));
}

// A font the window was given explicitly; a widget that only inherits the
// application's font reports none.
std::optional<QFont> reportedFont(const QWidget* window) {
    if (window && window->testAttribute(Qt::WA_SetFont)) return window->font();
    return std::nullopt;
}

std::optional<QFont> mainWindowFont() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top)) return reportedFont(top);
    return std::nullopt;
}

template <class W>
W* as(QWidget* w) {
    return qobject_cast<W*>(w);
}

}  // namespace

const char* classNameOfKind(int kind) {
    if (kind < kKindButton || kind > kKindComboBoxEx) return "";
    return kClassNames[size_t(kind - kKindButton)];
}

int kindOfClassName(std::string_view className) {
    for (size_t i = 0; i < kClassNames.size(); ++i)
        if (className.starts_with(kClassNames[i])) return kKindButton + int(i);
    return kKindNone;
}

int takeAutomaticControlId() { return automaticIdCounter++; }

void DynDialogItem::DoDataExchange(bool save, const std::vector<std::unique_ptr<DynDialogItem>>& siblings) {
    if (!data || !window || kind < kKindButton || kind > kKindComboBoxEx) return;
    switch (kind) {
    case kKindButton:
        if (detail::isRadioStyle(style)) {
            // The radio group runs from this button up to the next group start.
            std::vector<QRadioButton*> group;
            bool started = false;
            for (const auto& s : siblings) {
                if (s.get() == this) started = true;
                else if (!started) continue;
                else if ((s->style & kWsGroup) || s->kind != kKindButton || !detail::isRadioStyle(s->style)) break;
                if (auto* radio = as<QRadioButton>(s->window)) group.push_back(radio);
            }
            int& index = *static_cast<int*>(data);
            if (save) {
                index = -1;
                for (size_t i = 0; i < group.size(); ++i)
                    if (group[i]->isChecked()) index = int(i);
            } else {
                for (size_t i = 0; i < group.size(); ++i) group[i]->setChecked(int(i) == index);
            }
            return;
        }
        if (detail::isCheckStyle(style)) {
            auto* box = as<QCheckBox>(window);
            int& state = *static_cast<int*>(data);
            if (save)
                state = box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
            else
                box->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
            return;
        }
        break;
    case kKindEdit: {
        std::string& text = *static_cast<std::string*>(data);
        if (auto* line = as<QLineEdit>(window)) {
            if (save) text = line->text().toStdString();
            else line->setText(QString::fromStdString(text));
        } else if (auto* plain = as<QPlainTextEdit>(window)) {
            if (save) text = plain->toPlainText().toStdString();
            else plain->setPlainText(QString::fromStdString(text));
        }
        return;
    }
    case kKindScrollBar:
    case kKindTrackBar: {
        auto* slider = as<QAbstractSlider>(window);
        int& value = *static_cast<int*>(data);
        if (save) value = slider->value();
        else slider->setValue(value);
        return;
    }
    case kKindDateTimePicker: {
        QDateTime& value = *static_cast<QDateTime*>(data);
        auto* picker = as<QDateTimeEdit>(window);
        if (save) value = picker->dateTime();
        else picker->setDateTime(value);
        return;
    }
    case kKindMonthCalendar: {
        QDate& value = *static_cast<QDate*>(data);
        auto* calendar = as<QCalendarWidget>(window);
        if (save) value = calendar->selectedDate();
        else calendar->setSelectedDate(value);
        return;
    }
    default:
        break;
    }
    // Every other control: the variable is attached to the control itself.
    *static_cast<QWidget**>(data) = window;
}

CDynDialogEx::CDynDialogEx(QWidget* parent) : QDialog(parent) {}

CDynDialogEx::~CDynDialogEx() {
    while (!m_items.empty()) m_items.pop_back();  // last to first
}

void CDynDialogEx::SetDialogFont(const QFont& font) {
    m_font = font;
    m_ownsFont = false;
}

DynRect CDynDialogEx::placeNewControl(const DynRect* rect, int defaultRight) {
    const DynRect r = rect ? *rect : DynRect{10, m_nextTop, defaultRight, m_nextTop + 12};
    m_nextTop += 12;
    if (r.left < m_dialogRect.left) m_dialogRect.left = r.left;
    if (r.top < m_dialogRect.top) m_dialogRect.top = r.top;
    if (r.right > m_dialogRect.right) m_dialogRect.right = r.right + 5;
    if (r.bottom > m_dialogRect.bottom) m_dialogRect.bottom = r.bottom + 5;
    return r;
}

int CDynDialogEx::appendItem(const std::string& className, int kind, const std::string& caption, std::uint32_t style,
                             std::uint32_t exStyle, const DynRect* rect, void* data, int id, int defaultRight) {
    auto item = std::make_unique<DynDialogItem>();
    item->rect = placeNewControl(rect, defaultRight);
    item->className = className;
    item->kind = kind;
    item->style = style;
    item->exStyle = exStyle;
    item->caption = caption;
    item->data = data;
    item->id = id ? id : takeAutomaticControlId();
    const int assigned = item->id;
    m_items.push_back(std::move(item));
    return assigned;
}

int CDynDialogEx::AddControl(const std::string& className, const std::string& caption, std::uint32_t style,
                             std::uint32_t exStyle, const DynRect* rect, void* data, int id) {
    return appendItem(className, kindOfClassName(className), caption, style, exStyle, rect, data, id, 270);
}

int CDynDialogEx::AddControlOfKind(int kind, const std::string& caption, std::uint32_t style, std::uint32_t exStyle,
                                   const DynRect* rect, void* data, int id) {
    return appendItem(classNameOfKind(kind), kind, caption, style, exStyle, rect, data, id, 120);
}

DialogTemplateHeader CDynDialogEx::templateHeader() {
    std::optional<QFont> font = m_font;
    if (!font) font = reportedFont(parentWidget());
    if (!font) font = mainWindowFont();
    std::string face = kDefaultFace;
    int height = kDefaultHeight;
    if (font) {
        face = font->family().toStdString();
        height = heightField(*font);
    }
    if (m_fontSize == 0) m_fontSize = std::uint16_t(height);

    DialogTemplateHeader h;
    h.style = m_templateStyle;
    h.exStyle = m_templateExStyle;
    h.controlCount = m_templateControlCount;
    h.x = std::int16_t(m_dialogRect.left);
    h.y = std::int16_t(m_dialogRect.top);
    h.cx = std::int16_t(m_dialogRect.right);
    h.cy = std::int16_t(m_dialogRect.bottom);
    h.caption = m_caption;
    h.fontSize = m_fontSize;
    h.faceName = face;
    return h;
}

int CDynDialogEx::DoModal() {
    if (m_addOkCancel) {
        m_nextTop += 6;
        const DynRect ok{10, m_nextTop, 60, m_nextTop + 14};
        const DynRect cancel{65, m_nextTop, 115, m_nextTop + 14};
        AddControlOfKind(kKindButton, "OK", kStandardButtonStyle, 0, &ok, nullptr, 1);
        AddControlOfKind(kKindButton, "Cancel", kStandardButtonStyle, 0, &cancel, nullptr, 2);
    }

    std::vector<std::uint8_t> block;
    try {
        block = buildDialogTemplate(templateHeader());
    } catch (const std::bad_alloc&) {
        platform::messageBox("CDynDialogEx::DoModal() : LocalAllock Failed", QV_MB_OK);
        return -1;
    }
    m_lastTemplate = block;
    if (!createFromTemplate(block)) {
        platform::messageBox("CDynDialogEx::DoModal() : LocalLock Failed", QV_MB_OK);
        return -1;
    }
    OnInitDialog();
    const int result = exec() == QDialog::Accepted ? QV_IDOK : QV_IDCANCEL;
    block.clear();
    block.shrink_to_fit();

    // The controls exist only while the dialog runs.
    for (auto& item : m_items) {
        delete item->window;
        item->window = nullptr;
    }
    return result;
}

bool CDynDialogEx::createFromTemplate(const std::vector<std::uint8_t>& block) {
    const auto header = parseDialogTemplate(block.data(), block.size());
    if (!header) return false;
    const QFont frameFont = m_font ? *m_font : templateFont(header->faceName, header->fontSize);
    const DialogUnits units(frameFont);
    setWindowTitle(QString::fromStdString(header->caption));
    setFixedSize(units.x(header->cx), units.y(header->cy));
    return true;
}

void CDynDialogEx::OnInitDialog() {
    if (!m_font) {
        m_font = templateFont(kDefaultFace, kDefaultHeight);
        m_ownsFont = true;
    }
    setFont(*m_font);
    const DialogUnits units(*m_font);
    for (auto& item : m_items) {
        QWidget* w = detail::createDynControl(*item, this);
        if (!w) {
            platform::messageBox("Failed to create DlgItem.", QV_MB_OK);
            continue;
        }
        item->window = w;
        const DynRect& r = item->rect;
        QRect pixels = units.rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // A drop-down list's rectangle includes its open list; the closed box is one line.
        if (qobject_cast<QComboBox*>(w)) pixels.setHeight(std::min(pixels.height(), units.y(kClosedListHeight)));
        w->setGeometry(pixels);
        w->setFont(*m_font);
        if (item->className == "COMBOBOX") {
            auto* combo = qobject_cast<QComboBox*>(w);
            for (const auto& entry : m_listEntries)
                combo->addItem(QString::fromStdString(entry.text), QVariant::fromValue(entry.itemData));
            combo->setCurrentIndex(m_initialListSelection >= 0 && m_initialListSelection < combo->count()
                                       ? m_initialListSelection
                                       : -1);
        }
    }
    fitToContents();
    UpdateData(false);
    for (auto& item : m_items) connectCommands(*item);
    if (QWidget* owner = parentWidget()) move(owner->window()->geometry().center() - rect().center());
    emit initialized();
}

void CDynDialogEx::fitToContents() {
    QList<QWidget*> windows;
    for (const auto& item : m_items) windows << item->window;
    QSize size = this->size() + detail::growToFitContents(windows);
    size.setWidth(std::max(size.width(), detail::widthForTitle(this, windowTitle())));
    setFixedSize(size);
}

void CDynDialogEx::connectCommands(DynDialogItem& item) {
    if (!item.window) return;
    const int id = item.id;
    detail::connectDynControl(item, [this, id](int notifyCode) {
        if (id == QV_IDOK && notifyCode == kBnClicked) accept();
        else if (id == QV_IDCANCEL && notifyCode == kBnClicked) reject();
        else if (id != 0) emit commandForwarded(id, notifyCode);
    });
}

bool CDynDialogEx::UpdateData(bool save) {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) (*it)->DoDataExchange(save, m_items);
    return true;
}

void CDynDialogEx::accept() {
    if (!UpdateData(true)) return;
    QDialog::accept();
}

QWidget* CDynDialogEx::control(int id) const {
    for (const auto& item : m_items)
        if (item->id == id) return item->window;
    return nullptr;
}

}  // namespace quorvel::dialogs
