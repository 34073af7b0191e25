#include "quorvel/gui/qt_message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

#include "quorvel/module_abi.h"

namespace quorvel::gui {

QString messageBoxText(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) < 0x20 && text[start] != '\r' &&
           text[start] != '\n')
        ++start;
    QString s = QString::fromLocal8Bit(text.data() + start, qsizetype(text.size() - start));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QMessageBox::StandardButtons buttonsFor(unsigned flags)
{
    using B = QMessageBox;
    switch (flags & 0x0F) {
    case QV_MB_OKCANCEL: return B::Ok | B::Cancel;
    case QV_MB_ABORTRETRYIGNORE: return B::Abort | B::Retry | B::Ignore;
    case QV_MB_YESNOCANCEL: return B::Yes | B::No | B::Cancel;
    case QV_MB_YESNO: return B::Yes | B::No;
    case QV_MB_RETRYCANCEL: return B::Retry | B::Cancel;
    case QV_MB_CANCELTRYCONTINUE: return B::Cancel | B::Retry | B::Ignore; // relabelled in show()
    default: return B::Ok;
    }
}

QMessageBox::Icon iconFor(unsigned flags)
{
    switch (flags & 0xF0) {
    case QV_MB_ICONSTOP: return QMessageBox::Critical;
    case QV_MB_ICONQUESTION: return QMessageBox::Question;
    case QV_MB_ICONWARNING: return QMessageBox::Warning;
    case QV_MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int answerOfButton(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return QV_IDOK;
    case QMessageBox::Cancel: return QV_IDCANCEL;
    case QMessageBox::Abort: return QV_IDABORT;
    case QMessageBox::Retry: return QV_IDRETRY;
    case QMessageBox::Ignore: return QV_IDIGNORE;
    case QMessageBox::Yes: return QV_IDYES;
    case QMessageBox::No: return QV_IDNO;
    default: return QV_IDCANCEL; // closed without a button: Escape
    }
}

int QtMessageBoxService::show(std::string_view text, unsigned flags)
{
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(iconFor(flags), QString::fromLatin1(platform::kMessageBoxCaption), messageBoxText(text),
                    buttonsFor(flags), parent);
    box.setTextFormat(Qt::PlainText); // a module's text is shown as it is, never as markup
    // A short text ("3 Errors") makes a box so narrow that the window
    // manager cuts its title down to "..": the box is as wide as the title
    // and the title bar's buttons need.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QFontMetrics fm(box.font());
        const int width = fm.horizontalAdvance(box.windowTitle()) + 16 * fm.averageCharWidth();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    const bool tryContinue = (flags & 0x0F) == QV_MB_CANCELTRYCONTINUE;
    if (tryContinue) {
        box.button(QMessageBox::Retry)->setText(QStringLiteral("&Try Again"));
        box.button(QMessageBox::Ignore)->setText(QStringLiteral("C&ontinue"));
        box.setDefaultButton(QMessageBox::Cancel);
    }
    const int result = box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    const auto button = clicked != QMessageBox::NoButton ? clicked : QMessageBox::StandardButton(result);
    if (tryContinue && button == QMessageBox::Retry) return QV_IDTRYAGAIN;
    if (tryContinue && button == QMessageBox::Ignore) return QV_IDCONTINUE;
    return answerOfButton(button);
}

} // namespace quorvel::gui
