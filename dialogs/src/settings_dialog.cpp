#include "quorvel/dialogs/settings_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <utility>
#include <vector>

#include "fit_to_contents.h"

#include "quorvel/dialogs/ddx.h"
#include "quorvel/host/doctor.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/hexedit/qt_convert.h"

namespace quorvel::dialogs {
namespace {

struct ColourButton {
    int id;
    const char* text;
    int top;
};
constexpr ColourButton kColourButtons[] = {
    {CSettingsDlg::kAddressColour, "Address", 72},   {CSettingsDlg::kHexColour, "Hex", 90},
    {CSettingsDlg::kAsciiColour, "ASCII", 108},      {CSettingsDlg::kBackgroundColour, "Background", 126},
    {CSettingsDlg::kHighlightColour, "Highlite", 144},
};

constexpr const char* kPortChoices[] = {"378", "278", "3BC"};

// The entry that begins with text, without regard to case (the list's select-string search).
int findPrefix(const QStringList& entries, const QString& text) {
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith(text, Qt::CaseInsensitive)) return i;
    return -1;
}

// The font chooser without its style list and effects: the chosen font is
// stored at normal weight without italic, underline or strike-out anyway.
void showFaceAndSizeOnly(QFontDialog& dialog) {
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        if (box->findChild<QCheckBox*>()) box->hide();
    for (QListView* list : dialog.findChildren<QListView*>()) {
        const QAbstractItemModel* model = list->model();
        QStringList names;
        for (int row = 0; model && row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
        if (!names.contains("Normal") && !names.contains("Regular") && !names.contains("Bold")) continue;
        list->hide();
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (names.contains(edit->text())) edit->hide();  // the style's own edit
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().remove('&') == "Font style") {
                label->hide();
                if (label->buddy()) label->buddy()->hide();
            }
    }
}

// The dialog units were made for a small font: at a larger one a control
// that cuts its text ("Check") grows, those right of and below it move on,
// and each group box takes in the controls it framed.
void fitToText(QDialog& dialog) {
    QList<QWidget*> controls;
    std::vector<std::pair<QGroupBox*, QList<QWidget*>>> boxes;
    for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QGroupBox*>(w)) controls << w;
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        QList<QWidget*> inside;
        for (QWidget* w : controls)
            if (box->geometry().contains(w->geometry())) inside << w;
        boxes.emplace_back(box, inside);
    }
    const QSize grown = detail::growToFitContents(controls);
    if (grown.isNull()) return;
    for (auto& [box, inside] : boxes) {
        QRect frame = box->geometry();
        for (QWidget* w : inside) {
            const QRect g = w->geometry();
            frame.setRight(std::max(frame.right(), g.right() + 6));
            frame.setBottom(std::max(frame.bottom(), g.bottom() + 6));
        }
        box->setGeometry(frame);
    }
    dialog.setFixedSize(dialog.size() + grown);
}

}  // namespace

CSettingsDlg::CSettingsDlg(QWidget* parent, host::Host& host)
    : TemplateDialog(parent, QStringLiteral("Settings"), 223, 194),
      m_host(host),
      m_font(host.settings().font),
      m_colours{host.settings().addressColour, host.settings().hexColour, host.settings().asciiColour, host.settings().backgroundColour,
                host.settings().highlightColour},
      m_driverPath(host.settings().driver),
      m_moduleDir(host.settings().moduledir) {
    addGroupBox(QStringLiteral("Driver"), 7, 7, 108, 58);
    addLabel(-1, QStringLiteral("Port"), 13, 24, 34, 11, Qt::AlignHCenter);
    auto* port = place(new QComboBox, kPort, 51, 22, 38, 49);
    port->resize(port->width(), std::min(port->height(), port->sizeHint().height()));
    place(new QLineEdit, kDriverPath, 13, 44, 74, 13);
    addButton(kBrowse, QStringLiteral(">>"), 95, 44, 15, 13);
    addButton(kCheckPort, QStringLiteral("Check"), 92, 22, 20, 13)
        ->setToolTip(QStringLiteral("Check the parallel port, its access, the settings and the board"));

    addGroupBox(QStringLiteral("Modules"), 7, 70, 108, 97);
    place(new QLineEdit, kModuleDir, 14, 81, 96, 13);
    auto* modules = place(new QListWidget, kModuleList, 14, 99, 74, 61);
    modules->setSortingEnabled(true);
    addButton(kModuleAdd, QStringLiteral(">>"), 95, 102, 15, 13);  // no action: the list is display only
    addButton(kModuleRemove, QStringLiteral("<<"), 95, 145, 15, 13);

    addButton(kFont, QStringLiteral("Font"), 143, 33, 62, 14);
    addGroupBox(QStringLiteral("Colors"), 134, 60, 82, 107);
    for (size_t i = 0; i < std::size(kColourButtons); ++i) {
        auto* button = addButton(kColourButtons[i].id, QString::fromLatin1(kColourButtons[i].text), 143,
                                 kColourButtons[i].top, 62, 14);
        connect(button, &QPushButton::clicked, this, [this, i] { chooseColour(int(i)); });
    }
    addButton(1, QStringLiteral("OK"), 43, 173, 50, 14, true);
    addButton(2, QStringLiteral("Cancel"), 131, 173, 50, 14);

    connect(findControlAs<QPushButton>(this, kFont), &QPushButton::clicked, this, &CSettingsDlg::chooseFont);
    connect(findControlAs<QPushButton>(this, kBrowse), &QPushButton::clicked, this, &CSettingsDlg::browseDriver);
    connect(findControlAs<QPushButton>(this, kCheckPort), &QPushButton::clicked, this, &CSettingsDlg::checkPort);
    fitToText(*this);
}

