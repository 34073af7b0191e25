// The frame's parts, the module and chip lists and the status panes.
#include "quorvel/gui/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "quorvel/hexedit/hex_edit_base.h"
#include "quorvel/hexedit/overview_strip.h"
#include "quorvel/hexedit/qt_convert.h"
#include "quorvel/image/undo_history.h"
#include "quorvel/host/chip_names.h"
#include "quorvel/host/host.h"
#include "quorvel/options/options_dialogs.h"
#include "quorvel/host/voltage_text.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/platform/text_case.h"
#include "quorvel/resources/tables.h"

namespace quorvel::gui {

using namespace quorvel::resources;

namespace {

// Dialog units of the dialog bar's template into pixels of the font.
QRect dialogUnits(const QFontMetrics& fm, int x, int y, int w, int h)
{
    const int cx = fm.averageCharWidth(), cy = fm.height();
    return QRect(x * cx / 4, y * cy / 8, w * cx / 4, h * cy / 8);
}

} // namespace

CMainFrame::CMainFrame(host::Host& host) : m_host(host)
{
    initResources();
    setObjectName(QStringLiteral("CMainFrame"));
}

CMainFrame::~CMainFrame()
{
    if (m_host.imageOwner() == m_editor) m_host.setImageOwner(nullptr);
    m_host.setProgressUi(nullptr);
}

bool CMainFrame::Create()
{
    QIcon icon(QString::fromLatin1(kProgramIcon));
    icon.addFile(QString::fromLatin1(kProgramIconSmall));
    setWindowIcon(icon);
    resize(734, 550);
    setFileName(QString::fromLatin1(kUntitled));

    createEditor();
    createMenu();
    createToolBars();
    createStatusBar();
    createAccelerators();
    registerHandlers();
    registerDialogHandlers();
    registerEditHandlers();
    if (!m_editor || !m_toolBar || !m_dialogBar || !statusBar()) return false;

    m_progress = std::make_unique<CProgressPopup>(this, &m_host.profile());
    m_host.setImageOwner(m_editor);
    m_host.setProgressUi(m_progress.get());

    FillModuleCombo();
    FillChipCombo();

    m_editor->SetAddressDigits(6, false);
    m_editor->ShowAddress(true, false);
    m_editor->ShowAscii(true, false);
    setRowBytes(m_host.profile().getInt(kRowBytesSection, kRowBytesKey, 0));
    ApplyEditorColours();
    ApplyEditorFont();
    setFocusProxy(m_editor);
    m_editor->setFocus();
    updateCommandStates();
    if (const QScreen* s = screen()) fitIntoArea(s->availableGeometry());
    return true;
}

void CMainFrame::fitIntoArea(const QRect& area)
{
    // The window manager's frame around the window: known once it is shown,
    // guessed before (a title bar and thin borders).
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size()
                                    : QSize(8, fontMetrics().height() * 2 + 8);
    const QSize room = (area.size() - frame).expandedTo(minimumSizeHint());
    resize(size().boundedTo(room));
    QRect placed = frameGeometry();
    if (!area.contains(placed)) {
        placed.moveTopLeft(QPoint(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width())),
                                  std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height()))));
        move(placed.topLeft());
    }
}

