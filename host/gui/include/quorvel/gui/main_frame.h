// The program's only top-level window: the hex editor over the chip image,
// the toolbar and the bar with the module and chip lists above it, the
// status bar with its seven panes below. Host logic stays in host::Host; the
// frame turns menu commands, keys and list choices into calls on it.
// The window's own steps (Create, the On... handlers, Fill..., Apply...,
// Update..., Format...) are capitalised; the command, pane and accessor
// plumbing and Qt's overrides keep Qt's style.
#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "quorvel/gui/image_file_chooser.h"
#include "quorvel/gui/progress_popup.h"
#include "quorvel/image/rom_set.h"
#include "quorvel/host/device_commands.h"

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace quorvel::host {
class Host;
struct ChipEntry;
} // namespace quorvel::host

namespace quorvel::hexedit {
class CHexEditBase;
class COverviewStrip;
} // namespace quorvel::hexedit

namespace quorvel::image {
class UndoHistory;
} // namespace quorvel::image

namespace quorvel::gui {

class CMainFrame : public QMainWindow, public host::StatusSink {
    Q_OBJECT

public:
    explicit CMainFrame(host::Host& host);
    ~CMainFrame() override;

    // Builds menu, bars, panes and editor, fills the lists and selects the
    // start-up chip. False when a part could not be created.
    bool Create();

    // Commands. Every command goes to the editor first, then to the frame's
    // own handler; one without a handler is greyed and its key does nothing.
    using Handler = std::function<void()>;
    using Enabler = std::function<bool()>;
    void setCommandHandler(int id, Handler handler, Enabler enabled = {});
    bool commandEnabled(int id) const;
    bool runCommand(int id); // false when the command is disabled
    void updateCommandStates();
    QAction* action(int id) const;

    // The window made to fit an area of the screen (the available one at the start).
    void fitIntoArea(const QRect& area);

    // The module and chip choice.
    void OnModuleSelected();
    void OnChipSelected();
    void FillChipCombo();
    // Device menu "Detect": Read ID with the bound module, then the chip of
    // its list with that identifier is selected; none or several are told.
    void OnDetect();
    void UpdateVoltagePanes();
    void ApplyEditorColours();
    void ApplyEditorFont();

    // Image files.
    void OnFileOpen();
    void OnFileSaveAs();
    void setFileChooser(FileChooser* chooser) { m_fileChooser = chooser; }

    // host::StatusSink: the message pane; after a command, how it ended.
    void setStatus(std::string_view text) override;
    void commandEnded(const host::DeviceCommand& command, std::string_view outcome) override;
    // A line of the host about the command under way: shown after its outcome.
    void note(std::string_view text) override;
    // The outcome of a write that succeeds counts the held bytes already.
    void held(std::string_view) override {}

    hexedit::CHexEditBase* editor() const { return m_editor; }
    hexedit::COverviewStrip* overview() const { return m_overview; }
    QComboBox* moduleCombo() const { return m_moduleCombo; }
    QComboBox* chipCombo() const { return m_chipCombo; }
    QString paneText(int paneId) const;
    // The CRC-32 and SHA-1 of the image after Read, a Compare that found it
    // the same, and Open, as ROM lists give them.
    QString hashText() const;
    void showHashes();
    const QString& fileName() const { return m_fileName; }
    const QString& title() const { return m_title; }
    const std::optional<image::RomLane>& romLane() const { return m_romLane; }
    const image::ReadOptions& addressing() const { return m_addressing; }
    CProgressPopup& progress() { return *m_progress; }
    host::Host& host() { return m_host; }
    bool chipSelected() const { return m_chipSelected; }
    // Bytes typed, pasted, filled or read that no file holds yet.
    bool imageModified() const { return m_modified; }
    image::UndoHistory& undoHistory() { return *m_undo; }

    // The program is ended from outside (a signal, the desktop's logout): a
    // running device command is cancelled (a question on the screen is
    // answered as Escape answers it, later ones too), the board powered down
    // once the command has returned, then the event loop ends with exitCode.
    // A second call changes nothing: the power-down is never skipped.
    void endSession(int exitCode);
    bool ending() const { return m_ending; }
    // The driver's reset word: every supply off.
    void powerDownBoard();

