// Drives a modal dialog from a test: the action runs once a modal dialog of
// type T is the active modal widget (its own event loop is then running), and
// must end it (accept(), reject() or a button click).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

namespace quorvel::test {

template <class T = QDialog>
void whenModalOpens(std::function<void(T&)> action) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, poll] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            action(*dialog);
            *poll = nullptr;  // the running copy ends the cycle
        } else {
            QTimer::singleShot(0, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

inline void whenModalOpens(std::function<void(QDialog&)> action) { whenModalOpens<QDialog>(std::move(action)); }

}  // namespace quorvel::test
