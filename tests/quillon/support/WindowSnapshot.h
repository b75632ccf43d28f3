#pragma once
// What a user sees of a window, as lines to compare before and after a step
// that must change nothing: the caption and status line, and for each
// control whether it is offered and shown, with its text, its check and
// whether an edit takes typing, a gauge's value, a grid's cells, and each
// menu item's state.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <algorithm>

namespace quillon::test {

inline QStringList Snapshot(QWidget* window) {
    QStringList lines{"caption " + window->windowTitle()};
    if (auto* main = qobject_cast<QMainWindow*>(window)) lines << "status " + main->statusBar()->currentMessage();
    for (QWidget* control : window->findChildren<QWidget*>()) {
        QString line = QString("%1 %2 %3 %4")
                           .arg(control->metaObject()->className(), control->objectName(),
                                control->isEnabled() ? "on" : "off", control->isVisibleTo(window) ? "shown" : "hidden");
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            line += (edit->isReadOnly() ? " read-only \"" : " \"") + edit->text() + '"';
        else if (auto* label = qobject_cast<QLabel*>(control))
            line += " \"" + label->text() + '"';
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            line += button->isChecked() ? " checked" : "";
        else if (auto* gauge = qobject_cast<QProgressBar*>(control))
            line += QString(" %1 of %2").arg(gauge->value()).arg(gauge->maximum());
        else if (auto* grid = qobject_cast<QTableWidget*>(control))
            for (int row = 0; row < grid->rowCount(); ++row)
                for (int column = 0; column < grid->columnCount(); ++column)
                    if (const QTableWidgetItem* cell = grid->item(row, column)) line += " [" + cell->text() + ']';
        lines << line;
    }
    for (QAction* item : window->findChildren<QAction*>())
        lines << QString("item %1 %2").arg(item->objectName(), item->isEnabled() ? "on" : "off");
    return lines;
}

// The first line that differs, as "before -> after"; empty when none does.
inline QString FirstChange(const QStringList& before, const QStringList& after) {
    const qsizetype common = std::min(before.size(), after.size());
    for (qsizetype i = 0; i < common; ++i)
        if (before[i] != after[i]) return before[i] + " -> " + after[i];
    if (before.size() != after.size()) return QString("%1 lines -> %2 lines").arg(before.size()).arg(after.size());
    return QString();
}

} // namespace quillon::test
