// The user's image is never given up without a word: a chip of another size
// takes the bytes along (cut or filled up, and the status says which), and
// unsaved changes are asked about before a Read, Exit or the close box.
#include "quorvel/gui/main_frame.h"

#include <QCloseEvent>
#include <QComboBox>

#include <algorithm>
#include <cstdio>

#include "quorvel/hexedit/hex_edit_base.h"
#include "quorvel/host/chip_list.h"
#include "quorvel/image/undo_history.h"
#include "quorvel/resources/ids.h"
#include "quorvel/host/host.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::gui {

namespace {

std::string hexByte(std::uint8_t value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

} // namespace

bool CMainFrame::mayCarryImage(const host::ChipEntry& next, bool mayStay)
{
    if (!keepsImage() || next.size >= m_editor->length()) return true;
    const std::uint8_t empty = std::uint8_t(m_host.cb().emptyval);
    const std::uint8_t* bytes = m_editor->GetBuffer();
    const std::uint32_t used =
        std::uint32_t(std::count_if(bytes + next.size, bytes + m_editor->length(), [empty](std::uint8_t b) { return b != empty; }));
    if (used == 0) return true; // only empty bytes are cut
    const std::string text = "The " + next.name + " holds " + std::to_string(next.size) + " bytes; the image has " +
                             std::to_string(used) + " bytes that are not " + hexByte(empty) + " after that.\r\n" +
                             (mayStay ? "Cut the image to " + std::to_string(next.size) + " bytes?"
                                      : "Cut the image to " + std::to_string(next.size) +
                                            " bytes? No starts a blank image.");
    const int answer = platform::messageBox(text, (mayStay ? QV_MB_OKCANCEL : QV_MB_YESNO) | QV_MB_ICONQUESTION);
    if (mayStay) return answer == QV_IDOK;
    if (answer != QV_IDYES) {
        m_source = ImageSource::Blank;
        m_modified = false;
    }
    return true;
}

// After the host made a blank image of the new chip's size: the bytes from
// before go back in, as many as fit.
void CMainFrame::carryImage(const std::vector<std::uint8_t>& before, std::string& status)
{
    const std::uint32_t size = m_editor->length();
    if (before.empty() || size == 0) return;
    std::vector<std::uint8_t> bytes(size, std::uint8_t(m_host.cb().emptyval));
    std::copy_n(before.begin(), std::min<std::size_t>(before.size(), size), bytes.begin());
    m_editor->SetData(bytes.data(), size, true);
    if (before.size() > size)
        status = "Image kept, cut to " + std::to_string(size) + " bytes";
    else if (before.size() < size)
        status = "Image kept, filled up to " + std::to_string(size) + " bytes with " +
                 hexByte(std::uint8_t(m_host.cb().emptyval));
    else
        status = "Image kept";
}

bool CMainFrame::mayDropChanges(const char* what)
{
    if (!m_modified || m_ending) return true;
    const std::string text = std::string("The image has changes that are not saved.\r\nSave them before ") + what + "?";
    switch (platform::messageBox(text, QV_MB_YESNOCANCEL | QV_MB_ICONQUESTION)) {
    case QV_IDYES:
        OnFileSaveAs();
        return !m_modified; // a Save as that was cancelled keeps them
    case QV_IDNO:
        return true;
    default:
        return false;
    }
}

void CMainFrame::runAsOneStep(const std::function<void()>& action)
{
    m_undo->beginStep();
    action();
    m_undo->endStep();
}

void CMainFrame::registerEditHandlers()
{
    const auto changed = [this] {
        imageChanged();
        m_editor->requestRepaint();
    };
    setCommandHandler(
        resources::kIdEditUndo, [this, changed] { if (m_undo->undo()) changed(); }, [this] { return m_undo->canUndo(); });
    setCommandHandler(
        resources::kIdEditRedo, [this, changed] { if (m_undo->redo()) changed(); }, [this] { return m_undo->canRedo(); });
    // Cut: the selection goes to the clipboard and its bytes become the empty value.
    setCommandHandler(
        resources::kIdEditCut,
        [this, changed] {
            const std::uint32_t first = m_editor->selectionStart(), last = m_editor->selectionEnd();
            m_editor->Copy();
            const std::vector<std::uint8_t> empty(last - first + 1, std::uint8_t(m_host.cb().emptyval));
            runAsOneStep([&] { m_editor->image().write(first, empty.data(), std::uint32_t(empty.size())); });
            changed();
        },
        [this] { return m_editor->HasSelection() && m_editor->selectionEnd() >= m_editor->selectionStart(); });
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_progress && m_progress->isOpen()) {
        event->ignore(); // a device command is running inside this window
        return;
    }
    if (!m_closeAsked && !mayDropChanges("closing")) {
        event->ignore();
        return;
    }
    m_closeAsked = false;
    event->accept();
}

} // namespace quorvel::gui