void CMainFrame::createEditor()
{
    // The client area: the editor, and the overview strip at its right.
    auto* client = new QWidget(this);
    auto* row = new QHBoxLayout(client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_editor = new hexedit::CHexEditBase(client);
    m_editor->Create(QStringLiteral("name"), hexedit::kHesMultiline, QRect(), client, kEditorId);
    m_overview = new hexedit::COverviewStrip(m_editor, client);
    m_overview->setEmptyValueSource([this] { return std::uint8_t(m_host.cb().emptyval); });
    m_overview->setVisible(m_host.settings().overview != 0);
    row->addWidget(m_editor, 1);
    row->addWidget(m_overview);
    setCentralWidget(client);
    connect(m_editor, &hexedit::CHexEditBase::addressMessage, this, &CMainFrame::OnAddressMessage);
    connect(m_editor, &hexedit::CHexEditBase::editChanged, this, [this] { imageChanged(); });
    m_undo = std::make_unique<image::UndoHistory>(m_editor->image());
}

void CMainFrame::createMenu()
{
    QMenu* menu = nullptr;
    for (const MenuEntry& e : menuTable()) {
        switch (e.kind) {
        case MenuEntry::Popup:
            menu = menuBar()->addMenu(QString::fromLatin1(e.text));
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandStates);
            break;
        case MenuEntry::Separator:
            menu->addSeparator();
            break;
        case MenuEntry::Item: {
            QAction* a = menu->addAction(QString::fromLatin1(e.text));
            a->setData(e.id);
            a->setObjectName(QString::number(e.id));
            if (const char* s = stringFor(e.id)) {
                const QString text = QString::fromLatin1(s);
                a->setStatusTip(text.section(QLatin1Char('\n'), 0, 0));
                a->setToolTip(text.section(QLatin1Char('\n'), 1));
            }
            const int id = e.id;
            connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
            m_actions[id] = a;
            break;
        }
        }
    }
    for (int id : {int(kIdViewToolbar), int(kIdViewStatusBar), int(kIdViewOverview)})
        m_actions[id]->setCheckable(true);
    auto* rows = new QActionGroup(this); // one of the four at a time
    for (int id : {int(kIdViewRowsFit), int(kIdViewRows8), int(kIdViewRows16), int(kIdViewRows32)}) {
        m_actions[id]->setCheckable(true);
        rows->addAction(m_actions[id]);
    }
}

void CMainFrame::createToolBars()
{
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QString::number(kToolBarId));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(false);
    for (const ToolButton& b : toolbarTable()) {
        if (b.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* a = m_actions.at(b.id);
        a->setIcon(QIcon(QString::fromLatin1(b.icon)));
        m_toolBar->addAction(a);
    }

    // The dialog bar: template 128, 184 x 16 dialog units, two drop-down lists.
    m_dialogBar = addToolBar(QStringLiteral("Chip"));
    m_dialogBar->setObjectName(QString::number(kDialogBarId));
    m_dialogBar->setMovable(false);
    auto* bar = new QWidget(m_dialogBar);
    const QFontMetrics fm(bar->font());
    m_moduleCombo = new QComboBox(bar);
    m_moduleCombo->setObjectName(QString::number(kModuleCombo));
    m_chipCombo = new QComboBox(bar);
    m_chipCombo->setObjectName(QString::number(kChipCombo));
    const QRect whole = dialogUnits(fm, 0, 0, 184, 16);
    const QRect module = dialogUnits(fm, 5, 1, 78, 14);
    const QRect chip = dialogUnits(fm, 93, 1, 78, 14);
    const int comboHeight = m_moduleCombo->sizeHint().height();
    m_moduleCombo->setGeometry(module.x(), 1, module.width(), comboHeight);
    m_chipCombo->setGeometry(chip.x(), 1, chip.width(), comboHeight);
    bar->setFixedSize(whole.width(), std::max(whole.height(), comboHeight + 2));
    m_dialogBar->addWidget(bar);
    m_moduleCombo->setMaxVisibleItems(20);
    m_chipCombo->setMaxVisibleItems(20);
    setUpChipCombo();
    connect(m_moduleCombo, &QComboBox::activated, this, [this] { OnModuleSelected(); });
    connect(m_chipCombo, &QComboBox::activated, this, [this] { OnChipSelected(); });
}

