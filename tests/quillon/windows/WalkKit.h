#pragma once
// Shared by the seeded walks over the network windows: what each offered
// control needs in the engine, what each success a window tells needs, and
// the user's ways to act (a disabled control does nothing, as for a user).
#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "support/FakeUi.h"
#include "windows/WindowTestKit.h"

namespace quillon::test {

// A control offered only when met() holds.
struct Need {
    QString name;
    std::function<bool()> offered;
    std::function<bool()> met;
};

inline Need NeedOf(QWidget* control, std::function<bool()> met) {
    return {control->objectName(), [control] { return control->isEnabled(); }, std::move(met)};
}

inline Need NeedOf(QAction* item, std::function<bool()> met) {
    return {item->objectName(), [item] { return item->isEnabled(); }, std::move(met)};
}

// Every control offered has what it needs, and every menu item is offered
// exactly when its button is; the first that does not, named.
inline QString Unmet(const std::vector<Need>& needs, const std::vector<std::pair<QAction*, QWidget*>>& follows) {
    for (const Need& need : needs)
        if (need.offered() && !need.met()) return need.name + " is offered without what it needs";
    for (const auto& [item, button] : follows)
        if (item->isEnabled() != button->isEnabled())
            return item->objectName() + " does not follow " + button->objectName();
    return QString();
}

// What a success told on the status line or in a message box needs to be true.
using Claims = std::map<QString, std::function<bool()>>;

// The status line and this step's message boxes claim nothing the engine
// does not hold.
inline QString FalseClaim(const Claims& claims, const QString& status, const QStringList& messages) {
    const auto claimed = [&](const QString& text) -> QString {
        const auto found = claims.find(text);
        if (found != claims.end() && !found->second()) return '"' + text + "\" without its object";
        return QString();
    };
    QString wrong = claimed(status);
    for (const QString& message : messages)
        if (wrong.isEmpty()) wrong = claimed(message);
    return wrong;
}

inline bool FileThere(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The data set has rows with these counts (outputs ignored when negative).
inline bool DataHolds(NB3Lib& engine, const std::string& alias, int inputs, int outputs = -1) {
    DataStructure shape;
    return engine.QueryDataStructure(alias, shape) == SUCCESS && shape.datarows > 0 && shape.inputs == inputs &&
           (outputs < 0 || shape.outputs == outputs);
}

// The user's ways: a click or a choice on a control that is not offered, or
// on a window that is not shown, does nothing.
inline void Press(QWidget* window, QAbstractButton* button) {
    if (window->isVisible() && button->isEnabled()) button->click();
}

inline void Choose(QWidget* window, QAction* item) {
    if (window->isVisible() && item->isEnabled()) item->trigger();
}

// Typed into an edit that takes typing.
inline void Enter(QWidget* window, QLineEdit* edit, const QString& text) {
    if (window->isVisible() && edit->isEnabled() && !edit->isReadOnly()) edit->setText(text);
}

} // namespace quillon::test
