// The editor's timers as the editor sees them: set by id with a period,
// killed by id, every tick delivered to CHexEditBase::OnTimer(id). The
// editor runs on QTimers unless another set is put in place (tests tick
// theirs by hand).
#pragma once

#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace quorvel::hexedit {

class EditorTimers {
public:
    virtual ~EditorTimers() = default;
    virtual void setTimer(int id, int periodMs) = 0;
    virtual void killTimer(int id) = 0;
};

class QtEditorTimers final : public EditorTimers {
public:
    explicit QtEditorTimers(std::function<void(int)> onTick);
    ~QtEditorTimers() override;
    void setTimer(int id, int periodMs) override;
    void killTimer(int id) override;

private:
    std::function<void(int)> m_onTick;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

} // namespace quorvel::hexedit
