// The one way the program shows a message box. The GUI installs a QMessageBox
// service, the command-line program a terminal one, tests a scripted one.
// Flags and answers are the numbers a module's message service passes
// (module_abi.h: QV_MB_*, QV_ID*), so the host and the modules share one set;
// the caption is always "Quorvel".
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

inline constexpr const char* kMessageBoxCaption = "Quorvel";

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows text with the buttons and icon of flags; returns the button
    // number pressed (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
    virtual int show(std::string_view text, unsigned flags) = 0;
};

// Process-wide. With no service installed the text goes to stderr and the
// answer is the box's first button.
int messageBox(std::string_view text, unsigned flags = 0);
void setMessageBoxService(MessageBoxService* service); // nullptr: back to stderr
MessageBoxService* messageBoxService();

// The first button of the button set in the low nibble of flags: 1 for OK and
// OK/Cancel, 3 Abort/Retry/Ignore, 6 Yes/No(/Cancel), 4 Retry/Cancel,
// 2 Cancel/Try Again/Continue.
int firstButton(unsigned flags);

// For tests: records every box and answers from a queue; when the queue is
// empty, with the box's first button (1 OK, or 6 Yes for Yes/No boxes).
class ScriptedMessageBoxes : public MessageBoxService {
public:
    struct Shown {
        std::string text;
        unsigned flags;
    };

    int show(std::string_view text, unsigned flags) override;

    void answer(int button) { m_answers.push_back(button); }
    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<std::string> texts() const;
    std::size_t count() const { return m_shown.size(); }
    void clear() {
        m_shown.clear();
        m_answers.clear();
    }

private:
    std::vector<Shown> m_shown;
    std::deque<int> m_answers;
};

// Installs a service for the lifetime of a scope and puts the previous one back.
class ScopedMessageBoxService {
public:
    explicit ScopedMessageBoxService(MessageBoxService* service)
        : m_previous(messageBoxService()) {
        setMessageBoxService(service);
    }
    ~ScopedMessageBoxService() { setMessageBoxService(m_previous); }
    ScopedMessageBoxService(const ScopedMessageBoxService&) = delete;
    ScopedMessageBoxService& operator=(const ScopedMessageBoxService&) = delete;

private:
    MessageBoxService* m_previous;
};

} // namespace quorvel::platform
