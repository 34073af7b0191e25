#include "quorvel/gui/production_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include "quorvel/image/image_files.h"
#include "quorvel/image/rom_hashes.h"
#include "quorvel/host/board_guard.h"
#include "quorvel/host/chip_list.h"
#include "quorvel/host/host.h"
#include "quorvel/host/image_buffer.h"
#include "quorvel/host/production_chip.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/sim/board.h"

namespace quorvel::gui {

ProductionDialog::ProductionDialog(host::Host& host, host::StatusSink& status, const QString& image, QWidget* parent)
    : QDialog(parent), m_host(host), m_status(status)
{
    setWindowTitle(tr("Production run"));
    m_image = new QLineEdit(image, this);
    m_count = new QSpinBox(this);
    m_count->setRange(0, 1000000);
    m_count->setSpecialValueText(tr("until Close"));
    m_serial = new QLineEdit(this);
    m_serial->setPlaceholderText(tr("ADDR:START[:STEP], empty: none"));
    m_format = new QComboBox(this);
    for (const char* format : {"le16", "be16", "le32", "be32", "bcd4", "bcd8", "ascii:6", "ascii:8"})
        m_format->addItem(QString::fromLatin1(format));
    m_log = new QLineEdit(this);
    m_log->setPlaceholderText(tr("empty: no log"));
    m_erase = new QCheckBox(tr("Erase first where the chip cannot take the image"), this);
    m_erase->setEnabled(host::commandEnabled(host, QV_CMD_ERASE));
    auto* form = new QFormLayout;
    form->addRow(tr("Image file"), m_image);
    form->addRow(tr("Chips"), m_count);
    form->addRow(tr("Serial number"), m_serial);
    form->addRow(tr("Serial format"), m_format);
    form->addRow(tr("Log file"), m_log);
    form->addRow(QString(), m_erase);

    m_prompt = new QLabel(this);
    m_results = new QListWidget(this);
    m_summary = new QLabel(this);
    m_start = new QPushButton(tr("Start"), this);
    m_next = new QPushButton(tr("Next chip"), this);
    m_next->setEnabled(false);
    m_close = new QPushButton(tr("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_prompt);
    layout->addWidget(m_results);
    layout->addWidget(m_summary);
    layout->addLayout(buttons);

    connect(m_start, &QPushButton::clicked, this, &ProductionDialog::start);
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_wait.isRunning()) m_wait.exit(1);
    });
    connect(m_close, &QPushButton::clicked, this, &ProductionDialog::reject);
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    connect(space, &QShortcut::activated, m_next, [this] {
        if (m_next->isEnabled()) m_next->click();
    });
}

void ProductionDialog::reject()
{
    if (!m_running) {
        QDialog::reject();
        return;
    }
    // The run ends after the chip under way and its power-down.
    m_stop = true;
    if (m_wait.isRunning()) m_wait.exit(0);
}

bool ProductionDialog::nextChip(unsigned chip, bool lastFailed)
{
    host::powerDownBoard(m_host);
    if (m_stop) return false;
    m_prompt->setText((lastFailed ? tr("The last chip failed. ") : QString()) +
                      tr("Insert chip %1, then Next chip (Space); Close ends the run.").arg(chip));
    m_next->setEnabled(true);
    m_next->setFocus();
    emit waitingForChip(chip);
    const bool go = m_wait.exec() == 1 && !m_stop;
    m_next->setEnabled(false);
    m_prompt->clear();
    if (go && m_host.settings().port.virtualBoard() && !sim::board().insertNextPart()) return false;
    return go;
}

void ProductionDialog::start()
{
    const ControlBlock& cb = m_host.cb();
    const std::optional<host::SerialFormat> format = host::parseSerialFormat(m_format->currentText().toStdString());
    std::optional<host::SerialNumbering> serial;
    if (!m_serial->text().trimmed().isEmpty()) {
        serial = host::parseSerialNumbering(m_serial->text().trimmed().toStdString());
        if (!serial || !format || !host::serialBytes(*format, serial->start)) {
            platform::messageBox("The serial number is not understood: give ADDR:START[:STEP] (ADDR hex with 0x or "
                                 "decimal) with a start that fits its format.", QV_MB_OK | QV_MB_ICONWARNING);
            return;
        }
        if (m_log->text().trimmed().isEmpty()) {
            platform::messageBox("Serial numbers need a log file: the next number is kept beside it.",
                                 QV_MB_OK | QV_MB_ICONWARNING);
            return;
        }
    }
    const auto bytes = image::readImageFile(m_image->text(), cb.size, std::uint8_t(cb.emptyval));
    if (!bytes) return;  // the reader has said why

    const host::ChipEntry* chip = m_host.currentChip();
    host::ChangeRequest request;
    request.source = m_image->text().toStdString();
    request.eraseFirst = m_erase->isChecked() ? host::EraseFirst::Yes : host::EraseFirst::No;
    const unsigned asked = m_host.settings().conformation;
    if (asked != 0 &&
        platform::messageBox(host::changeQuestion(QV_CMD_WRITE, chip ? chip->name : "chip", request) +
                                 ", chip after chip",
                             QV_MB_OKCANCEL | QV_MB_ICONQUESTION) != QV_IDOK)
        return;

    host::ProductionPlan plan;
    plan.image = *bytes;
    plan.imageFile = request.source;
    plan.module = m_host.boundModule();
    plan.chipName = chip ? chip->name : std::string();
    plan.count = unsigned(m_count->value());
    plan.serial = serial;
    if (format) plan.serialFormat = *format;
    plan.logFile = m_log->text().trimmed().toStdString();
    plan.stateFile = plan.logFile + ".serial";
    plan.crc32 = [](const std::vector<std::uint8_t>& b) { return image::crc32Common(b.data(), b.size()); };
    plan.seconds = [] {
        platform::Clock& clock = platform::clock();
        return clock.frequency() ? double(clock.now()) / double(clock.frequency()) : 0.0;
    };

    // The run writes from its own image: the one in the editor stays as it is.
    host::ImageBuffer runImage;
    platform::ImageOwner* editor = m_host.imageOwner();
    m_host.setImageOwner(&runImage);
    m_host.settings().conformation = 0;
    m_running = true;
    m_stop = false;
    m_start->setEnabled(false);
    m_results->clear();
    m_summary->clear();

    host::ProductionHooks hooks;
    hooks.nextChip = [this](unsigned n, bool lastFailed) { return nextChip(n, lastFailed); };
    hooks.program = [&](const std::vector<std::uint8_t>& patched) {
        return host::writeProductionChip(m_host, runImage, m_status, patched, request.eraseFirst, true);
    };
    hooks.tell = [this](const std::string& line) {
        m_results->addItem(QString::fromStdString(line));
        m_results->scrollToBottom();
    };
    hooks.stopRequested = [this] { return m_stop; };
    const host::ProductionSummary summary = host::runProduction(plan, hooks);
    host::powerDownBoard(m_host);

    m_host.settings().conformation = asked;
    m_host.setImageOwner(editor);
    m_running = false;
    m_start->setEnabled(true);
    m_summary->setText(QString::fromStdString(host::summaryLine(summary)));
    emit runEnded();
}

}  // namespace quorvel::gui
