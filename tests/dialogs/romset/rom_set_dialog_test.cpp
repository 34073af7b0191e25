// The ROM set dialog: the lane it gives for what the user picks, the part
// list that follows the number of chips and the lane width, and Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "modal_driver.h"
#include "quorvel/dialogs/rom_set_dialog.h"

using namespace quorvel;
using dialogs::CRomSetDlg;
using dialogs::findControlAs;
using quorvel::test::whenModalOpens;

namespace {

QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

void pick(CRomSetDlg& d, int id, int index) { findControlAs<QComboBox>(&d, id)->setCurrentIndex(index); }

TEST(RomSetDialog, ASingleChipHasNoPartsToChoose) {
    bool partEnabled = true;
    const auto chosen = [&] {
        whenModalOpens<CRomSetDlg>([&](CRomSetDlg& d) {
            partEnabled = findControlAs<QComboBox>(&d, CRomSetDlg::kPart)->isEnabled();
            findControlAs<QPushButton>(&d, 1)->click();
        });
        return dialogs::runRomSetDialog(nullptr, std::nullopt);
    }();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->has_value());
    EXPECT_FALSE(partEnabled);
}

TEST(RomSetDialog, PartsFollowTheChipsAndTheWidth) {
    QStringList twoChips, fourWords;
    whenModalOpens<CRomSetDlg>([&](CRomSetDlg& d) {
        pick(d, CRomSetDlg::kChips, 1);
        twoChips = items(findControlAs<QComboBox>(&d, CRomSetDlg::kPart));
        pick(d, CRomSetDlg::kChips, 2);
        pick(d, CRomSetDlg::kWidth, 1);
        fourWords = items(findControlAs<QComboBox>(&d, CRomSetDlg::kPart));
        pick(d, CRomSetDlg::kPart, 3);
        findControlAs<QPushButton>(&d, 1)->click();
    });
    const auto chosen = dialogs::runRomSetDialog(nullptr, std::nullopt);
    EXPECT_EQ(twoChips, QStringList({"even chip, part 0 of 2", "odd chip, part 1 of 2"}));
    EXPECT_EQ(fourWords.size(), 4);
    EXPECT_EQ(fourWords.value(3), "part 3 of 4 in 16-bit words");
    ASSERT_TRUE(chosen && *chosen);
    EXPECT_EQ((*chosen)->chips, 4u);
    EXPECT_EQ((*chosen)->part, 3u);
    EXPECT_EQ((*chosen)->width, 2u);
}

TEST(RomSetDialog, OpensWithTheLaneInUseAndCancelKeepsIt) {
    QString part;
    whenModalOpens<CRomSetDlg>([&](CRomSetDlg& d) {
        part = findControlAs<QComboBox>(&d, CRomSetDlg::kPart)->currentText();
        pick(d, CRomSetDlg::kChips, 0);
        findControlAs<QPushButton>(&d, 2)->click();
    });
    EXPECT_FALSE(dialogs::runRomSetDialog(nullptr, image::RomLane{2, 1, 1}).has_value());
    EXPECT_EQ(part, "odd chip, part 1 of 2");
}

} // namespace
