#include "quorvel/dialogs/buffer_dialog.h"

#include <QLabel>
#include <QLineEdit>

#include "quorvel/dialogs/ddx.h"

namespace quorvel::dialogs {

CBufferDlg::CBufferDlg(QWidget* parent) : TemplateDialog(parent, QStringLiteral("Buffer"), 158, 52) {
    addButton(1, QStringLiteral("OK"), 20, 31, 50, 14, true);
    addButton(2, QStringLiteral("Cancel"), 87, 31, 50, 14);
    place(new QLineEdit, kValueEdit, 56, 7, 46, 13);
    addLabel(kLabel, QStringLiteral("Static"), 44, 19, 68, 10, Qt::AlignHCenter);
    control(kValueEdit)->setFocus();
}

bool CBufferDlg::doDataExchange(bool save) {
    auto* edit = findControlAs<QLineEdit>(this, kValueEdit);
    if (!dialogs::ddxTextNumber(edit, m_value, save)) return false; // 170, AA, 0xAA or AAh
    if (!dialogs::ddvMinMaxUInt(edit, m_value, 0, 255, save)) return false;
    auto* label = findControlAs<QLabel>(this, kLabel);
    if (save) m_label = label->text().toStdString();
    else label->setText(QString::fromStdString(m_label));
    return true;
}

}  // namespace quorvel::dialogs
