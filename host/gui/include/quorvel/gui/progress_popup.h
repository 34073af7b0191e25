// The small topmost window with a progress bar and a Cancel button that a
// device operation shows while it runs. While it is open the main window is
// disabled; each progress step lets the application handle pending input and
// reports whether the user cancelled (Esc, or a button release over Cancel).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

#include "quorvel/host/services.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace quorvel::platform {
class ProfileStore;
}

namespace quorvel::gui {

class CProgressPopup : public QObject, public quorvel::host::ProgressUi {
    Q_OBJECT

public:
    // owner: the main window, disabled while the popup is modal. profile:
    // where the position is kept (section "Settings", keys "X" and "Y").
    CProgressPopup(QWidget* owner, platform::ProfileStore* profile);
    ~CProgressPopup() override;

    // ProgressUi, as the progress service uses it.
    void open(std::uint32_t total) override;  // create, SetRange(0, total, 1), EnterModal
    void close() override;                     // Close
    bool step(std::uint32_t position) override; // SetPosition, PumpPending(Esc cancels), cancelled
    bool isOpen() const override { return m_open; }

    // The operation the window is for ("Checking the chip", "Writing"), its
    // caption from the next window on; empty: "Progress".
    void SetOperation(const QString& operation);

    // The window's own operations.
    void Create(const QString& title, bool smooth);
    void EnterModal();
    void SetRange(int lower, int upper, int step);
    int SetPosition(int pos);
    void PumpPending(bool escCancels);
    void Cancel();
    void Close();

    bool cancelled() const { return m_cancelled; }
    bool modal() const { return m_modal; }
    int percent() const { return m_percent; }
    // The window while it exists (gone after a cancel or a close).
    QWidget* window() const { return m_window.get(); }
    QPushButton* cancelButton() const { return m_button; }
    QProgressBar* bar() const { return m_bar; }
    QLabel* textArea() const { return m_text; }

    static constexpr int kButtonId = 10, kTextId = 11, kBarId = 12;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut(int lines, int width);
    void restorePosition();
    void destroyWindow();
    QString caption() const;

    QPointer<QWidget> m_owner;
    platform::ProfileStore* m_profile;
    std::unique_ptr<QWidget> m_window;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_button = nullptr;

    bool m_open = false;
    bool m_cancelled = false;
    bool m_modal = false;
    bool m_persist = true;
    bool m_pumping = false;
    bool m_escCancels = false;
    int m_position = 0;
    int m_percent = 0;
    int m_step = 1;
    int m_upper = 100, m_lower = 0;
    int m_lines = 4;
    QString m_title = QStringLiteral("Progress");
    QString m_buttonText = QStringLiteral(" Cancel ");
};

} // namespace quorvel::gui
