#include "quorvel/resources/tables.h"

#include <QtCore/qglobal.h>
#include <QDir>

#include <array>

// Icons live in a static library: their registration must be pulled in.
static void initQuorvelResources() { Q_INIT_RESOURCE(quorvel); }

namespace quorvel::resources {

void initResources() { initQuorvelResources(); }

namespace {

using M = MenuEntry;

// Menu 128.
constexpr std::array kMenu{
    M{M::Popup, "&File", 0},
    M{M::Item, "&Open ...\tF3", kIdFileOpen},
    M{M::Item, "&Save as ...\tF2", kIdFileSaveAs},
    M{M::Item, "Open &Block", kIdFileOpenBlock},
    M{M::Item, "Save B&lock", kIdFileSaveBlock},
    M{M::Separator, nullptr, 0},
    M{M::Item, "E&xit\tAlt-X", kIdAppExit},
    M{M::Popup, "&Edit", 0},
    M{M::Item, "&Undo\tCtrl+Z", kIdEditUndo},
    M{M::Item, "&Redo\tCtrl+Y", kIdEditRedo},
    M{M::Separator, nullptr, 0},
    M{M::Item, "Cu&t\tCtrl+X", kIdEditCut},
    M{M::Item, "&Copy\tCtrl+C", kIdEditCopy},
    M{M::Item, "&Paste\tCtrl+V", kIdEditPaste},
    M{M::Separator, nullptr, 0},
    M{M::Item, "Setti&ngs...", kIdSettings},
    M{M::Popup, "&View", 0},
    M{M::Item, "&Toolbar", kIdViewToolbar},
    M{M::Item, "&Status Bar", kIdViewStatusBar},
    M{M::Item, "&Overview Strip", kIdViewOverview},
    M{M::Separator, nullptr, 0},
    M{M::Item, "&Fit Bytes to Width", kIdViewRowsFit},
    M{M::Item, "&8 Bytes per Row", kIdViewRows8},
    M{M::Item, "1&6 Bytes per Row", kIdViewRows16},
    M{M::Item, "&32 Bytes per Row", kIdViewRows32},
    M{M::Popup, "&Buffer", 0},
    M{M::Item, "&Fill buffer", kIdBufferFill},
    M{M::Item, "&Xor buffer", kIdBufferXor},
    M{M::Item, "&Swap bytes", kIdBufferSwap},
    M{M::Separator, nullptr, 0},
    M{M::Item, "C&heck sum", kIdBufferChecksum},
    M{M::Item, "&CRC32", kIdBufferCrc32},
    M{M::Item, "&MD5", kIdBufferMd5},
    M{M::Separator, nullptr, 0},
    M{M::Item, "&ROM set part...", kIdBufferRomSet},
    M{M::Popup, "&Device", 0},
    M{M::Item, "&Read\tF5", kIdDeviceRead},
    M{M::Item, "&Write\tF6", kIdDeviceWrite},
    M{M::Item, "&Compare\tF7", kIdDeviceCompare},
    M{M::Item, "&Blank check\tF8", kIdDeviceBlank},
    M{M::Separator, nullptr, 0},
    M{M::Item, "&Erase", kIdDeviceErase},
    M{M::Item, "Read &ID", kIdDeviceReadId},
    M{M::Item, "De&tect", kIdDeviceDetect},
    M{M::Item, "Te&st", kIdDeviceTest},
    M{M::Item, "&Lock", kIdDeviceLock},
    M{M::Item, "&Unlock", kIdDeviceUnlock},
    M{M::Separator, nullptr, 0},
    M{M::Item, "&Production run...", kIdDeviceProduction},
    M{M::Popup, "&Options", 0},
    M{M::Item, "&General", kIdOptionsGeneral},
    M{M::Item, "&Device\tAlt+F9", kIdOptionsDevice},
    M{M::Item, "&Advanced", kIdOptionsAdvanced},
    M{M::Separator, nullptr, 0},
    M{M::Item, "&Save ...", kIdOptionsSave},
    M{M::Popup, "&Help", 0},
    M{M::Item, "&About Quorvel...", kIdAppAbout},
};

// Accelerator table 128: exactly these keys.
const std::array kAccelerators{
    Accelerator{Qt::CTRL | Qt::Key_C, kIdEditCopy},
    Accelerator{Qt::CTRL | Qt::Key_Insert, kIdEditCopy},
    Accelerator{Qt::CTRL | Qt::Key_V, kIdEditPaste},
    Accelerator{Qt::SHIFT | Qt::Key_Insert, kIdEditPaste},
    Accelerator{Qt::CTRL | Qt::Key_X, kIdEditCut},
    Accelerator{Qt::SHIFT | Qt::Key_Delete, kIdEditCut},
    Accelerator{Qt::CTRL | Qt::Key_Z, kIdEditUndo},
    Accelerator{Qt::ALT | Qt::Key_Backspace, kIdEditUndo},
    Accelerator{Qt::CTRL | Qt::Key_Y, kIdEditRedo},
    Accelerator{Qt::CTRL | Qt::SHIFT | Qt::Key_Z, kIdEditRedo},
    Accelerator{QKeyCombination(Qt::Key_F2), kIdFileSaveAsStandard},
    Accelerator{QKeyCombination(Qt::Key_F3), kIdFileOpen},
    Accelerator{QKeyCombination(Qt::Key_F5), kIdDeviceRead},
    Accelerator{QKeyCombination(Qt::Key_F6), kIdDeviceWrite},
    Accelerator{QKeyCombination(Qt::Key_F7), kIdDeviceCompare},
    Accelerator{QKeyCombination(Qt::Key_F8), kIdDeviceBlank},
    Accelerator{Qt::ALT | Qt::Key_F9, kIdOptionsDevice},
    Accelerator{Qt::ALT | Qt::Key_X, kIdAppExit},
};

// The program's own entries, then the platform's standard texts.
constexpr std::array kStrings{
    StringEntry{128, "Quorvel"},
    StringEntry{57344, "Quorvel"},
    StringEntry{57345, "Ready"},
    StringEntry{kIdSettings, "Change settings\nSettings"},
    StringEntry{kIdFileSaveAs, "Save as...\nSave as..."},
    StringEntry{kIdDeviceRead, "Read\nRead"},
    StringEntry{kIdDeviceWrite, "Write\nWrite"},
    StringEntry{kIdDeviceCompare, "Compare\nCompare"},
    StringEntry{kIdDeviceBlank, "Blank Check\nBlankCheck"},
    StringEntry{kIdDeviceErase, "Erase\nErase"},
    StringEntry{kIdDeviceReadId, "Read ID\nRead ID"},
    StringEntry{kIdDeviceDetect, "Select the chip of the list whose identifier the chip in the socket gives\nDetect"},
    StringEntry{kIdDeviceTest, "Test\nTest"},
    StringEntry{kIdDeviceLock, "Lock\nLock"},
    StringEntry{kIdDeviceUnlock, "Unlock\nUnlock"},
    StringEntry{kIdDeviceProduction, "Write one image to chip after chip, with serial numbers and a log\nProduction run"},
    StringEntry{kIdFileOpen, "Open\nOpen"},
    StringEntry{kIdAppExit, "Quit the application; prompts to save documents\nExit"},
    StringEntry{kIdAppAbout, "Display program information, version number and copyright\nAbout"},
    StringEntry{kIdEditUndo, "Undo the last action\nUndo"},
    StringEntry{kIdEditRedo, "Redo the action undone last\nRedo"},
    StringEntry{kIdEditCut, "Cut the selection and put it on the Clipboard\nCut"},
    StringEntry{kIdEditCopy, "Copy the selection and put it on the Clipboard\nCopy"},
    StringEntry{kIdEditPaste, "Insert Clipboard contents\nPaste"},
    StringEntry{kIdViewToolbar, "Show or hide the toolbar\nToggle ToolBar"},
    StringEntry{kIdViewStatusBar, "Show or hide the status bar\nToggle StatusBar"},
    StringEntry{kIdBufferRomSet, "Make the image one chip of a set of two or four: Open and Save as take its part of the file\nROM set part"},
    StringEntry{kIdViewOverview, "Show or hide the overview strip beside the hex view\nToggle Overview"},
    StringEntry{kIdViewRowsFit, "As many bytes in a row as the window's width takes\nFit to width"},
    StringEntry{kIdViewRows8, "8 bytes in every row\n8 bytes per row"},
    StringEntry{kIdViewRows16, "16 bytes in every row\n16 bytes per row"},
    StringEntry{kIdViewRows32, "32 bytes in every row\n32 bytes per row"},
};

constexpr std::array kToolbar{
    ToolButton{kIdFileOpen, ":/quorvel/icons/open.png"},
    ToolButton{kIdFileSaveAs, ":/quorvel/icons/saveas.png"},
    ToolButton{0, nullptr},
    ToolButton{kIdEditCopy, ":/quorvel/icons/copy.png"},
    ToolButton{kIdEditPaste, ":/quorvel/icons/paste.png"},
    ToolButton{0, nullptr},
    ToolButton{kIdSettings, ":/quorvel/icons/settings.png"},
    ToolButton{kIdAppAbout, ":/quorvel/icons/about.png"},
    ToolButton{0, nullptr},
    ToolButton{kIdDeviceRead, ":/quorvel/icons/read.png"},
    ToolButton{kIdDeviceWrite, ":/quorvel/icons/write.png"},
    ToolButton{kIdDeviceCompare, ":/quorvel/icons/compare.png"},
    ToolButton{kIdDeviceBlank, ":/quorvel/icons/blank.png"},
    ToolButton{0, nullptr},
    ToolButton{kIdDeviceErase, ":/quorvel/icons/erase.png"},
    ToolButton{kIdDeviceReadId, ":/quorvel/icons/readid.png"},
    ToolButton{kIdDeviceTest, ":/quorvel/icons/test.png"},
    ToolButton{kIdDeviceLock, ":/quorvel/icons/lock.png"},
    ToolButton{kIdDeviceUnlock, ":/quorvel/icons/unlock.png"},
};

constexpr std::array kPanes{
    StatusPane{kPaneMessage, "Ready"},
    StatusPane{kPaneAddress, "00000000"},
    StatusPane{kPaneChip, "Chip: wwwwwwww"},
    StatusPane{kPaneSize, "Size: 00000000"},
    StatusPane{kPaneVcc, "Vcc:0000"},
    StatusPane{kPaneVpp, "Vpp:0000"},
    StatusPane{kPaneVid, "Vid:0000"},
};

} // namespace

std::span<const MenuEntry> menuTable() { return kMenu; }
std::span<const Accelerator> acceleratorTable() { return kAccelerators; }
std::span<const StringEntry> stringTable() { return kStrings; }
std::span<const ToolButton> toolbarTable() { return kToolbar; }
std::span<const StatusPane> statusPaneTable() { return kPanes; }

const char* stringFor(int id)
{
    for (const StringEntry& e : kStrings)
        if (e.id == id) return e.text;
    return nullptr;
}

} // namespace quorvel::resources
