// Mouse: press, drag with its threshold and autoscroll, release, double
// click. The wheel and the scroll bars are in hex_edit_view.cpp.
#include "quorvel/hexedit/hex_edit_base.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>

namespace quorvel::hexedit {

namespace {

// Left and top edges inside, right and bottom outside.
bool contains(const PixelRect& r, QPoint p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

} // namespace

CHexEditBase::Hit CHexEditBase::HitTest(QPoint client)
{
    if (m_layoutDirty) RecalcLayout();
    const HexLayout& l = m_layout;
    const int cw = std::max(l.charWidth, 1);
    const int lh = std::max(l.lineHeight, 1);
    long x = long(client.x()) - l.dataRect.left + long(l.scrollX) + cw / 2;
    long y = long(client.y()) - l.dataRect.top;
    y = std::clamp(y, 0L, long(lh) * std::max(l.visibleRows, 0));
    x = std::clamp(x, long(l.hexX), std::max(long(l.hexX), long(l.hexX) + l.hexWidth - columnGap(l.charWidth)));
    const long c = (x - l.hexX) / cw; // the character boundary nearest to the point
    const long row = y / lh;
    Hit hit;
    const std::uint64_t offset = (std::uint64_t(l.topRow) + std::uint64_t(row)) * l.rowBytes + std::uint64_t(c / 3);
    hit.high = c % 3 == 0;
    if (offset >= m_image.length()) {
        hit.offset = m_image.length() == 0 ? 0 : m_image.length() - 1;
        hit.high = false;
    } else {
        hit.offset = std::uint32_t(offset);
    }
    return hit;
}

void CHexEditBase::extendSelectionToCaret()
{
    SetSelection(std::min(m_anchor, m_caret), std::max(m_anchor, m_caret), false, false);
}

void CHexEditBase::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    if (m_image.length() == 0) return;
    const QPoint p = e->position().toPoint();
    const Hit hit = HitTest(p);
    SetCaret(hit.offset, hit.high);
    // The platform's drag distance serves as both drag sizes.
    const int cx = QGuiApplication::styleHints()->startDragDistance(), cy = cx;
    m_dragRect = PixelRect{p.x() - cx / 2, p.y() - cy / 2, p.x() + cx / 2 + cx % 2, p.y() + cy / 2 + cy % 2};
    // A Shift+click does not extend a selection.
    SetSelection(kNone, kNone, false, true);
    m_anchor = m_caret;
    emit addressMessage(m_caret);
}

void CHexEditBase::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton) || m_anchor == kNone || m_image.length() == 0) return;
    const QPoint p = e->position().toPoint();
    if (contains(m_dragRect, p)) return;
    m_dragRect = PixelRect{-1, -1, -1, -1}; // the threshold is passed for this press
    const PixelRect& d = m_layout.dataRect;
    if (!contains(d, p) && (m_style & kHesMultiline)) {
        if (p.y() < d.top) {
            StartAutoScroll(p, -1, 7 - std::min((d.top - p.y() + 1) / 5, 6));
        } else if (p.y() >= d.bottom) {
            StartAutoScroll(p, +1, 7 - std::min((p.y() - d.bottom + 1) / 5, 6));
        }
        m_dragPoint = p;
    } else {
        StopAutoScroll();
    }
    const Hit hit = HitTest(p);
    SetCaret(hit.offset, hit.high);
    extendSelectionToCaret();
    invalidate();
}

void CHexEditBase::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(e);
        return;
    }
    // Qt releases its implicit mouse grab by itself. m_anchor stays, so a
    // later Shift+arrow extends from the press position.
    StopAutoScroll();
    invalidate();
}

void CHexEditBase::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    if (m_image.length() == 0) return;
    const Hit hit = HitTest(e->position().toPoint());
    SetCaret(hit.offset, hit.high);
    SetSelection(hit.offset, hit.offset, false, false);
    invalidate();
}

EditorTimers& CHexEditBase::timers()
{
    if (m_timers) return *m_timers;
    if (!m_ownTimers) m_ownTimers = std::make_unique<QtEditorTimers>([this](int id) { OnTimer(id); });
    return *m_ownTimers;
}

void CHexEditBase::StartAutoScroll(QPoint point, int step, int delay)
{
    if (m_image.length() == 0) return;
    m_dragPoint = point;
    m_autoScrollStep = step;
    m_autoScrollDelay = std::uint16_t(delay);
    if (!m_timerOn && (m_style & kHesMultiline)) {
        m_timerOn = true;
        m_autoScrollCount = std::uint16_t(delay);
        timers().setTimer(kAutoScrollTimer, kAutoScrollPeriodMs);
    }
}

void CHexEditBase::StopAutoScroll()
{
    if (!m_timerOn) return;
    m_timerOn = false;
    timers().killTimer(kAutoScrollTimer);
}

void CHexEditBase::OnTimer(int id)
{
    if (id == kCaretBlinkTimer) {
        toggleCaretBlink();
        return;
    }
    if (id != kAutoScrollTimer || m_image.length() == 0 || !m_timerOn) return;
    if (m_autoScrollCount > 0) {
        --m_autoScrollCount;
        return;
    }
    m_autoScrollCount = m_autoScrollDelay;
    ScrollRows(m_autoScrollStep, false);
    const Hit hit = HitTest(m_dragPoint);
    SetCaret(hit.offset, hit.high);
    if (m_anchor != kNone) extendSelectionToCaret();
    invalidate();
}

} // namespace quorvel::hexedit
