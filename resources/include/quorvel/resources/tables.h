// The main window's resources as plain data: menu, accelerators, string
// table, toolbar and status bar panes.
#pragma once

#include <QKeyCombination>

#include <span>

#include "quorvel/resources/ids.h"

namespace quorvel::resources {

struct MenuEntry {
    enum Kind { Popup, Item, Separator };
    Kind kind;
    const char* text; // "&File"; item texts carry the key after "\t"
    int id;           // 0 for popups and separators
};

struct Accelerator {
    QKeyCombination key;
    int id;
};

struct StringEntry {
    int id;
    const char* text; // status prompt, "\n", tool tip
};

struct ToolButton {
    int id;           // 0: separator
    const char* icon; // resource path
};

struct StatusPane {
    int id;
    const char* initialText; // also sets the pane's width
};

std::span<const MenuEntry> menuTable();
std::span<const Accelerator> acceleratorTable();
std::span<const StringEntry> stringTable();
std::span<const ToolButton> toolbarTable();
std::span<const StatusPane> statusPaneTable();

// Registers the icons (a static library's resources need it once).
void initResources();

// The string table entry for an id, or nullptr.
const char* stringFor(int id);

inline constexpr const char* kAppTitle = "Quorvel";
inline constexpr const char* kCaptionPrefix = "Quorvel 0.38 - ";
inline constexpr const char* kUntitled = "Untitled.bin";
inline constexpr const char* kProgramIcon = ":/quorvel/icons/quorvel32.png";
inline constexpr const char* kProgramIconSmall = ":/quorvel/icons/quorvel16.png";

} // namespace quorvel::resources
