#include "quorvel/gui/progress_popup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include "quorvel/platform/profile.h"

namespace quorvel::gui {

namespace {
constexpr int kMargin = 10;
constexpr int kInitialWidth = 390, kInitialHeight = 130;
constexpr int kEdge = 2; // the system's edge width and height
} // namespace

CProgressPopup::CProgressPopup(QWidget* owner, platform::ProfileStore* profile)
    : m_owner(owner), m_profile(profile)
{
}

CProgressPopup::~CProgressPopup()
{
    if (m_open) Close();
}

void CProgressPopup::open(std::uint32_t total)
{
    if (m_open) Close();
    m_open = true;
    m_cancelled = false;
    m_modal = false;
    m_position = 0;
    m_percent = 0;
    Create(m_title, false); // "Progress", or the operation the frame named
    SetRange(0, int(total), 1);
    EnterModal();
}

void CProgressPopup::close()
{
    Close();
}

bool CProgressPopup::step(std::uint32_t position)
{
    SetPosition(int(position));
    PumpPending(true);
    return m_cancelled;
}

void CProgressPopup::SetOperation(const QString& operation)
{
    m_title = operation.isEmpty() ? QStringLiteral("Progress") : operation;
    if (m_window) m_window->setWindowTitle(caption());
}

void CProgressPopup::Create(const QString& title, bool smooth)
{
    m_title = title;
    // No parent: the owner is disabled while the popup is modal, and a child
    // window would be disabled with it. The owner becomes the transient parent.
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                                      Qt::WindowTitleHint);
    m_window->setObjectName(QStringLiteral("CProgressPopup"));
    m_window->setWindowTitle(m_title);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setCursor(Qt::BusyCursor);
    m_window->setFocusPolicy(Qt::StrongFocus);
    m_window->setGeometry(0, 0, kInitialWidth, kInitialHeight);
    m_window->setFont(QApplication::font("QMessageBox"));

    m_text = new QLabel(m_window.get());
    m_text->setObjectName(QString::number(kTextId));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    m_bar = new QProgressBar(m_window.get());
    m_bar->setObjectName(QString::number(kBarId));
    m_bar->setTextVisible(false);
    Q_UNUSED(smooth); // Qt draws one bar style; the host always asks for the plain one
    m_button = new QPushButton(m_buttonText, m_window.get());
    m_button->setObjectName(QString::number(kButtonId));
    m_button->setFocusPolicy(Qt::TabFocus);
    connect(m_button, &QPushButton::clicked, this, [this] { Cancel(); });
    m_window->installEventFilter(this); // the window manager's close button cancels
    for (QWidget* w : {static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_button)})
        w->setGeometry(0, 0, 10, 10);

    layOut(m_lines, kInitialWidth);
    if (m_owner) {
        m_window->winId();
        if (QWindow* own = m_owner->windowHandle()) m_window->windowHandle()->setTransientParent(own);
    }
    restorePosition();
    m_window->show();
    m_window->update();
}

void CProgressPopup::layOut(int lines, int width)
{
    const QFontMetrics fm(m_window->font());
    QString ms = QStringLiteral("M");
    for (int i = 1; i < lines; ++i) ms += QStringLiteral("\nM");
    const int textHeight = fm.boundingRect(QRect(0, 0, 10000, 10000), 0, ms).height();
    const QRect text(kMargin, kMargin, width, textHeight);
    m_text->setGeometry(text);

    const QString buttonText = m_buttonText + QStringLiteral("  ");
    const int bw = fm.horizontalAdvance(buttonText) + 4 * kEdge;
    const int bh = fm.height() + 3 * kEdge;
    const QRect button(text.left() + text.width() - bw, text.bottom() + 1 + kMargin, bw, bh);
    m_button->setGeometry(button);

    m_bar->setGeometry(QRect(QPoint(text.left(), button.top() + kEdge),
                             QPoint(button.left() - kMargin - 1, button.bottom() - kEdge)));
    m_window->setFixedSize(text.width() + 2 * kMargin, button.bottom() + 1 + kMargin);
}

