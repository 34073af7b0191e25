// Message boxes as QMessageBox: QV_MB_* flags in, QV_ID* answers out
// (module_abi.h), caption "Quorvel".
#pragma once

#include <QMessageBox>
#include <QString>

#include <string_view>

#include "quorvel/platform/message_box.h"

namespace quorvel::gui {

// "\r\n" becomes a line break; control characters in front of the text
// (a module's 0x03) are not shown.
QString messageBoxText(std::string_view text);

// The buttons and icon of a flags value, and the answer a button gives.
QMessageBox::StandardButtons buttonsFor(unsigned flags);
QMessageBox::Icon iconFor(unsigned flags);
int answerOfButton(QMessageBox::StandardButton button);

class QtMessageBoxService final : public platform::MessageBoxService {
public:
    int show(std::string_view text, unsigned flags) override;
};

} // namespace quorvel::gui