void CMainFrame::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(kStatusBarId));
    for (const StatusPane& p : statusPaneTable()) {
        auto* label = new QLabel(QString::fromLatin1(p.initialText), bar);
        label->setObjectName(QStringLiteral("pane%1").arg(p.id));
        if (p.id == kPaneMessage) {
            bar->addWidget(label, 1);
        } else {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAlignment(Qt::AlignCenter);
            label->setFixedWidth(label->fontMetrics().horizontalAdvance(label->text()) + 10);
            bar->addPermanentWidget(label);
        }
        m_panes[p.id] = label;
    }
    m_hashPane = new QLabel(bar);
    m_hashPane->setObjectName(QStringLiteral("hashPane"));
    m_hashPane->setTextInteractionFlags(Qt::TextSelectableByMouse);  // to copy into a search
    bar->addWidget(m_hashPane);
    // The panes keep the width of their first texts; a window narrower than
    // all of them together would draw them over each other, so it may not
    // become that narrow. The bar's own layout changes after this (the size
    // grip comes with the window), hence the watch on its layout requests.
    bar->installEventFilter(this);
    fitStatusBarWidth();
}

void CMainFrame::fitStatusBarWidth()
{
    QStatusBar* bar = statusBar();
    const int needed = bar->layout() ? bar->layout()->minimumSize().width() : 0;
    if (bar->minimumWidth() != needed) bar->setMinimumWidth(needed);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == statusBar() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        fitStatusBarWidth();
    return QMainWindow::eventFilter(watched, event);
}

QString CMainFrame::paneText(int paneId) const
{
    const auto it = m_panes.find(paneId);
    return it == m_panes.end() ? QString() : it->second->text();
}

void CMainFrame::setPane(int paneId, const QString& text)
{
    if (auto it = m_panes.find(paneId); it != m_panes.end()) it->second->setText(text);
}

void CMainFrame::setStatus(std::string_view text)
{
    // A running command's text ("Checking the chip ...") names its progress window.
    constexpr std::string_view running = " ...";
    if (m_progress && text.size() > running.size() && text.substr(text.size() - running.size()) == running) {
        const std::string_view operation = text.substr(0, text.size() - running.size());
        QString caption = QString::fromLocal8Bit(operation.data(), qsizetype(operation.size()));
        // "Writing the M27C256", "Checking the M27C256"
        if (caption.endsWith(QStringLiteral(" the chip"))) caption.chop(9);
        if (m_chipSelected) caption += QStringLiteral(" the ") + paneText(kPaneChip);
        m_progress->SetOperation(caption);
    }
    setPane(kPaneMessage, QString::fromLocal8Bit(text.data(), qsizetype(text.size())));
    statusBar()->clearMessage();
    m_panes[kPaneMessage]->repaint();
}

// The pane keeps the outcome until the next command: a cancel or a failure
// must not look like "Ready".
void CMainFrame::commandEnded(const host::DeviceCommand&, std::string_view outcome)
{
    if (m_progress) m_progress->SetOperation({});
    setStatus(m_commandNote.empty() ? std::string(outcome) : std::string(outcome) + "; " + m_commandNote);
    m_commandNote.clear();
}

void CMainFrame::note(std::string_view text)
{
    m_commandNote = text;
}

void CMainFrame::OnAddressMessage(std::uint32_t offset)
{
    setPane(kPaneAddress, QStringLiteral("%1").arg(offset, 8, 16, QLatin1Char('0')).toUpper());
}

void CMainFrame::setFileName(const QString& name)
{
    m_fileName = name;
    m_title = QString::fromLatin1(kCaptionPrefix) + m_fileName;
    // The part of a ROM set that Open took and Save as writes.
    if (m_romLane) m_title += QStringLiteral(" (") + QString::fromStdString(image::laneName(*m_romLane)) + ')';
    setWindowTitle(m_title);
}

