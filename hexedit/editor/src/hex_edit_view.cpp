// Layout, scroll bars, scrolling and the caret.
#include "quorvel/hexedit/hex_edit_base.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QStyleHints>
#include <QMetaObject>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace quorvel::hexedit {

void CHexEditBase::RecalcLayout()
{
    m_layoutDirty = false;
    const QFontMetrics fm(m_font);
    HexLayoutInput in;
    in.clientWidth = viewport()->width();
    in.clientHeight = viewport()->height();
    in.multiline = (m_style & kHesMultiline) != 0;
    in.charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    in.lineHeight = glyphLineHeight(m_font);
    in.addressDigits = m_addressDigits;
    in.showAddress = m_showAddress;
    in.showAscii = m_showAscii;
    in.autoRowBytes = m_autoRowBytes;
    in.bytesPerRow = m_bytesPerRow;
    in.length = m_image.length();
    in.scrollX = m_layout.scrollX;
    // The view keeps its top address, not its top row: with another count
    // of bytes a row (a resize, a font, the strip beside it) row n starts
    // elsewhere. A caret that was in view stays in view.
    const std::uint32_t rowBytes = std::max<std::uint32_t>(m_layout.rowBytes, 1);
    const std::uint32_t topAddress = m_layout.topRow * rowBytes;
    const bool caretInView = m_caret >= topAddress &&
                             std::uint64_t(m_caret) < topAddress + std::uint64_t(std::max(m_layout.fullRows, 1)) * rowBytes;
    in.topRow = 0;
    const std::uint32_t newRowBytes = computeHexLayout(in).rowBytes;
    in.topRow = topAddress / newRowBytes;
    m_layout = computeHexLayout(in);
    if (caretInView && m_caret < m_image.length()) m_layout.topRow = topRowShowing(m_layout, m_caret, m_caret);

    prepareCells();
    scheduleScrollBarUpdate();
}

void CHexEditBase::scheduleScrollBarUpdate()
{
    // Scroll bars change the viewport's size, so they are updated after
    // painting rather than in the middle of it.
    if (m_scrollBarsPending) return;
    m_scrollBarsPending = true;
    QMetaObject::invokeMethod(this, [this] { UpdateScrollBars(); }, Qt::QueuedConnection);
}

void CHexEditBase::UpdateScrollBars()
{
    m_scrollBarsPending = false;
    if (!(m_style & kHesMultiline)) return;
    m_settingBars = true;
    QScrollBar* v = verticalScrollBar();
    if (m_layout.maxTopRow > 0) {
        v->setRange(0, int(m_layout.maxTopRow));
        v->setPageStep(std::max(m_layout.fullRows, 1));
        v->setSingleStep(1);
        v->setValue(int(std::min(m_layout.topRow, m_layout.maxTopRow)));
    } else {
        v->setRange(0, 0);
    }
    QScrollBar* h = horizontalScrollBar();
    if (m_layout.maxScrollX > 0) {
        h->setRange(0, int(m_layout.maxScrollX));
        h->setPageStep(std::max(m_layout.dataRect.width(), 1));
        h->setSingleStep(std::max(m_layout.charWidth, 1));
        h->setValue(int(std::min(m_layout.scrollX, m_layout.maxScrollX)));
    } else {
        h->setRange(0, 0);
    }
    m_settingBars = false;
}

void CHexEditBase::SetTopRow(std::uint32_t row, bool redraw)
{
    if (!(m_style & kHesMultiline)) return;
    row = std::min(row, m_layout.maxTopRow);
    m_settingBars = true;
    verticalScrollBar()->setValue(int(row));
    m_settingBars = false;
    const bool changed = row != m_layout.topRow;
    m_layout.topRow = row;
    if (changed && redraw) invalidate();
    SetCaret(m_caret, m_caretHigh);
}

