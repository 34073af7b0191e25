// The image, the marks, the selection and the editor's settings.
#include "quorvel/hexedit/hex_edit_base.h"

#include <QFontDatabase>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace quorvel::hexedit {

CHexEditBase::CHexEditBase(QWidget* parent)
    : QAbstractScrollArea(parent), m_font(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    setObjectName(QStringLiteral("CHexEditBase"));
    const QPalette pal = palette();
    m_selText = pal.color(QPalette::Active, QPalette::WindowText);
    m_selBack = pal.color(QPalette::Active, QPalette::Button);
    m_selTextFocus = pal.color(QPalette::Active, QPalette::HighlightedText);
    m_selBackFocus = pal.color(QPalette::Active, QPalette::Highlight);

    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setCursor(Qt::IBeamCursor);
    // The whole client area is painted in one pass; nothing erases it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
}

CHexEditBase::~CHexEditBase() = default;

bool CHexEditBase::Create(const QString& text, std::uint32_t style, const QRect& rect, QWidget* parent, int id)
{
    m_style = style;
    setWindowTitle(text);
    setObjectName(QString::number(id));
    if (parent) setParent(parent);
    setGeometry(rect);
    setFrameShape(QFrame::Box);
    if (!(style & kHesMultiline)) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_layoutDirty = true;
    show();
    return true;
}

void CHexEditBase::SetData(const std::uint8_t* data, std::uint32_t length, bool redraw)
{
    m_anchor = kNone;
    m_selStart = kNone;
    m_selEnd = kNone;
    m_image.replace(data, length);
    m_layoutDirty = true;
    if (redraw) invalidate();
    SetCaret(0, true);
    emit addressMessage(0);
}

void CHexEditBase::resetImage(std::uint32_t size, std::uint8_t fill)
{
    std::vector<std::uint8_t> blank(size, fill);
    SetData(blank.data(), size, true);
}

void CHexEditBase::rangeWritten(std::uint32_t first, std::uint32_t count)
{
    if (first >= m_image.length()) return;
    m_image.written(first, count);
    invalidate();
}

std::uint32_t CHexEditBase::GetData(std::uint8_t* dest, std::uint32_t capacity) const
{
    const std::uint32_t length = m_image.length();
    if (length == 0) return 0;
    std::memcpy(dest, m_image.data(), std::min(capacity, length));
    return length;
}

std::uint8_t CHexEditBase::GetByte(std::uint32_t offset) const { return m_image.byte(offset); }

int CHexEditBase::SetByte(std::uint32_t offset, std::uint8_t value)
{
    m_image.setByte(offset, value);
    invalidate();
    return 0;
}

std::uint8_t* CHexEditBase::GetDataPtr(std::uint32_t offset, std::uint32_t count)
{
    return m_image.pointer(offset, count);
}

void CHexEditBase::SetMark(std::uint32_t offset, bool flag, bool redraw)
{
    if (offset >= m_image.length()) return;
    m_image.setMark(offset, flag);
    if (redraw) invalidate();
}

bool CHexEditBase::IsMarked(std::uint32_t offset) const { return m_image.marked(offset); }

void CHexEditBase::SetSelection(std::uint32_t start, std::uint32_t end, bool makeVisible, bool redraw)
{
    if (start == m_selStart && end == m_selEnd) return;
    const auto clampToImage = [this](std::uint32_t v) {
        return (v != kNone && v >= m_image.length()) ? m_image.length() - 1 : v;
    };
    m_selStart = clampToImage(start);
    m_selEnd = clampToImage(end);
    if (makeVisible && HasSelection()) MakeVisible(m_selStart, m_selEnd, false);
    if (redraw) invalidate();
}

void CHexEditBase::SelectAll()
{
    if (m_image.length() > 0) SetSelection(0, m_image.length() - 1, false, true);
}

bool CHexEditBase::HandlesCommand(int id) const
{
    return id == kCmdSelectAll || id == kCmdCopy || id == kCmdPaste;
}

bool CHexEditBase::OnCommand(int id)
{
    switch (id) {
    case kCmdSelectAll: SelectAll(); return true;
    case kCmdCopy: Copy(); return true;
    case kCmdPaste: Paste(); return true;
    default: return false;
    }
}

void CHexEditBase::SetReadOnly(bool readOnly, bool redraw)
{
    m_readOnly = readOnly;
    if (redraw) invalidate();
}

void CHexEditBase::SetAddressDigits(std::uint8_t digits, bool redraw)
{
    m_addressDigits = digits;
    relayout();
    if (redraw) invalidate();
}

void CHexEditBase::ShowAddress(bool show, bool redraw)
{
    if (show == m_showAddress) return;
    m_showAddress = show;
    relayout();
    if (redraw) invalidate();
}

void CHexEditBase::ShowAscii(bool show, bool redraw)
{
    if (show == m_showAscii) return;
    m_showAscii = show;
    relayout();
    if (redraw) invalidate();
}

void CHexEditBase::SetBytesPerRow(std::uint32_t count, bool fitToWidth, bool redraw)
{
    if (count == m_bytesPerRow && fitToWidth == m_autoRowBytes) return;
    m_bytesPerRow = count;
    m_autoRowBytes = fitToWidth;
    relayout();
    if (redraw) invalidate();
}

void CHexEditBase::SetAddressColors(std::uint32_t back, std::uint32_t text, bool redraw)
{
    m_addrBack = back;
    m_addrText = text;
    if (redraw) invalidate();
}

void CHexEditBase::SetHexColors(std::uint32_t back, std::uint32_t text, bool redraw)
{
    m_hexBack = back;
    m_hexText = text;
    if (redraw) invalidate();
}

void CHexEditBase::SetAsciiColors(std::uint32_t back, std::uint32_t text, bool redraw)
{
    m_asciiBack = back;
    m_asciiText = text;
    if (redraw) invalidate();
}

void CHexEditBase::SetBackgroundColor(std::uint32_t colour, bool redraw)
{
    m_windowBack = colour;
    if (redraw) invalidate();
}

void CHexEditBase::SetHighlightColors(std::uint32_t outline, std::uint32_t back, std::uint32_t markText, bool redraw)
{
    m_hlOutline = outline;
    m_hlBack = back;
    m_markText = markText;
    if (redraw) invalidate();
}

void CHexEditBase::SetEditorFont(const QFont& font, bool redraw)
{
    m_font = font;
    m_layoutDirty = true;
    if (redraw) invalidate();
}

void CHexEditBase::invalidate()
{
    // A device operation stores byte after byte; one pending update is
    // enough until the next paint.
    if (m_updatePending) return;
    m_updatePending = true;
    viewport()->update();
}

void CHexEditBase::relayout()
{
    m_layoutDirty = true;
    SetCaret(m_caret, m_caretHigh);
}

} // namespace quorvel::hexedit
