// CDynDialogEx: a modal dialog whose controls are listed at run time. The
// caller adds controls (window class or kind, caption, styles, a rectangle in
// dialog units, an optional variable, an optional id) and runs it; the dialog
// builds an in-memory template of its frame, caption and font, creates each
// listed control as the matching Qt widget when it opens, exchanges values
// with the variables, and forwards every command other than OK and Cancel to
// its owner through commandForwarded().
#pragma once

#include <QDialog>
#include <QFont>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/dialogs/dialog_template.h"

namespace quorvel::dialogs {

// Control kinds 128-146; 128-133 are the predefined dialog item class atoms.
enum DynKind : int {
    kKindNone = 0,
    kKindButton = 128,
    kKindEdit = 129,
    kKindStatic = 130,
    kKindListBox = 131,
    kKindScrollBar = 132,
    kKindComboBox = 133,
    kKindUpDown = 134,
    kKindProgress = 135,
    kKindTrackBar = 136,
    kKindHotKey = 137,
    kKindListView = 138,
    kKindTreeView = 139,
    kKindTabControl = 140,
    kKindAnimate = 141,
    kKindRichEdit = 142,
    kKindDateTimePicker = 143,
    kKindMonthCalendar = 144,
    kKindIpAddress = 145,
    kKindComboBoxEx = 146,
};

// Window styles used by the builder and its callers: the bits the dialog
// templates carry.
inline constexpr std::uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsDisabled = 0x08000000,
                               kWsTabStop = 0x00010000, kWsGroup = 0x00020000, kWsVScroll = 0x00200000,
                               kWsBorder = 0x00800000, kWsCaption = 0x00C00000, kWsSysMenu = 0x00080000,
                               kDsSetFont = 0x40;
inline constexpr std::uint32_t kWsExDlgModalFrame = 0x1, kWsExClientEdge = 0x200;

// Notification codes carried with a forwarded command.
inline constexpr int kBnClicked = 0, kCbnSelChange = 1, kLbnSelChange = 1, kEnChange = 0x300;

// "BUTTON" ... "ComboBoxEx32"; "" for a kind outside the table.
const char* classNameOfKind(int kind);
// Case-sensitive: the first table name that className begins with; 0 for none.
int kindOfClassName(std::string_view className);

// Control ids for controls added with id 0: one counter for the whole process,
// from 1024 upwards, never reset.
int takeAutomaticControlId();

struct DynRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const DynRect&) const = default;
};

// One entry of the algorithm list shown in every "COMBOBOX" control.
struct DynListEntry {
    std::string text;
    const void* itemData = nullptr;
};

// One listed control. The data pointer's type follows the kind:
//   128 auto radio (style bits 0 and 3) / check box (bits 0 and 1): int*
//   129 EDIT: std::string*; 132 SCROLLBAR, 136 trackbar: int*
//   143 date-time picker: QDateTime*; 144 month calendar: QDate*
//   any other kind, and other buttons: QWidget** (receives the control).
struct DynDialogItem {
    std::string className;
    int id = 0;
    QWidget* window = nullptr;
    int kind = kKindNone;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    DynRect rect;
    std::string caption;
    void* data = nullptr;

    // Moves the value between window and data; nothing without either.
    void DoDataExchange(bool save, const std::vector<std::unique_ptr<DynDialogItem>>& siblings);
};

class CDynDialogEx : public QDialog {
    Q_OBJECT
public:
    explicit CDynDialogEx(QWidget* parent);
    ~CDynDialogEx() override;

    void SetCaption(const std::string& caption) { m_caption = caption; }
    // The caller keeps its font; the template then names its face and size.
    void SetDialogFont(const QFont& font);
    void SetAddOkCancel(bool add) { m_addOkCancel = add; }
    void SetInitialListSelection(int index) { m_initialListSelection = index; }
    // What every "COMBOBOX" control lists, in this order.
    void SetListEntries(std::vector<DynListEntry> entries) { m_listEntries = std::move(entries); }

    // rect null: left 10, top = next top, right 270 (120 for the kind form),
    // bottom = next top + 12. Returns the control id.
    virtual int AddControl(const std::string& className, const std::string& caption, std::uint32_t style,
                           std::uint32_t exStyle, const DynRect* rect = nullptr, void* data = nullptr, int id = 0);
    virtual int AddControlOfKind(int kind, const std::string& caption, std::uint32_t style, std::uint32_t exStyle,
                                 const DynRect* rect = nullptr, void* data = nullptr, int id = 0);

    // Runs the dialog: 1 OK, 2 Cancel, -1 when the template cannot be built.
    virtual int DoModal();
    // Controls to variables (save) or back; the data exchange of OK.
    bool UpdateData(bool save);

    // For callers and tests.
    const std::vector<std::unique_ptr<DynDialogItem>>& items() const { return m_items; }
    DynRect dialogRect() const { return m_dialogRect; }
    int nextTop() const { return m_nextTop; }
    std::uint32_t templateStyle() const { return m_templateStyle; }
    // The template of the last DoModal (kept for inspection; the run itself
    // works on its own copy, which is released afterwards).
    const std::vector<std::uint8_t>& lastTemplate() const { return m_lastTemplate; }
    QWidget* control(int id) const;

    void accept() override;

signals:
    // The dialog has opened: controls exist and hold their variables' values.
    void initialized();
    // A command other than OK and Cancel: control id and notification code.
    void commandForwarded(int id, int notifyCode);

private:
    DynRect placeNewControl(const DynRect* rect, int defaultRight);
    int appendItem(const std::string& className, int kind, const std::string& caption, std::uint32_t style,
                   std::uint32_t exStyle, const DynRect* rect, void* data, int id, int defaultRight);
    DialogTemplateHeader templateHeader();
    bool createFromTemplate(const std::vector<std::uint8_t>& block);
    void OnInitDialog();
    // Grows controls that would cut their text, and the dialog with them.
    void fitToContents();
    void connectCommands(DynDialogItem& item);

    int m_initialListSelection = 0;
    std::string m_caption;
    std::optional<QFont> m_font;
    std::uint16_t m_fontSize = 0;
    int m_nextTop = 10;
    bool m_addOkCancel = true;
    bool m_ownsFont = false;
    std::uint32_t m_templateStyle = kWsVisible | kWsCaption | kWsSysMenu | kDsSetFont;  // 0x10C80040
    std::uint32_t m_templateExStyle = kWsExDlgModalFrame;
    std::uint16_t m_templateControlCount = 0;
    DynRect m_dialogRect;
    std::vector<std::unique_ptr<DynDialogItem>> m_items;
    std::vector<DynListEntry> m_listEntries;
    std::vector<std::uint8_t> m_lastTemplate;
};

}  // namespace quorvel::dialogs
