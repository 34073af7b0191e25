#include "quorvel/hexedit/editor_timers.h"

#include <QTimer>

namespace quorvel::hexedit {

QtEditorTimers::QtEditorTimers(std::function<void(int)> onTick) : m_onTick(std::move(onTick)) {}

QtEditorTimers::~QtEditorTimers() = default;

void QtEditorTimers::setTimer(int id, int periodMs)
{
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { m_onTick(id); });
    }
    timer->start(periodMs);
}

void QtEditorTimers::killTimer(int id)
{
    const auto it = m_timers.find(id);
    if (it != m_timers.end()) it->second->stop();
}

} // namespace quorvel::hexedit