bool CSettingsDlg::doDataExchange(bool save) {
    ddxText(findControlAs<QLineEdit>(this, kDriverPath), m_driverPath, save);
    ddxText(findControlAs<QLineEdit>(this, kModuleDir), m_moduleDir, save);
    return true;
}

void CSettingsDlg::onInitDialog() {
    TemplateDialog::onInitDialog();
    char formatted[16];
    std::snprintf(formatted, sizeof formatted, "%3X", unsigned(m_host.portadr()));
    auto* port = findControlAs<QComboBox>(this, kPort);
    port->clear();
    QStringList ports;
    for (const char* choice : kPortChoices) ports << QString::fromLatin1(choice);
    port->addItems(ports);
    port->setCurrentIndex(findPrefix(ports, QString::fromLatin1(formatted)));

    auto* modules = findControlAs<QListWidget>(this, kModuleList);
    modules->clear();
    for (const std::string& name : m_host.settings().modules) modules->addItem(QString::fromStdString(name));
    QStringList sorted;
    for (int i = 0; i < modules->count(); ++i) sorted << modules->item(i)->text();
    modules->setCurrentRow(findPrefix(sorted, QString::fromStdString(m_host.settings().lastmodule)));
}

void CSettingsDlg::focusOk() { control(1)->setFocus(); }

void CSettingsDlg::checkPort() {
    host::PortChoice choice = host::readPortChoice(m_host.profile());
    const std::uint16_t before = m_host.portadr();
    if (auto* port = findControlAs<QComboBox>(this, kPort); port->currentIndex() >= 0) {
        const std::string text = "0x" + port->currentText().toStdString();
        choice.port = std::uint16_t(std::strtoul(text.c_str(), nullptr, 0));
        choice.configuredPort = choice.port;
    }
    // The board is tested at the port the box shows; OK or Cancel decide what stays.
    m_host.setPortadr(choice.port);
    const std::vector<host::CheckLine> lines = host::runPortChecks(m_host, host::DoctorSystem::ofThisProcess(), choice);
    m_host.setPortadr(before);
    std::string text;
    for (const host::CheckLine& line : lines) text += (text.empty() ? "" : "\r\n") + host::checkLineText(line, "\r\n");
    platform::messageBox(text, QV_MB_OK | (host::checkExitStatus(lines) == 0 ? QV_MB_ICONINFORMATION : QV_MB_ICONWARNING));
    focusOk();
}

void CSettingsDlg::chooseColour(int index) {
    QColorDialog dialog(hexedit::colorFromRef(m_colours[size_t(index)]), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted) m_colours[size_t(index)] = hexedit::refFromColor(dialog.selectedColor());
    focusOk();
}

void CSettingsDlg::chooseFont() {
    QFontDialog dialog(this);
    dialog.setOptions(QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(hexedit::fontFromLogFont(m_font));  // also lists the families anew, by the options
    showFaceAndSizeOnly(dialog);
    if (dialog.exec() == QDialog::Accepted) {
        m_font = hexedit::logFontFromFont(dialog.selectedFont());
        m_font.lfWeight = 400;
        m_font.lfItalic = 0;
        m_font.lfUnderline = 0;
        m_font.lfStrikeOut = 0;
    }
    focusOk();
}

void CSettingsDlg::browseDriver() {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("so"));
    dialog.setNameFilters({QStringLiteral("Driver libraries (*.so)"), QStringLiteral("All Files (*)")});
    dialog.selectFile(QString::fromStdString(m_host.settings().driver));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        m_driverPath = QFileInfo(dialog.selectedFiles().front()).absoluteFilePath().toStdString();
        updateData(false);  // both edits show their variables again
        m_driverPicked = true;
    }
}

void CSettingsDlg::accept() {
    host::HostSettings& s = m_host.settings();
    s.addressColour = m_colours[0];
    s.hexColour = m_colours[1];
    s.asciiColour = m_colours[2];
    s.backgroundColour = m_colours[3];
    s.highlightColour = m_colours[4];
    s.font = m_font;
    s.driver = m_driverPath;  // as held now: the edits are read back only below

    auto* port = findControlAs<QComboBox>(this, kPort);
    std::optional<std::uint16_t> chosenPort;
    if (port->currentIndex() >= 0) {
        const std::string text = "0x" + port->currentText().toStdString();
        chosenPort = std::uint16_t(std::strtoul(text.c_str(), nullptr, 0));
        m_host.setPortadr(*chosenPort);
    }
    // A driver picked in the same visit gets the port chosen with it, not the
    // ini's, or the choice would be lost with the old driver. The bind
    // reports its own failures; the dialog closes all the same.
    if (m_driverPicked) m_host.bindDriver(chosenPort);

    updateData(true);
    s.moduledir = m_moduleDir;
    TemplateDialog::accept();
}

SettingsOutcome runSettingsDialog(QWidget* parent, host::Host& host) {
    CSettingsDlg dialog(parent, host);
    SettingsOutcome outcome;
    outcome.accepted = dialog.exec() == QDialog::Accepted;
    outcome.driverRebound = outcome.accepted && dialog.driverPicked();
    return outcome;
}

}  // namespace quorvel::dialogs
