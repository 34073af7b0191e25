// Copy and Paste with the two clipboard formats, and the context menu that
// offers them.
#include "quorvel/hexedit/hex_edit_base.h"
#include "quorvel/hexedit/clipboard_format.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <new>

namespace quorvel::hexedit {

bool CHexEditBase::clipboardOffersBinary() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(QLatin1String(kBinaryDataFormat));
}

void CHexEditBase::Copy()
{
    if (!HasSelection()) return;
    const std::uint32_t n = m_selEnd - m_selStart + 1;
    const std::uint8_t* first = m_image.data() + m_selStart;
    const std::uint32_t rowBytes = std::max<std::uint32_t>(m_layout.rowBytes, 1);
    // Both formats go on the clipboard together, or neither.
    std::unique_ptr<QMimeData> mime;
    try {
        const std::vector<std::uint8_t> block = encodeBinaryBlock(first, n);
        const std::string text = formatCopyText(first, n, m_selStart % rowBytes, rowBytes);
        mime = std::make_unique<QMimeData>();
        mime->setData(QLatin1String(kBinaryDataFormat),
                      QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
        mime->setText(QString::fromLatin1(text.data(), qsizetype(text.size())));
    } catch (const std::bad_alloc&) {
        return;
    }
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

void CHexEditBase::Paste()
{
    if (m_readOnly || m_image.length() == 0) return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QLatin1String(kBinaryDataFormat))) return; // text is never pasted
    const QByteArray raw = mime->data(QLatin1String(kBinaryDataFormat));
    const auto block =
        decodeBinaryBlock(reinterpret_cast<const std::uint8_t*>(raw.constData()), std::size_t(raw.size()));
    if (!block) return;
    const std::uint32_t p = HasSelection() ? m_selStart : m_caret;
    const std::uint32_t n = pasteCount(p, block->count, m_image.length());
    if (n == 0) return;
    m_image.write(p, block->bytes, n);
    SetSelection(p, p + n - 1, true, false);
    SetCaret(p + n - 1, false);
    invalidate();
    NotifyChange();
}

void CHexEditBase::contextMenuEvent(QContextMenuEvent* e)
{
    QPoint client(5, 5); // from the keyboard: caret and selection stay
    if (e->reason() != QContextMenuEvent::Keyboard) {
        client = viewport()->mapFromGlobal(e->globalPos());
        if (m_image.length() > 0) {
            const std::uint32_t byte = HitTest(client).offset;
            if (!HasSelection() || byte < m_selStart || byte > m_selEnd) {
                if (HasSelection()) SetSelection(kNone, kNone, false, true);
                SetCaret(byte, true);
            }
        }
    }
    QMenu menu(this);
    QAction* copy = menu.addAction(m_copyText);
    copy->setData(kCmdCopy);
    copy->setEnabled(HasSelection());
    QAction* paste = menu.addAction(m_pasteText);
    paste->setData(kCmdPaste);
    paste->setEnabled(clipboardOffersBinary() && !m_readOnly);
    PrepareContextMenu(&menu);
    e->accept();
    QAction* chosen = menu.exec(viewport()->mapToGlobal(client));
    if (chosen == copy)
        Copy();
    else if (chosen == paste)
        Paste();
}

} // namespace quorvel::hexedit
