// Command routing, enabling, keys, and the frame's own handlers: device
// commands, image files, view toggles and Exit.
#include "quorvel/gui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

#include <cctype>
#include <cstdio>
#include <utility>

#include "quorvel/gui/production_dialog.h"
#include "quorvel/image/buffer_ops.h"
#include "quorvel/hexedit/hex_edit_base.h"
#include "quorvel/image/image_files.h"
#include "quorvel/hexedit/overview_strip.h"
#include "quorvel/image/rom_hashes.h"
#include "quorvel/image/undo_history.h"
#include "quorvel/host/board_guard.h"
#include "quorvel/host/host.h"
#include "quorvel/host/read_passes.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/module_abi.h"
#include "quorvel/resources/tables.h"

namespace quorvel::gui {

using namespace quorvel::resources;

void CMainFrame::setCommandHandler(int id, Handler handler, Enabler enabled)
{
    m_commands[id] = Command{std::move(handler), std::move(enabled)};
    updateCommandStates();
}

bool CMainFrame::commandEnabled(int id) const
{
    if (m_editor && m_editor->HandlesCommand(id)) return true;
    const auto it = m_commands.find(id);
    if (it == m_commands.end() || !it->second.run) return false;
    return !it->second.enabled || it->second.enabled();
}

bool CMainFrame::runCommand(int id)
{
    if (!isEnabled() || !commandEnabled(id)) return false;
    if (!(m_editor && m_editor->HandlesCommand(id) && m_editor->OnCommand(id))) {
        const auto it = m_commands.find(id);
        if (it != m_commands.end()) it->second.run();
    }
    updateCommandStates();
    return true;
}

void CMainFrame::updateCommandStates()
{
    for (auto& [id, a] : m_actions) a->setEnabled(commandEnabled(id));
    if (m_toolBar) m_actions[kIdViewToolbar]->setChecked(!m_toolBar->isHidden());
    m_actions[kIdViewStatusBar]->setChecked(!statusBar()->isHidden());
    if (m_overview) m_actions[kIdViewOverview]->setChecked(!m_overview->isHidden());
    const int rowsId = m_rowBytes == 8 ? kIdViewRows8 : m_rowBytes == 16 ? kIdViewRows16 : m_rowBytes == 32 ? kIdViewRows32 : kIdViewRowsFit;
    m_actions[rowsId]->setChecked(true);
}

QAction* CMainFrame::action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::createAccelerators()
{
    for (const Accelerator& a : acceleratorTable()) {
        auto* shortcut = new QShortcut(QKeySequence(a.key), this);
        shortcut->setObjectName(QStringLiteral("accel%1").arg(a.id));
        const int id = a.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { runCommand(id); });
    }
}

