// Detect's choice when several chips of the list have the identifier read
// and program differently: one list entry per chip with what sets it apart;
// OK takes the chip selected, Cancel none.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

namespace quorvel::gui {

class CChipChoiceDialog : public QDialog {
    Q_OBJECT

public:
    // entries: one text per chip, in list order; the first is selected.
    CChipChoiceDialog(const QString& question, const QStringList& entries, QWidget* parent = nullptr);

    // The row of the entry chosen, -1 when none is selected.
    int chosen() const;
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
};

} // namespace quorvel::gui
