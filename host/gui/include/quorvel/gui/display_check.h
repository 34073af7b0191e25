// Whether a windowing display can be reached, asked before Qt is started
// (Qt aborts with a screenful of text when it cannot connect).
#pragma once

#include <string>

namespace quorvel::gui {

// Empty when a display looks reachable; otherwise one line saying why.
std::string missingDisplayReason();

} // namespace quorvel::gui
