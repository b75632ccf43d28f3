#include "quillon/adapters/Guard.h"

#include <exception>
#include <new>

namespace quillon {

void RunGuarded(Ui& ui, QWidget* owner, const std::function<void()>& action) {
    QString message;
    try {
        action();
        return;
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unexpected error");
    }
    // Showing the message may itself fail; nothing may escape into the event loop.
    try {
        ui.Message(owner, message);
    } catch (...) {
    }
}

} // namespace quillon