// The position kept is the client area's top-left corner, stored and
// restored alike: the frame's size is known only once the window manager has
// framed the window, so a frame position stored at close and a client
// position restored at creation would move the popup up by its title bar on
// every run.
void CProgressPopup::restorePosition()
{
    QScreen* screen = m_owner ? m_owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    int x = -1, y = -1;
    if (m_persist && m_profile) {
        x = m_profile->getInt("Settings", "X", -1);
        y = m_profile->getInt("Settings", "Y", -1);
    }
    QRect client(QPoint(0, 0), m_window->size());
    const bool onScreen = x >= 0 && x < area.width() && y >= 0 && y < area.height();
    if (m_persist && onScreen) client.moveTopLeft(QPoint(x, y));
    else client.moveCenter((m_owner ? m_owner->frameGeometry() : area).center());
    m_window->setGeometry(client);
}

void CProgressPopup::EnterModal()
{
    if (!m_window) Create(m_title, false);
    if (m_owner) m_owner->setEnabled(false);
    m_window->setEnabled(true);
    m_modal = true;
}

void CProgressPopup::SetRange(int lower, int upper, int step)
{
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    if (m_bar) m_bar->setRange(lower, upper);
}

QString CProgressPopup::caption() const
{
    return QStringLiteral("%1 [%2%]").arg(m_title).arg(m_percent);
}

int CProgressPopup::SetPosition(int pos)
{
    if (!m_window) return m_position;
    if (m_window->isHidden()) m_window->show();
    m_position = pos;
    const int percent =
        m_lower < m_upper ? int(std::int64_t(pos) * 100 / (std::int64_t(m_upper) - m_lower)) : 0;
    if (percent != m_percent) {
        m_percent = percent;
        m_window->setWindowTitle(caption());
    }
    const int previous = m_bar->value();
    m_bar->setValue(pos);
    return previous;
}

void CProgressPopup::PumpPending(bool escCancels)
{
    if (!m_window) return;
    if (m_modal && !m_window->isActiveWindow()) {
        m_window->activateWindow();
        m_window->setFocus(Qt::OtherFocusReason);
    }
    if (m_cancelled) return;
    m_escCancels = escCancels;
    m_pumping = true;
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
    m_pumping = false;
}

bool CProgressPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_window.get()) {
        // Closed from outside (the title bar's close button): a cancel, as
        // Esc is. Left to Qt the window would only hide, and the next step
        // would show it again while the command runs on.
        event->ignore();
        Cancel();
        return true;
    }
    if (event->type() == QEvent::WindowStateChange && watched == m_window.get() && m_window->isMinimized()) {
        // Minimised alone it would leave a disabled main window and no way
        // to cancel: it goes down and comes back with the main window.
        if (m_owner) m_owner->showMinimized();
        if (m_owner) m_owner->installEventFilter(this);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::WindowStateChange && m_owner && watched == m_owner && !m_owner->isMinimized() &&
        m_window && m_window->isMinimized()) {
        m_window->showNormal();
        return QObject::eventFilter(watched, event);
    }
    if (!m_pumping || m_cancelled) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && m_escCancels) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            Cancel();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && m_modal && m_button) {
        // A click that ends over Cancel counts even if the button never gets it.
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect buttonRect(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
        if (mouse->button() == Qt::LeftButton && buttonRect.contains(mouse->globalPosition().toPoint())) {
            Cancel();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CProgressPopup::Cancel()
{
    if (m_cancelled) return;
    m_cancelled = true;
    if (m_window) m_window->hide();
    if (m_modal) destroyWindow(); // its position is not stored after a cancel
    if (m_owner) {
        m_owner->raise();
        m_owner->activateWindow();
    }
}

void CProgressPopup::destroyWindow()
{
    if (!m_window) return;
    // Deferred: the cancel may come from inside one of the window's own events.
    QWidget* window = m_window.release();
    window->hide();
    window->deleteLater();
    m_text = nullptr;
    m_bar = nullptr;
    m_button = nullptr;
}

void CProgressPopup::Close()
{
    if (m_persist && m_window && m_profile) {
        m_profile->beginBatch(); // both keys in one rewrite of the file
        const QPoint client = m_window->geometry().topLeft(); // as restorePosition() takes it
        m_profile->writeInt("Settings", "X", client.x());
        m_profile->writeInt("Settings", "Y", client.y());
        m_profile->commitBatch();
    }
    if (m_modal) {
        m_modal = false;
        if (m_owner) m_owner->setEnabled(true);
    }
    destroyWindow();
    m_open = false;
}

} // namespace quorvel::gui