void CMainFrame::FillModuleCombo()
{
    host::HostSettings& s = m_host.settings();
    m_moduleCombo->clear();
    int selected = -1;
    for (const std::string& name : s.modules) {
        if (selected < 0 && platform::equalsNoCase(name, s.lastmodule)) selected = m_moduleCombo->count();
        m_moduleCombo->addItem(QString::fromStdString(name));
    }
    if (selected < 0 && m_moduleCombo->count() > 0) {
        platform::messageBox("Warning: last used module not found");
        selected = 0;
        s.lastmodule = m_moduleCombo->itemText(0).toStdString();
    }
    m_moduleCombo->setCurrentIndex(selected);
}

void CMainFrame::OnModuleSelected()
{
    const QString name = m_moduleCombo->currentText();
    // The module that is bound already: binding it again would throw the
    // user's image away for a blank one. Without a chip there is no image to
    // keep, and binding again reads a chip list that was missing.
    if (m_chipSelected && m_host.moduleBound() && platform::equalsNoCase(name.toStdString(), m_host.boundModule())) {
        m_editor->setFocus();
        return;
    }
    m_chipCombo->clear();
    m_host.settings().lastmodule = name.toStdString();
    m_host.bindModule(name.toStdString());
    FillChipCombo();
    m_editor->setFocus();
    updateCommandStates();
}

void CMainFrame::FillChipCombo()
{
    m_chipCombo->clear();
    if (!m_host.moduleBound()) { // its entry point must not be called: no chip to choose
        ApplyNoChip();
        return;
    }
    const host::ChipList& chips = m_host.chips();
    const std::string& lastchip = m_host.settings().lastchip;
    int remembered = -1;
    for (unsigned n = 1; const host::ChipEntry* chip = chips.chipAt(n); ++n) {
        const QString name = QString::fromStdString(chip->name);
        if (platform::equalsNoCase(chip->name, lastchip)) remembered = m_chipCombo->count(); // a later match wins
        addChipItem(*chip, n);
    }
    fitChipLists();
    if (m_chipCombo->count() == 0) {
        ApplyNoChip();
        return;
    }
    // A name of an earlier list: the row that takes it now, or why none does.
    const host::ChipLookup former = remembered >= 0 ? host::ChipLookup{} : host::lookUpChip(m_host, lastchip);
    for (int i = 0; former.chip && i < m_chipCombo->count(); ++i)
        if (chips.chipAt(m_chipCombo->itemData(i).toUInt()) == former.chip) remembered = i;
    m_chipCombo->setCurrentIndex(remembered >= 0 ? remembered : 0);
    m_currentChip = m_chipCombo->currentData().toUInt();
    mayCarryImage(*chips.chipAt(m_currentChip), false);
    ApplyChip(*chips.chipAt(m_currentChip), true);
    const std::string& told = former.chip ? former.note : former.refusal;
    if (!told.empty() && m_host.findChip(lastchip) == nullptr) setStatus(told);
}

void CMainFrame::OnChipSelected()
{
    const unsigned n = m_chipCombo->currentData().toUInt();
    const host::ChipEntry* chip = m_host.chips().chipAt(n);
    if (!chip) return;
    if (m_chipSelected && n == m_currentChip) { // the chip already current: the image stays
        m_editor->setFocus();
        return;
    }
    if (m_chipSelected && !mayCarryImage(*chip, true)) { // the user keeps the chip and the image
        if (const int index = m_chipCombo->findData(m_currentChip); index >= 0) m_chipCombo->setCurrentIndex(index);
        m_editor->setFocus();
        return;
    }
    m_host.settings().lastchip = chip->name;
    m_currentChip = n;
    ApplyChip(*chip, false);
    m_editor->setFocus();
    updateCommandStates();
}

