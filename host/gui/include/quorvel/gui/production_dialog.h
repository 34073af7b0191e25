// Device > Production run...: the image, the count, the serial number and
// its format, the log and the erase choice; then chip after chip with a
// Next chip button (or Space), one line per chip and a summary. The loop,
// the serial counter and the log are the host core's; this is the window
// around them.
#pragma once

#include <QDialog>
#include <QEventLoop>

#include <functional>

namespace quorvel::host {
class Host;
class StatusSink;
}  // namespace quorvel::host

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace quorvel::gui {

class ProductionDialog final : public QDialog {
    Q_OBJECT

public:
    // status: where each command's status texts go (the main window).
    ProductionDialog(host::Host& host, host::StatusSink& status, const QString& image, QWidget* parent = nullptr);

    QLineEdit* imageEdit() const { return m_image; }
    QSpinBox* countBox() const { return m_count; }
    QLineEdit* serialEdit() const { return m_serial; }
    QComboBox* formatBox() const { return m_format; }
    QLineEdit* logEdit() const { return m_log; }
    QCheckBox* eraseBox() const { return m_erase; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* closeButton() const { return m_close; }
    QListWidget* results() const { return m_results; }
    QLabel* summary() const { return m_summary; }
    QLabel* prompt() const { return m_prompt; }
    bool running() const { return m_running; }

signals:
    // The socket is powered down and the run waits for Next chip.
    void waitingForChip(unsigned chip);
    void runEnded();

protected:
    void reject() override;  // Close, Escape, the close box

private:
    void start();
    bool nextChip(unsigned chip, bool lastFailed);

    host::Host& m_host;
    host::StatusSink& m_status;
    QLineEdit* m_image;
    QSpinBox* m_count;
    QLineEdit* m_serial;
    QComboBox* m_format;
    QLineEdit* m_log;
    QCheckBox* m_erase;
    QPushButton* m_start;
    QPushButton* m_next;
    QPushButton* m_close;
    QListWidget* m_results;
    QLabel* m_summary;
    QLabel* m_prompt;
    QEventLoop m_wait;
    bool m_running = false;
    bool m_stop = false;
};

}  // namespace quorvel::gui
