// Keyboard: caret movement, Shift-selection, typing hex digits over the
// image, the + - * keys on the marks, and Ctrl+A/C/V before the window's
// shortcuts.
#include "quorvel/hexedit/hex_edit_base.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

namespace quorvel::hexedit {

namespace {

// Ctrl+A, Ctrl+C and Ctrl+V belong to the editor while it has the focus.
int ctrlCommand(const QKeyEvent& k)
{
    const Qt::KeyboardModifiers m = k.modifiers();
    if (!(m & Qt::ControlModifier) || (m & (Qt::AltModifier | Qt::MetaModifier))) return 0;
    switch (k.key()) {
    case Qt::Key_A: return CHexEditBase::kCmdSelectAll;
    case Qt::Key_C: return CHexEditBase::kCmdCopy;
    case Qt::Key_V: return CHexEditBase::kCmdPaste;
    default: return 0;
    }
}

int hexDigitValue(const QString& text)
{
    if (text.size() != 1) return -1;
    const char16_t c = text.at(0).unicode();
    if (c > 0xFF) return -1;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool CHexEditBase::shiftHeld() const
{
    const Qt::KeyboardModifiers m = m_inKeyEvent ? m_keyModifiers : QGuiApplication::keyboardModifiers();
    return m & Qt::ShiftModifier;
}

bool CHexEditBase::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        if (ctrlCommand(*static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        restartCaretBlink(); // the caret stays in sight while the user types
        if (const int id = ctrlCommand(*k)) {
            OnCommand(id);
            k->accept();
            return true;
        }
        // A Shift-selection starts at the caret; Shift+Tab counts too.
        if ((k->modifiers() & Qt::ShiftModifier) && m_anchor == kNone) m_anchor = m_caret;
    }
    return QAbstractScrollArea::event(e);
}

void CHexEditBase::keyPressEvent(QKeyEvent* e)
{
    m_keyModifiers = e->modifiers();
    m_inKeyEvent = true;
    const int page = std::max(m_layout.visibleRows - 1, 0) * int(m_layout.rowBytes);
    const int row = int(m_layout.rowBytes);
    bool handled = true;
    switch (e->key()) {
    case Qt::Key_PageUp: MoveCaret(-page, m_caretHigh); break;
    case Qt::Key_PageDown: MoveCaret(page, m_caretHigh); break;
    case Qt::Key_End: MoveCaret(0x07FFFFFF, false); break;
    case Qt::Key_Home: MoveCaret(-0x08000000, true); break;
    case Qt::Key_Left: m_caretHigh ? MoveCaret(-1, false) : MoveCaret(0, true); break;
    case Qt::Key_Right: m_caretHigh ? MoveCaret(0, false) : MoveCaret(+1, true); break;
    case Qt::Key_Up: MoveCaret(-row, m_caretHigh); break;
    case Qt::Key_Down: MoveCaret(row, m_caretHigh); break;
    case Qt::Key_Asterisk:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // The keypad's or the main keyboard's: the only way for the user to
        // change marks (with Ctrl or Alt the key is the window's).
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            handled = false;
            break;
        }
        m_image.changeAllMarks(e->key() == Qt::Key_Asterisk ? image::ImageModel::MarkChange::Invert
                               : e->key() == Qt::Key_Plus   ? image::ImageModel::MarkChange::Set
                                                            : image::ImageModel::MarkChange::Clear);
        invalidate();
        break;
    default: handled = false; break;
    }
    if (!handled && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const int digit = hexDigitValue(e->text());
        if (digit >= 0) {
            typeHexDigit(digit);
            handled = true;
        }
    }
    m_inKeyEvent = false;
    if (handled)
        e->accept();
    else
        e->ignore(); // the menu key, Escape and the like go on to the window
}

void CHexEditBase::typeHexDigit(int digit)
{
    if (m_image.length() == 0 || m_readOnly) return;
    const std::uint32_t offset = m_caret;
    const std::uint8_t byte = m_image.byte(offset);
    if (m_caretHigh) {
        m_image.setByte(offset, std::uint8_t((byte & 0x0F) | (digit << 4)));
        MoveCaret(0, false);
    } else {
        m_image.setByte(offset, std::uint8_t((byte & 0xF0) | digit));
        MoveCaret(+1, true);
    }
    invalidate();
    NotifyChange();
}

void CHexEditBase::MoveCaret(int delta, bool high)
{
    if (m_image.length() == 0) return;
    const bool shift = shiftHeld();
    if (!shift) {
        m_anchor = kNone;
        SetSelection(kNone, kNone, false, true);
    }
    std::uint32_t offset = m_caret;
    if (delta > 0) {
        if (std::uint64_t(m_caret) + std::uint64_t(delta) >= m_image.length()) {
            offset = m_image.length() - 1;
            high = false;
        } else {
            offset = m_caret + std::uint32_t(delta);
        }
    } else if (delta < 0) {
        const std::uint64_t back = std::uint64_t(-std::int64_t(delta));
        if (back > m_caret) {
            offset = 0;
            high = true;
        } else {
            offset = m_caret - std::uint32_t(back);
        }
    }
    if (shift && m_anchor != kNone)
        SetSelection(std::min(m_anchor, offset), std::max(m_anchor, offset), false, true);
    MakeVisible(offset, offset, true);
    SetCaret(offset, high);
    emit addressMessage(m_caret);
}

} // namespace quorvel::hexedit