void CMainFrame::ApplyChip(const host::ChipEntry& chip, bool rebuildModuleDefaults)
{
    // An image from a file, the chip or the user's hands goes over to the new chip.
    std::vector<std::uint8_t> before;
    if (m_chipSelected && keepsImage() && m_editor->GetBuffer())
        before.assign(m_editor->GetBuffer(), m_editor->GetBuffer() + m_editor->length());
    m_host.applyChip(chip, rebuildModuleDefaults); // ControlBlock, blank image, command 1, options
    m_chipSelected = true;
    std::string kept;
    carryImage(before, kept);
    m_undo->clear(); // nothing of another chip's image to go back to
    // The last command's outcome was about the chip before; the row's notes
    // are said once, here.
    std::string notes = kept;
    for (const std::string& line : m_host.takeChipNotes()) notes += (notes.empty() ? "" : " ") + line;
    setStatus(notes.empty() ? std::string(host::kReadyText) : notes);
    if (before.empty()) {
        m_source = ImageSource::Blank;
        m_modified = false;
        setFileName(QString::fromLatin1(kUntitled));
    } else if (before.size() != m_editor->length()) {
        m_modified = true; // the file no longer holds this image
    }
    setPane(kPaneChip, QString::fromStdString(chip.name));
    setPane(kPaneSize, FormatSize(chip.size, chip.width));
    UpdateVoltagePanes();
}

// An empty chip list (no list file, no chip in it, or no module bound):
// no chip is made current. The image is emptied and the ControlBlock's size
// cleared, so nothing of an earlier chip is left to run commands on, and the
// device commands stay greyed until a chip exists.
void CMainFrame::ApplyNoChip()
{
    m_chipSelected = false;
    m_currentChip = 0;
    setStatus(host::kReadyText);
    m_host.cb().size = 0;
    m_editor->SetData(nullptr, 0, true);
    m_undo->clear();
    m_source = ImageSource::Blank;
    m_modified = false;
    setFileName(QString::fromLatin1(kUntitled));
    setPane(kPaneChip, QStringLiteral("Chip: none"));
    setPane(kPaneSize, QStringLiteral("size: 0"));
    // No chip, no voltages: an earlier chip's Vpp must not look current.
    for (const StatusPane& p : statusPaneTable())
        if (p.id == kPaneVcc || p.id == kPaneVpp || p.id == kPaneVid) setPane(p.id, QString::fromLatin1(p.initialText));
}

QString CMainFrame::FormatSize(std::uint32_t size, std::uint8_t width)
{
    const std::uint32_t bytesPerWord = std::max<std::uint32_t>((width + 7u) / 8u, 1u);
    const std::uint32_t words = size / bytesPerWord;
    const std::uint32_t k = words / 1024;
    return k > 0 ? QStringLiteral("size: %1Kx%2").arg(k).arg(width)
                 : QStringLiteral("size: %1 x%2").arg(words).arg(width);
}

QString CMainFrame::FormatVoltage(std::uint16_t tenths)
{
    return QString::fromStdString(host::formatVoltage(tenths));
}

void CMainFrame::UpdateVoltagePanes()
{
    const ControlBlock& cb = m_host.cb();
    setPane(kPaneVcc, QStringLiteral("Vcc:") + FormatVoltage(cb.vcc));
    setPane(kPaneVpp, QStringLiteral("Vpp:") + FormatVoltage(cb.vpp));
    setPane(kPaneVid, QStringLiteral("Vid:") + FormatVoltage(cb.vid));
}

void CMainFrame::ApplyEditorColours()
{
    const host::HostSettings& s = m_host.settings();
    m_editor->SetAddressColors(s.backgroundColour, s.addressColour, false);
    m_editor->SetHexColors(s.backgroundColour, s.hexColour, false);
    m_editor->SetAsciiColors(s.backgroundColour, s.asciiColour, false);
    m_editor->SetBackgroundColor(s.backgroundColour, false);
    m_editor->SetHighlightColors(0xFF00FF, s.backgroundColour, s.highlightColour, true);
}

void CMainFrame::ApplyEditorFont()
{
    m_editor->SetEditorFont(hexedit::fontFromLogFont(m_host.settings().font), true);
}

} // namespace quorvel::gui
