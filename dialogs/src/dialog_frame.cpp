#include "quorvel/dialogs/dialog_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace quorvel::dialogs {

QFont templateFont(const std::string& faceName, int pointSize) {
    if (faceName.empty() || faceName == "MS Sans Serif" || faceName == "MS Shell Dlg" || faceName == "System")
        return QApplication::font();
    QFont font(QString::fromStdString(faceName));
    if (pointSize > 0) font.setPointSize(pointSize);
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded, as the dialog manager measures it.
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = std::max(1, (letters / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());
}

int DialogUnits::x(int units) const { return (units * m_baseX + 2) / 4; }
int DialogUnits::y(int units) const { return (units * m_baseY + 4) / 8; }

QRect DialogUnits::rect(int left, int top, int width, int height) const {
    const int l = x(left), t = y(top);
    return QRect(l, t, x(left + width) - l, y(top + height) - t);
}

QWidget* findControl(const QWidget* dialog, int id) {
    return dialog->findChild<QWidget*>(QString::number(id));
}

TemplateDialog::TemplateDialog(QWidget* parent, const QString& caption, int width, int height, const QFont& font)
    : QDialog(parent), m_units(font) {
    setFont(font);
    setWindowTitle(caption);
    setFixedSize(m_units.x(width), m_units.y(height));
}

void TemplateDialog::placeWidget(QWidget* widget, int id, int left, int top, int width, int height) {
    widget->setParent(this);
    widget->setObjectName(QString::number(id));
    QRect r = m_units.rect(left, top, width, height);
    // Qt's check box and radio indicators are wider than the classic ones: let
    // the text have the room it needs rather than cut it.
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
        r.setWidth(std::max(r.width(), widget->sizeHint().width()));
    widget->setGeometry(r);
    widget->show();
}

QPushButton* TemplateDialog::addButton(int id, const QString& text, int left, int top, int width, int height,
                                       bool isDefault) {
    auto* button = place(new QPushButton(text), id, left, top, width, height);
    button->setDefault(isDefault);
    button->setAutoDefault(false);
    if (id == 1) connect(button, &QPushButton::clicked, this, &QDialog::accept);
    if (id == 2) connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

QLabel* TemplateDialog::addLabel(int id, const QString& text, int left, int top, int width, int height,
                                 Qt::Alignment alignment) {
    auto* label = place(new QLabel(text), id, left, top, width, height);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

void TemplateDialog::addGroupBox(const QString& title, int left, int top, int width, int height) {
    auto* box = place(new QGroupBox(title), -1, left, top, width, height);
    box->lower();  // behind the controls it frames
}

bool TemplateDialog::updateData(bool saveAndValidate) { return doDataExchange(saveAndValidate); }

bool TemplateDialog::doDataExchange(bool) { return true; }

void TemplateDialog::setVisible(bool visible) {
    if (visible && !isVisible()) onInitDialog();
    QDialog::setVisible(visible);
}

void TemplateDialog::onInitDialog() { updateData(false); }

void TemplateDialog::accept() {
    if (!updateData(true)) return;
    QDialog::accept();
}

}  // namespace quorvel::dialogs