    // View > bytes per row: 0 fits the width, else 8, 16 or 32; kept in the settings file.
    void setRowBytes(int count);
    int rowBytes() const { return m_rowBytes; }
    static constexpr const char* kRowBytesSection = "Settings";
    static constexpr const char* kRowBytesKey = "RowBytes";

    static QString FormatVoltage(std::uint16_t tenths);
    static QString FormatSize(std::uint32_t size, std::uint8_t width);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createEditor();
    void createMenu();
    void createToolBars();
    void createStatusBar();
    void fitStatusBarWidth(); // the window no narrower than the panes need
    void createAccelerators();
    void registerHandlers();
    void registerDialogHandlers(); // Settings, Buffer, Options, About
    void FillModuleCombo();
    void setUpChipCombo();          // editable: typing filters the list; the maker beside each name
    void addChipItem(const host::ChipEntry& chip, unsigned number);
    void fitChipLists();            // the drop-down lists wide enough for name and maker
    void selectChipNumber(unsigned number);
    void ApplyChip(const host::ChipEntry& chip, bool rebuildModuleDefaults);
    bool keepsImage() const { return m_source != ImageSource::Blank || m_modified; }
    void ApplyNoChip();
    void setFileName(const QString& name);
    FileChooser& fileChooser(); // the one set, else the platform's dialogs
    void setPane(int paneId, const QString& text);
    void OnAddressMessage(std::uint32_t offset);
    void OnProductionRun();
    // Options "Read twice and compare": after a Read, the second one; false
    // (told) when a byte differs.
    bool readAgainAndCompare();
    void OnExit();

    // The image across a change of chip, and the question before unsaved
    // changes are given up (frame_image.cpp).
    enum class ImageSource { Blank, File, Device };
    // What a chip of newSize does to the image: keep it whole, fill it up,
    // or cut it (asked first when bytes that are not the empty value go).
    // False when the user keeps the chip as it is.
    bool mayCarryImage(const host::ChipEntry& next, bool mayStay);
    void carryImage(const std::vector<std::uint8_t>& before, std::string& status);
    // Save (Yes), Discard (No) or Cancel; true when the changes may go.
    bool mayDropChanges(const char* what);
    void imageChanged() { m_modified = true; }
    // Edit > Undo, Redo and Cut over the undo history; each buffer operation
    // and device command is one step of it.
    void registerEditHandlers();
    void runAsOneStep(const std::function<void()>& action);
    // A device command (or Detect) with the board's lock held: one process
    // per board; a busy board is told and nothing is done.
    void runOnBoard(const std::string& name, const std::function<void()>& command);
    void finishEnd();

    host::Host& m_host;
    QString m_title;
    QString m_fileName;
    // Buffer > ROM set part: the image is this lane of the files Open and Save as name.
    std::optional<image::RomLane> m_romLane;
    // The image options of Open and Save as (address offset, overlap rule),
    // kept until the program closes.
    image::ReadOptions m_addressing;
    hexedit::CHexEditBase* m_editor = nullptr;
    hexedit::COverviewStrip* m_overview = nullptr; // beside the editor
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_dialogBar = nullptr;
    QComboBox* m_moduleCombo = nullptr;
    QComboBox* m_chipCombo = nullptr;
    std::map<int, QLabel*> m_panes;
    QLabel* m_hashPane = nullptr;
    std::map<int, QAction*> m_actions;
    struct Command {
        Handler run;
        Enabler enabled;
    };
    std::map<int, Command> m_commands;
    std::unique_ptr<CProgressPopup> m_progress;
    std::unique_ptr<image::UndoHistory> m_undo; // over the editor's image; goes before the editor
    std::unique_ptr<FileChooser> m_defaultChooser;
    FileChooser* m_fileChooser = nullptr;
    bool m_chipSelected = false;
    std::string m_commandNote; // note() of the command under way
    unsigned m_currentChip = 0; // its number in the chip list, from 1; 0 none
    bool m_commandRunning = false;
    ImageSource m_source = ImageSource::Blank;
    bool m_modified = false;
    int m_rowBytes = 0;
    bool m_closeAsked = false; // Exit asked already; the close it makes does not ask again
    bool m_ending = false;
    int m_exitCode = 0;
};

} // namespace quorvel::gui
