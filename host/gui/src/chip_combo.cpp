// The chip list box (combo box 1003): editable, so that typing filters the
// list (any part of the name, no regard to case) in a pop-up; both lists
// show the maker beside each name. A chip becomes current only when it is
// picked, as from the plain list. And the Device menu's Detect, which picks
// the chip by its identifier.
#include "quorvel/gui/main_frame.h"

#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

#include "quorvel/gui/chip_choice_dialog.h"
#include "quorvel/host/detect.h"
#include "quorvel/host/host.h"
#include "quorvel/host/services.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::gui {

namespace {

constexpr int kNameColumn = 0;
constexpr int kMakerColumn = 1;

QTreeView* nameAndMakerList()
{
    auto* view = new QTreeView;
    view->setHeaderHidden(true);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->header()->setStretchLastSection(true);
    return view;
}

} // namespace

void CMainFrame::setUpChipCombo()
{
    m_chipCombo->setEditable(true);
    m_chipCombo->setInsertPolicy(QComboBox::NoInsert);
    m_chipCombo->setView(nameAndMakerList());
    auto* completer = new QCompleter(m_chipCombo->model(), m_chipCombo);
    completer->setCompletionColumn(kNameColumn);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(20);
    completer->setPopup(nameAndMakerList());
    m_chipCombo->setCompleter(completer); // a pick from the pop-up activates the item
    // Text left that is no pick: the box shows the current chip again.
    // (The box alone is touched: focus leaves it also while the frame goes away.)
    QComboBox* combo = m_chipCombo;
    // Return with one chip left in the pop-up ("1001": M27C1001) picks it.
    connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this, combo, completer] {
        if (combo->findText(combo->currentText(), Qt::MatchFixedString) >= 0) return; // the box took it itself
        completer->setCompletionPrefix(combo->currentText());
        if (completer->completionCount() != 1) return;
        const int index = combo->findText(completer->currentCompletion(), Qt::MatchFixedString);
        if (index < 0) return;
        completer->popup()->hide();
        combo->setCurrentIndex(index);
        OnChipSelected();
    });
    connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [combo] {
        const int current = combo->currentIndex();
        if (current >= 0 && combo->currentText() != combo->itemText(current))
            combo->setEditText(combo->itemText(current));
    });
}

void CMainFrame::addChipItem(const host::ChipEntry& chip, unsigned number)
{
    m_chipCombo->addItem(QString::fromStdString(chip.name), number);
    auto* model = qobject_cast<QStandardItemModel*>(m_chipCombo->model());
    auto* maker = new QStandardItem(QString::fromStdString(chip.mfr));
    maker->setEditable(false);
    model->setItem(m_chipCombo->count() - 1, kMakerColumn, maker);
}

void CMainFrame::fitChipLists()
{
    QAbstractItemView* view = m_chipCombo->view();
    const int name = view->sizeHintForColumn(kNameColumn);
    const int maker = view->sizeHintForColumn(kMakerColumn);
    const int chrome = 2 * view->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                       view->verticalScrollBar()->sizeHint().width() + 2 * view->fontMetrics().averageCharWidth();
    const int width = std::max(m_chipCombo->width(), name + maker + chrome);
    for (QAbstractItemView* list : {view, m_chipCombo->completer()->popup()}) {
        list->setMinimumWidth(width);
        static_cast<QTreeView*>(list)->header()->setDefaultSectionSize(name); // the maker takes the rest
    }
}

void CMainFrame::selectChipNumber(unsigned number)
{
    const int index = m_chipCombo->findData(number);
    if (index < 0 || index == m_chipCombo->currentIndex()) return; // already current: the image stays
    m_chipCombo->setCurrentIndex(index);
    OnChipSelected();
}

void CMainFrame::OnDetect()
{
    const host::Detection found = host::detectChip(m_host);
    const QString id = QString::fromStdString(host::identifierText(found.id));
    const auto chipName = [this](unsigned number) { return QString::fromStdString(m_host.chips().chipAt(number)->name); };
    // Every outcome ends in the status bar, the chip chosen or not.
    const auto tell = [this](const QString& text) { setStatus(text.toStdString()); };
    switch (found.outcome) {
    case host::Detection::Outcome::Refused:
        return;
    case host::Detection::Outcome::Failed:
        host::ShowResult("Detect error: %X", found.result);
        tell(QStringLiteral("Detect failed: error %1").arg(QString::number(found.result, 16).toUpper()));
        return;
    case host::Detection::Outcome::One:
        selectChipNumber(found.matches.front());
        tell(QStringLiteral("Detect: ID %1 is the %2").arg(id, chipName(found.matches.front())));
        return;
    case host::Detection::Outcome::Alike:
        selectChipNumber(found.matches.front());
        tell(QString::fromStdString(host::detectionText(found, m_host.chips(), m_host.boundModule())));
        return;
    case host::Detection::Outcome::None: {
        const std::string text = host::detectionText(found, m_host.chips(), m_host.boundModule());
        platform::messageBox(text, QV_MB_OK | QV_MB_ICONWARNING);
        tell(QStringLiteral("Detect: ") + QString::fromStdString(text) + QStringLiteral("; the chip stays"));
        return;
    }
    case host::Detection::Outcome::Several: {
        QStringList entries;
        for (std::size_t i = 0; i < found.matches.size(); ++i)
            entries << chipName(found.matches[i]) + QStringLiteral(": ") + QString::fromStdString(found.differences[i]);
        const QString question = QStringLiteral("ID %1: %2 chips of %3 have it and program differently. Which one is "
                                                "in the socket?")
                                     .arg(id)
                                     .arg(found.matches.size())
                                     .arg(QString::fromStdString(m_host.boundModule()));
        CChipChoiceDialog dialog(question, entries, this);
        const QString several = QStringLiteral("Detect: ID %1 fits %2 chips").arg(id).arg(found.matches.size());
        if (dialog.exec() != QDialog::Accepted || dialog.chosen() < 0) {
            tell(several + QStringLiteral("; none chosen, the chip stays"));
            return;
        }
        const unsigned chosen = found.matches[std::size_t(dialog.chosen())];
        selectChipNumber(chosen);
        tell(several + QStringLiteral("; the ") + chipName(chosen) + QStringLiteral(" chosen"));
        return;
    }
    }
}

} // namespace quorvel::gui
