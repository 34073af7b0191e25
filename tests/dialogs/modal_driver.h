// Drives a modal dialog from a test: the action runs once the dialog's own
// event loop is running, and must end it (accept() or reject()).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace quorvel::test {

// Runs action as soon as the next modal dialog is up.
inline void whenModalOpens(std::function<void(QDialog&)> action) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, poll] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            action(*dialog);
            *poll = nullptr;  // break the cycle
        } else {
            QTimer::singleShot(0, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

}  // namespace quorvel::test