void CHexEditBase::SetScrollX(std::uint32_t x, bool redraw)
{
    x = std::min(x, m_layout.maxScrollX);
    m_settingBars = true;
    horizontalScrollBar()->setValue(int(x));
    m_settingBars = false;
    const bool changed = x != m_layout.scrollX;
    m_layout.scrollX = x;
    if (changed && redraw) {
        invalidate();
        SetCaret(m_caret, m_caretHigh);
    }
}

void CHexEditBase::ScrollRows(int delta, bool redraw)
{
    const long row = long(m_layout.topRow) + delta;
    SetTopRow(std::uint32_t(std::max(0L, row)), redraw);
}

void CHexEditBase::ScrollPixels(int delta, bool redraw)
{
    const long x = long(m_layout.scrollX) + delta;
    SetScrollX(std::uint32_t(std::max(0L, x)), redraw);
}

void CHexEditBase::MakeVisible(std::uint32_t start, std::uint32_t end, bool redraw)
{
    if (m_layoutDirty) RecalcLayout();
    if (m_image.length() == 0) return;
    SetTopRow(topRowShowing(m_layout, start, end), false);
    SetScrollX(scrollXShowing(m_layout, start, end), false);
    if (redraw) invalidate();
}

void CHexEditBase::SetCaret(std::uint32_t offset, bool high)
{
    m_caret = offset;
    m_caretHigh = high;
    if (m_image.length() == 0) {
        destroyCaret();
        return;
    }
    if (m_layoutDirty) RecalcLayout();
    const auto box = hasFocus() ? caretBox(m_layout, offset, high) : std::nullopt;
    if (!box) {
        destroyCaret();
        return;
    }
    if (!m_caretShown || !(*box == m_caretRect)) {
        m_caretRect = *box;
        m_caretShown = true;
        invalidate();
    }
    restartCaretBlink();
}

void CHexEditBase::destroyCaret()
{
    stopCaretBlink();
    if (!m_caretShown) return;
    m_caretShown = false;
    invalidate();
}

void CHexEditBase::restartCaretBlink()
{
    if (!m_caretShown) return;
    if (!m_caretBlinkOn) {
        m_caretBlinkOn = true;
        updateCaretCells();
    }
    // A full on+off cycle; zero or less means a steady caret.
    const int flashMs = QGuiApplication::styleHints()->cursorFlashTime();
    if (flashMs <= 0) {
        stopCaretBlink();
        return;
    }
    m_blinkTimerOn = true;
    timers().setTimer(kCaretBlinkTimer, std::max(flashMs / 2, 1));
}

void CHexEditBase::stopCaretBlink()
{
    m_caretBlinkOn = true;
    if (!m_blinkTimerOn) return;
    m_blinkTimerOn = false;
    timers().killTimer(kCaretBlinkTimer);
}

void CHexEditBase::toggleCaretBlink()
{
    if (!m_blinkTimerOn) return;
    if (!m_caretShown) {
        stopCaretBlink();
        return;
    }
    m_caretBlinkOn = !m_caretBlinkOn;
    updateCaretCells();
}

void CHexEditBase::updateCaretCells()
{
    // Only the caret's block, with a pixel around it for scaled screens.
    const PixelRect& r = m_caretRect;
    viewport()->update(QRect(r.left, r.top, r.width(), r.height()).adjusted(-1, -1, 1, 1));
}

void CHexEditBase::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout();
    SetCaret(m_caret, m_caretHigh);
    UpdateScrollBars();
}

void CHexEditBase::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    SetCaret(m_caret, m_caretHigh);
    invalidate();
}

void CHexEditBase::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    destroyCaret();
    invalidate();
}

void CHexEditBase::scrollContentsBy(int, int)
{
    if (m_settingBars || m_image.length() == 0) return;
    SetTopRow(std::uint32_t(std::max(0, verticalScrollBar()->value())), true);
    SetScrollX(std::uint32_t(std::max(0, horizontalScrollBar()->value())), true);
}

void CHexEditBase::wheelEvent(QWheelEvent* event)
{
    // One notch forward scrolls one row toward the start.
    ScrollRows(-(event->angleDelta().y() / 120), true);
    event->accept();
}

} // namespace quorvel::hexedit
