// The hex editor control: shows the chip image it holds (an ImageModel) as
// rows of hex byte values with an address column and an ASCII column. Chip
// modules reach the image through the host's image services (ImageOwner).
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "quorvel/hexedit/hex_layout.h"
#include "quorvel/hexedit/cell_atlas.h"
#include "quorvel/hexedit/editor_timers.h"
#include "quorvel/image/image_model.h"
#include "quorvel/platform/image_owner.h"

namespace quorvel::hexedit {

// Keyboard, mouse, wheel, autoscroll, context menu and clipboard join as
// further member functions and event handlers in files of their own; they
// work on the layout (layout()), SetCaret, MakeVisible, SetSelection,
// m_anchor, the two signals and NotifyChange.
class CHexEditBase : public QAbstractScrollArea, public quorvel::platform::ImageOwner {
    Q_OBJECT

public:
    explicit CHexEditBase(QWidget* parent = nullptr);
    ~CHexEditBase() override;

    // Window text, style bits (kHesMultiline), geometry, parent and control id
    // (kept as the object name, so tests and the frame can find it).
    bool Create(const QString& text, std::uint32_t style, const QRect& rect, QWidget* parent, int id);
    std::uint32_t style() const { return m_style; }

    // Image
    void SetData(const std::uint8_t* data, std::uint32_t length, bool redraw);
    std::uint32_t GetData(std::uint8_t* dest, std::uint32_t capacity) const;
    std::uint8_t GetByte(std::uint32_t offset) const;
    int SetByte(std::uint32_t offset, std::uint8_t value);
    std::uint8_t* GetDataPtr(std::uint32_t offset, std::uint32_t count);
    const std::uint8_t* GetBuffer() const { return m_image.data(); }
    std::uint32_t length() const { return m_image.length(); }
    void SetMark(std::uint32_t offset, bool flag, bool redraw);
    bool IsMarked(std::uint32_t offset) const;
    const std::vector<std::uint8_t>& markBitmap() const { return m_image.markBitmap(); }
    // The image the editor shows; its observers are told of every change,
    // writes through GetDataPtr included once rangeWritten reports them.
    const image::ImageModel& image() const { return m_image; }
    image::ImageModel& image() { return m_image; }

    // Selection and caret
    void SetSelection(std::uint32_t start, std::uint32_t end, bool makeVisible, bool redraw);
    bool HasSelection() const { return m_selStart != kNone && m_selEnd != kNone; }
    std::uint32_t selectionStart() const { return m_selStart; }
    std::uint32_t selectionEnd() const { return m_selEnd; }
    void SelectAll();
    std::uint32_t caret() const { return m_caret; }
    bool caretHigh() const { return m_caretHigh; }
    bool caretShown() const { return m_caretShown; }
    // Shown and in the "on" half of its blink.
    bool caretDrawn() const { return m_caretShown && m_caretBlinkOn; }
    PixelRect caretRect() const { return m_caretRect; }
    void SetCaret(std::uint32_t offset, bool high);
    virtual void SetReadOnly(bool readOnly, bool redraw);
    bool readOnly() const { return m_readOnly; }
    // Called with the context menu just before it is shown; nothing here.
    virtual void PrepareContextMenu(QMenu* menu) { Q_UNUSED(menu); }

    // Command routing: the main window offers every command here first.
    // The editor has no state for menu updates: a command it handles is
    // always enabled.
    virtual bool HandlesCommand(int id) const;
    virtual bool OnCommand(int id);
    static constexpr int kCmdCopy = 57634, kCmdPaste = 57637, kCmdSelectAll = 57642;

    // Input: caret movement, typing, mouse, autoscroll and the clipboard.
    struct Hit {
        std::uint32_t offset = 0;
        bool high = true;
    };
    Hit HitTest(QPoint client); // client = viewport coordinates; needs an image
    void MoveCaret(int delta, bool high);
    void Copy();
    void Paste();
    std::uint32_t anchor() const { return m_anchor; }
    bool autoScrollOn() const { return m_timerOn; }
    int autoScrollStep() const { return m_autoScrollStep; }
    int autoScrollDelay() const { return m_autoScrollDelay; }
    static constexpr int kAutoScrollTimer = 0x400, kAutoScrollPeriodMs = 5;
    // Runs while the caret is shown; each tick turns it on or off, half the
    // platform's cursor flash time apart.
    static constexpr int kCaretBlinkTimer = 0x401;
    // One tick of kAutoScrollTimer or kCaretBlinkTimer.
    void OnTimer(int id);
    // The timers the editor sets; null puts its own QTimers back.
    void setTimers(EditorTimers* timers) { m_timers = timers; }

    // Layout and scrolling
    void SetAddressDigits(std::uint8_t digits, bool redraw);
    void ShowAddress(bool show, bool redraw);
    void ShowAscii(bool show, bool redraw);
    void SetBytesPerRow(std::uint32_t count, bool fitToWidth, bool redraw);
    void RecalcLayout();
    const HexLayout& layout() const { return m_layout; }
    bool layoutDirty() const { return m_layoutDirty; }
    void SetTopRow(std::uint32_t row, bool redraw);
    void SetScrollX(std::uint32_t x, bool redraw);
    void ScrollRows(int delta, bool redraw);
    void ScrollPixels(int delta, bool redraw);
    void MakeVisible(std::uint32_t start, std::uint32_t end, bool redraw);
    void UpdateScrollBars();

