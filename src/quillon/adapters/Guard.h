#pragma once
// Every window event runs inside a guard: an exception that escapes it (a text
// that is not a number, an unreadable engine reply) is shown in a message box
// and the program goes on, as nothing may end it.
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QObject>
#include <functional>
#include <utility>

#include "quillon/adapters/Ui.h"

namespace quillon {

// Runs action; shows the message of anything it throws.
void RunGuarded(Ui& ui, QWidget* owner, const std::function<void()>& action);

// A slot for connect(): the action run by RunGuarded, whatever the signal's arguments.
template <typename Action>
auto Guarded(Ui& ui, QWidget* owner, Action action) {
    return [&ui, owner, action = std::move(action)]() { RunGuarded(ui, owner, action); };
}

// Runs action, then after, however the action ended. When the action threw,
// after runs guarded (its own failure shown) and the action's error goes on.
template <typename Action, typename After>
auto ThenAlways(Ui& ui, QWidget* owner, Action action, After after) {
    return [&ui, owner, action = std::move(action), after = std::move(after)]() {
        try {
            action();
        } catch (...) {
            RunGuarded(ui, owner, after);
            throw;
        }
        after();
    };
}

// Connections the windows make for every control; owner is also the context
// object, so the connection ends with the window.
template <typename Action>
QMetaObject::Connection OnClick(QAbstractButton* button, Ui& ui, QWidget* owner, Action action) {
    return QObject::connect(button, &QAbstractButton::clicked, owner, Guarded(ui, owner, std::move(action)));
}

template <typename Action>
QMetaObject::Connection OnTriggered(QAction* item, Ui& ui, QWidget* owner, Action action) {
    return QObject::connect(item, &QAction::triggered, owner, Guarded(ui, owner, std::move(action)));
}

// Edits are checked on every change of their text, also a change made by the
// program (as the checks set texts themselves, a check may run again inside itself).
template <typename Action>
QMetaObject::Connection OnChange(QLineEdit* edit, Ui& ui, QWidget* owner, Action action) {
    return QObject::connect(edit, &QLineEdit::textChanged, owner, Guarded(ui, owner, std::move(action)));
}

} // namespace quillon
