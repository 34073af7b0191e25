// The widget that stands for each control kind, and the command each widget
// reports to its dialog. Private to the dynamic dialog builder.
#pragma once

#include <functional>

#include "quorvel/dialogs/dyn_dialog.h"

namespace quorvel::dialogs::detail {

// Null when the control cannot be created (no window class named).
QWidget* createDynControl(const DynDialogItem& item, QWidget* parent);
// Calls report(notifyCode) whenever the user acts on the control.
void connectDynControl(const DynDialogItem& item, const std::function<void(int)>& report);
bool isRadioStyle(std::uint32_t style);
bool isCheckStyle(std::uint32_t style);

}  // namespace quorvel::dialogs::detail
