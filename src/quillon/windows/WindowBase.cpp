#include "quillon/windows/WindowBase.h"

#include <QEvent>

#include "quillon/adapters/Text.h"

namespace quillon {

WindowBase::WindowBase(Context& context, QWidget* parent) : QMainWindow(parent), context_(context) {
    statusBar()->setSizeGripEnabled(false);
    if (context_.forms && context_.forms->main) context_.forms->main->installEventFilter(this);
}

bool WindowBase::eventFilter(QObject* watched, QEvent* event) {
    if (context_.forms && watched == context_.forms->main && event->type() == QEvent::Close) ProgramClosing();
    return QMainWindow::eventFilter(watched, event);
}

void WindowBase::ShowEngineError() { Message(FromStd(context_.engine.FetchErrorText())); }

void WindowBase::View(const QString& file, const QString& status) {
    context_.ui.ViewFile(file);
    Status(status);
}

} // namespace quillon