    // Colours are 0x00BBGGRR values.
    void SetAddressColors(std::uint32_t back, std::uint32_t text, bool redraw);
    void SetHexColors(std::uint32_t back, std::uint32_t text, bool redraw);
    void SetAsciiColors(std::uint32_t back, std::uint32_t text, bool redraw);
    void SetBackgroundColor(std::uint32_t colour, bool redraw);
    void SetHighlightColors(std::uint32_t outline, std::uint32_t back, std::uint32_t markText, bool redraw);
    QColor selectionBackground(bool focused) const { return focused ? m_selBackFocus : m_selBack; }
    QColor selectionText(bool focused) const { return focused ? m_selTextFocus : m_selText; }
    std::uint32_t markTextColour() const { return m_markText; }
    std::uint32_t hexTextColour() const { return m_hexText; }
    std::uint32_t backgroundColour() const { return m_windowBack; }

    // The editor keeps its own copy of the font (measured on "0" only, so a
    // fixed-pitch font is expected).
    void SetEditorFont(const QFont& font, bool redraw);
    const QFont& GetEditorFont() const { return m_font; }

    // ImageOwner: what chip modules see through the host services.
    std::uint32_t imageSize() const override { return m_image.length(); }
    int getByte(std::uint32_t addr) override { return GetByte(addr); }
    void setByte(std::uint32_t addr, std::uint8_t value) override { SetByte(addr, value); }
    std::uint8_t* dataPtr(std::uint32_t addr, std::uint32_t len) override { return GetDataPtr(addr, len); }
    void setMark(std::uint32_t addr, bool flag) override { SetMark(addr, flag, true); }
    void rangeWritten(std::uint32_t first, std::uint32_t count) override;
    void requestRepaint() override { invalidate(); }
    void resetImage(std::uint32_t size, std::uint8_t fill) override;

signals:
    // "AdrMessage": the caret's offset, after SetData and caret moves by
    // keyboard, typing or a button press.
    void addressMessage(std::uint32_t offset);
    // The edit-change notification: a typed digit or a paste changed bytes.
    void editChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    void invalidate();
    void relayout();
    // The edit-change notification (a typed digit or a paste changed bytes).
    void NotifyChange() { emit editChanged(); }
    void destroyCaret();
    void scheduleScrollBarUpdate();

private:
    void paintAddressColumn(QPainter& p, std::uint32_t firstByte, std::uint32_t lastFirst);
    void paintHexColumn(QPainter& p, std::uint32_t firstByte, std::uint32_t lastFirst);
    void paintAsciiColumn(QPainter& p, std::uint32_t firstByte, std::uint32_t lastFirst);
    // The character cells the editor draws, from m_font, for a device pixel
    // ratio (0: the viewport's screen).
    void prepareCells(qreal pixelRatio = 0);
    bool shiftHeld() const;
    void typeHexDigit(int digit);
    void extendSelectionToCaret();
    void StartAutoScroll(QPoint point, int step, int delay);
    void StopAutoScroll();
    void restartCaretBlink(); // the caret on at once, a new blink cycle
    void stopCaretBlink();
    void toggleCaretBlink();
    void updateCaretCells();
    EditorTimers& timers();
    bool clipboardOffersBinary() const;

    std::uint32_t m_style = 0;
    HexLayout m_layout;
    image::ImageModel m_image;
    std::uint32_t m_bytesPerRow = 16;
    std::uint32_t m_addressDigits = 8;
    std::uint32_t m_selStart = kNone, m_selEnd = kNone;
    std::uint32_t m_caret = 0; // the scroll position is m_layout.topRow / scrollX

protected:
    // Input handling (keys, mouse, clipboard) works on these.
    std::uint32_t m_anchor = kNone;
    bool m_caretHigh = true;

private:
    PixelRect m_caretRect;
    bool m_layoutDirty = true;
    bool m_caretShown = false;
    bool m_caretBlinkOn = true; // the phase of the blink; drawn only while shown
    bool m_blinkTimerOn = false;
    bool m_autoRowBytes = false;
    bool m_showAddress = false;
    bool m_showAscii = false;
    bool m_readOnly = false;
    bool m_scrollBarsPending = false;
    bool m_settingBars = false;
    bool m_updatePending = false; // an update of the whole view is on its way

    std::uint32_t m_addrBack = 0x00005A, m_addrText = 0x0000FF;
    std::uint32_t m_asciiBack = 0x001400, m_asciiText = 0x00FF00;
    std::uint32_t m_hlBack = 0xD25A00, m_markText = 0x00C800, m_hlOutline = 0xFFFF00;
    std::uint32_t m_hexText = 0xFF0000, m_hexBack = 0xBED2B4;
    std::uint32_t m_windowBack = 0xD2D2D2;
    QColor m_selText, m_selBack, m_selTextFocus, m_selBackFocus;
    QString m_copyText = QStringLiteral("Copy"), m_pasteText = QStringLiteral("Paste");
    QFont m_font;
    CellAtlas m_cells;

    // Input state.
    Qt::KeyboardModifiers m_keyModifiers; // of the key event being handled
    bool m_inKeyEvent = false;
    PixelRect m_dragRect{0, 0, 0, 0};  // drag threshold around the last press
    QPoint m_dragPoint;                 // last mouse position used by autoscroll
    int m_autoScrollStep = 0;           // rows per autoscroll step, -1 or +1
    std::uint16_t m_autoScrollDelay = 0, m_autoScrollCount = 0;
    bool m_timerOn = false;
    EditorTimers* m_timers = nullptr;
    std::unique_ptr<EditorTimers> m_ownTimers;
};

} // namespace quorvel::hexedit
