/*
 * Turns an exception that escapes event dispatch into a message, shown through ui_ if set,
 * otherwise on stderr.
 */
#include "quillon/app/QuillonApplication.h"

#include <cstdio>
#include <exception>
#include <new>

#include "quillon/adapters/Ui.h"

namespace quillon {

QuillonApplication::QuillonApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuillonApplication::notify(QObject* receiver, QEvent* event) {
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unexpected error");
    }
    // Building or showing the message can throw too, for instance when memory is short; that
    // second exception is dropped so none leaves notify.
    try {
        if (ui_)
            ui_->Message(activeWindow(), message);
        else
            std::fprintf(stderr, "Quillon: %s\n", message.toLocal8Bit().constData());
    } catch (...) {
    }
    return false;
}

} // namespace quillon