void CMainFrame::registerHandlers()
{
    for (const host::DeviceCommand& c : host::kDeviceCommands) {
        const int code = c.code;
        const std::string name = c.name;
        setCommandHandler(
            deviceCommandId(code),
            [this, code, name] {
                // A Read replaces the image: changes no file holds are asked about first.
                if (code == QV_CMD_READ && !mayDropChanges("reading the chip over them")) return;
                runOnBoard(name, [this, code] {
                    // The question names the file the image came from.
                    host::ChangeRequest change;
                    if (m_fileName != QString::fromLatin1(kUntitled)) change.source = m_fileName.toStdString();
                    int result = 0;
                    bool passesAgree = true;
                    // A Read (with the passes that check it), and the marks Write and
                    // Compare set, can be undone as one step.
                    runAsOneStep([&] {
                        result = host::runDeviceCommand(m_host, code, *this, host::IdMismatch::Ask, &change);
                        if (result == 0 && code == QV_CMD_READ && m_host.settings().readtwice)
                            passesAgree = readAgainAndCompare();
                    });
                    if (code == QV_CMD_READ && result == 0) {
                        m_source = ImageSource::Device;
                        m_modified = false; // the chip holds it
                    }
                    if (!passesAgree) return;
                    if (result == 0 && (code == QV_CMD_READ || (code == QV_CMD_COMPARE && m_host.cb().value == 0)))
                        showHashes();
                });
            },
            [this, code] { return m_chipSelected && host::commandEnabled(m_host, code); });
    }
    setCommandHandler(
        kIdDeviceDetect, [this] { runOnBoard("Detect", [this] { OnDetect(); }); },
        [this] { return m_chipSelected && host::commandEnabled(m_host, QV_CMD_READ_ID); });
    setCommandHandler(
        kIdDeviceProduction, [this] { runOnBoard("Production run", [this] { OnProductionRun(); }); },
        [this] { return m_chipSelected && host::commandEnabled(m_host, QV_CMD_WRITE); });
    setCommandHandler(kIdFileOpen, [this] { OnFileOpen(); });
    setCommandHandler(kIdFileSaveAs, [this] { OnFileSaveAs(); });
    // F2 is bound to the platform's standard Save As command; the menu shows
    // F2 beside "Save as ...", so that command saves as well.
    setCommandHandler(kIdFileSaveAsStandard, [this] { OnFileSaveAs(); });
    setCommandHandler(kIdAppExit, [this] { OnExit(); });
    // Bar 59392 is the toolbar alone; the bar with the two lists stays.
    setCommandHandler(kIdViewToolbar, [this] { m_toolBar->setVisible(m_toolBar->isHidden()); });
    setCommandHandler(kIdViewStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    for (const auto& [id, count] : {std::pair{kIdViewRowsFit, 0}, std::pair{kIdViewRows8, 8}, std::pair{kIdViewRows16, 16},
                                    std::pair{kIdViewRows32, 32}}) {
        const int n = count;
        setCommandHandler(id, [this, n] {
            setRowBytes(n);
            m_host.profile().writeInt(kRowBytesSection, kRowBytesKey, n);
        });
    }
    setCommandHandler(kIdViewOverview, [this] {
        const bool show = m_overview->isHidden();
        m_overview->setVisible(show);
        m_host.settings().overview = show; // written at Exit with the other settings
    });
}

void CMainFrame::setRowBytes(int count)
{
    m_rowBytes = count == 8 || count == 16 || count == 32 ? count : 0; // anything else in the file: fit
    m_editor->SetBytesPerRow(m_rowBytes ? std::uint32_t(m_rowBytes) : 16, m_rowBytes == 0, true);
    if (m_actions.count(kIdViewRowsFit)) updateCommandStates();
}

FileChooser& CMainFrame::fileChooser()
{
    if (m_fileChooser) return *m_fileChooser;
    if (!m_defaultChooser) m_defaultChooser = makeDialogFileChooser();
    return *m_defaultChooser;
}

void CMainFrame::OnFileOpen()
{
    fileChooser().setAddressing(m_addressing);
    const ChosenFile file = fileChooser().openPath(this);
    if (file.path.isEmpty()) return;
    if (file.addressing) m_addressing = *file.addressing;
    const std::uint32_t size = m_host.cb().size;
    // An offset the user takes for this file stays, so that Save as writes the same addresses.
    const auto bytes = image::readImageFile(file.path, size, std::uint8_t(m_host.cb().emptyval), file.format,
                                              m_romLane, &m_addressing);
    if (!bytes) return;
    m_editor->SetData(bytes->data(), size, true);
    m_undo->clear(); // Undo goes back as far as the file
    m_source = ImageSource::File;
    m_modified = false;
    setFileName(QFileInfo(file.path).absoluteFilePath());
    showHashes();
}

bool CMainFrame::readAgainAndCompare()
{
    const std::uint32_t size = m_host.cb().size;
    std::vector<std::vector<std::uint8_t>> passes(1, std::vector<std::uint8_t>(size));
    m_editor->GetData(passes[0].data(), size);
    if (host::runDeviceCommand(m_host, QV_CMD_READ, *this) != 0) return false;
    passes.emplace_back(size);
    m_editor->GetData(passes[1].data(), size);
    const std::vector<host::UnstableByte> unstable = host::unstableBytes(passes);
    if (unstable.empty()) return true;
    m_hashPane->clear();
    const std::string count = std::to_string(unstable.size()) + (unstable.size() == 1 ? " byte" : " bytes");
    setStatus("Read failed: " + count + " read differently in two passes");
    platform::messageBox("The chip read differently in two passes (" + count +
                             "): a dirty socket or a failing chip. Do not trust this dump.\r\n" +
                             host::unstableReport(unstable, 10),
                         QV_MB_OK | QV_MB_ICONWARNING);
    return false;
}

QString CMainFrame::hashText() const { return m_hashPane ? m_hashPane->text() : QString(); }

void CMainFrame::showHashes()
{
    const std::uint32_t size = m_host.cb().size;
    std::vector<std::uint8_t> bytes(size);
    m_editor->GetData(bytes.data(), size);
    const image::RomHashes hashes = image::romHashes(bytes);
    m_hashPane->setText(QString::fromStdString("CRC-32 " + image::crc32Text(hashes.crc32) + "  SHA-1 " + hashes.sha1));
}

void CMainFrame::OnProductionRun()
{
    const QString image = m_fileName == QString::fromLatin1(kUntitled) ? QString() : m_fileName;
    ProductionDialog dialog(m_host, *this, image, this);
    dialog.exec();
}

void CMainFrame::OnFileSaveAs()
{
    fileChooser().setAddressing(m_addressing);
    const ChosenFile file = fileChooser().savePath(this, m_fileName);
    if (file.path.isEmpty()) return;
    if (file.addressing) m_addressing.offset = file.addressing->offset;
    const std::uint32_t size = m_host.cb().size;
    std::vector<std::uint8_t> scratch(size);
    m_editor->GetData(scratch.data(), size);
    if (!image::writeImageFile(file.path, scratch.data(), size, file.format, m_romLane,
                                 std::uint8_t(m_host.cb().emptyval), m_addressing.offset))
        return;
    m_source = ImageSource::File;
    m_modified = false;
    setFileName(QFileInfo(file.path).absoluteFilePath());
}

void CMainFrame::OnExit()
{
    // Exit writes every setting; when that fails the user tries again, stays
    // (nothing of the session is lost) or leaves without saving. The close
    // box writes nothing.
    if (!mayDropChanges("leaving")) return;
    if (m_host.saveSettingsForExit() == host::Host::ExitSave::Stay) return;
    m_closeAsked = true;
    close();
}

void CMainFrame::runOnBoard(const std::string& name, const std::function<void()>& command)
{
    if (m_ending) return;
    host::BoardClaim claim;
    if (claim.claim(m_host, "quorvel " + name) == host::BoardClaim::Outcome::Busy) {
        std::string text = host::boardBusyText(claim.holder());
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        platform::messageBox(text + ".\r\nTry again when it has finished.", QV_MB_OK | QV_MB_ICONWARNING);
        return;
    }
    m_commandRunning = true;
    command();
    m_commandRunning = false;
    if (m_ending) finishEnd();
}

namespace {

// While the program ends nothing waits for an answer: each box is answered
// as Escape answers it (Cancel, No; OK where that is all), its text on stderr.
class EndingBoxes final : public platform::MessageBoxService {
public:
    int show(std::string_view text, unsigned flags) override
    {
        std::fprintf(stderr, "quorvel: %.*s\n", int(text.size()), text.data());
        switch (flags & 0x0F) {
        case QV_MB_OK: return QV_IDOK;
        case QV_MB_YESNO: return QV_IDNO;
        case QV_MB_ABORTRETRYIGNORE: return QV_IDABORT;
        default: return QV_IDCANCEL;
        }
    }
};

} // namespace

void CMainFrame::endSession(int exitCode)
{
    if (m_ending) return;
    m_ending = true;
    m_exitCode = exitCode;
    // For the rest of the process: it outlives the frame.
    static EndingBoxes endingBoxes;
    platform::setMessageBoxService(&endingBoxes);
    if (!m_commandRunning) {
        finishEnd();
        return;
    }
    // The module powers the board down at its next step; runOnBoard ends
    // the program when the command has returned.
    if (m_progress && m_progress->isOpen()) m_progress->Cancel();
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog && !(m_progress && dialog == m_progress->window())) dialog->reject();
}

void CMainFrame::finishEnd()
{
    powerDownBoard();
    QCoreApplication::exit(m_exitCode);
}

void CMainFrame::powerDownBoard() { host::powerDownBoard(m_host); }

} // namespace quorvel::gui
