// Command, pane, bar and control ids of the main window. The numbers are the
// program's resource ids; every QAction keeps its id.
#pragma once

#include "quorvel/module_abi.h"

namespace quorvel::resources {

enum CommandId : int {
    kIdFileOpen = 57601,
    kIdFileSaveAsStandard = 57604, // the platform's standard "Save As" command: F2
    kIdFileSaveAs = 32776,
    kIdFileOpenBlock = 32775,
    kIdFileSaveBlock = 32774,
    kIdAppExit = 57665,
    kIdEditUndo = 57643,
    kIdEditRedo = 57644,
    kIdEditCut = 57635,
    kIdEditCopy = 57634,
    kIdEditPaste = 57637,
    kIdEditSelectAll = 57642,
    kIdSettings = 32773,
    kIdViewToolbar = 59392,
    kIdViewStatusBar = 59393,
    kIdViewOverview = 32810, // the overview strip beside the hex view
    // Bytes per row of the hex view: as many as fit, or a fixed count.
    kIdViewRowsFit = 32820,
    kIdViewRows8 = 32821,
    kIdViewRows16 = 32822,
    kIdViewRows32 = 32823,
    kIdBufferFill = 32778,
    kIdBufferXor = 32779,
    kIdBufferSwap = 32780,
    kIdBufferChecksum = 32781,
    kIdBufferCrc32 = 32797,
    kIdBufferMd5 = 32798,
    kIdBufferRomSet = 32811, // the image is one chip of a set of 2 or 4: Open and Save as take its lane
    kIdDeviceRead = 32782,
    kIdDeviceWrite = 32783,
    kIdDeviceCompare = 32784,
    kIdDeviceBlank = 32785,
    kIdDeviceErase = 32786,
    kIdDeviceReadId = 32787,
    kIdDeviceTest = 32788,
    kIdDeviceLock = 32789,
    kIdDeviceUnlock = 32790,
    kIdDeviceDetect = 32799, // Read ID, then the chip of the list with that identifier; not on the toolbar
    kIdDeviceProduction = 32812, // Production run...: chip after chip with serial numbers and a log
    kIdOptionsGeneral = 32791,
    kIdOptionsDevice = 32792,
    kIdOptionsAdvanced = 32793,
    kIdOptionsSave = 32794,
    kIdAppAbout = 57664,
};

// The menu command of each device command, by the code the module gets.
struct DeviceCommandId {
    int code; // QV_CMD_*
    int id;
};
inline constexpr DeviceCommandId kDeviceCommandIds[] = {
    {QV_CMD_READ, kIdDeviceRead},       {QV_CMD_WRITE, kIdDeviceWrite}, {QV_CMD_COMPARE, kIdDeviceCompare},
    {QV_CMD_BLANK, kIdDeviceBlank},     {QV_CMD_ERASE, kIdDeviceErase}, {QV_CMD_READ_ID, kIdDeviceReadId},
    {QV_CMD_TEST, kIdDeviceTest},       {QV_CMD_LOCK, kIdDeviceLock},   {QV_CMD_UNLOCK, kIdDeviceUnlock},
};

// The command id of a device command's code; 0 for any other code.
constexpr int deviceCommandId(int code) {
    for (const DeviceCommandId& c : kDeviceCommandIds)
        if (c.code == code) return c.id;
    return 0;
}

enum PaneId : int {
    kPaneMessage = 0,
    kPaneAddress = 61209,
    kPaneChip = 61204,
    kPaneSize = 61205,
    kPaneVcc = 61207,
    kPaneVpp = 61206,
    kPaneVid = 61208,
};

enum ControlId : int {
    kModuleCombo = 1002,
    kChipCombo = 1003,
    kEditorId = 59648, // 0xE900: the frame's first view pane
    kToolBarId = 59392,
    kStatusBarId = 59393,
    kReBarId = 59396,
    kDialogBarId = 59397,
    kResourceId = 128, // menu, accelerators, toolbar, icon, dialog bar template
};

} // namespace quorvel::resources
