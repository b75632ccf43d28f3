#include "quillon/windows/WindowBase.h"

#include "quillon/adapters/Text.h"

namespace quillon {

WindowBase::WindowBase(Context& context, QWidget* parent) : QMainWindow(parent), context_(context) {
    statusBar()->setSizeGripEnabled(false);
}

void WindowBase::ShowEngineError() { Message(FromStd(context_.engine.FetchErrorText())); }

void WindowBase::View(const QString& file, const QString& status) {
    context_.ui.ViewFile(file);
    Status(status);
}

} // namespace quillon
