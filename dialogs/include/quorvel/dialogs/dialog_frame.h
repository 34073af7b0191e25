// Dialogs laid out like resource templates: sizes and positions in dialog
// units, turned into pixels from the dialog font (horizontal unit = average
// character width / 4, vertical unit = character height / 8). Every control
// carries its id as its object name, so tests and callers find it by id.
#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <string>

class QLabel;
class QPushButton;

namespace quorvel::dialogs {

// The font a template names. The classic dialog faces ("MS Sans Serif",
// "MS Shell Dlg", "System") mean the platform's default dialog font.
QFont templateFont(const std::string& faceName, int pointSize);

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int x(int units) const;
    int y(int units) const;
    // A rectangle given as left, top, width, height in dialog units.
    QRect rect(int left, int top, int width, int height) const;
    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }

private:
    int m_baseX;  // average character width in pixels
    int m_baseY;  // character height in pixels
};

// The control with this id (object name) inside dialog, or null.
QWidget* findControl(const QWidget* dialog, int id);
template <class W>
W* findControlAs(const QWidget* dialog, int id) {
    return qobject_cast<W*>(findControl(dialog, id));
}

class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    // Client area width x height in dialog units, measured with font.
    TemplateDialog(QWidget* parent, const QString& caption, int width, int height,
                   const QFont& font = templateFont("MS Sans Serif", 8));

    const DialogUnits& units() const { return m_units; }
    QWidget* control(int id) const { return findControl(this, id); }

    // Puts widget at left, top, width, height (dialog units) with id as its name.
    template <class W>
    W* place(W* widget, int id, int left, int top, int width, int height) {
        placeWidget(widget, id, left, top, width, height);
        return widget;
    }
    // Ids 1 and 2 close the dialog with OK (after data exchange) and Cancel.
    QPushButton* addButton(int id, const QString& text, int left, int top, int width, int height,
                           bool isDefault = false);
    QLabel* addLabel(int id, const QString& text, int left, int top, int width, int height,
                     Qt::Alignment alignment = Qt::AlignLeft);
    void addGroupBox(const QString& title, int left, int top, int width, int height);

    // Moves values between the controls and the dialog's variables; false when
    // a value was refused (the user has been told, the control has the focus).
    bool updateData(bool saveAndValidate);

    // OK: reads the controls back; stays open when a value is refused.
    void accept() override;
    // Each time the dialog opens it runs onInitDialog first.
    void setVisible(bool visible) override;

protected:
    // Default: the variables into the controls.
    virtual void onInitDialog();
    virtual bool doDataExchange(bool saveAndValidate);

private:
    void placeWidget(QWidget* widget, int id, int left, int top, int width, int height);
    DialogUnits m_units;
};

}  // namespace quorvel::dialogs
