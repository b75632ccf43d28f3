/*
 * Blocks the caller until a form is hidden or destroyed. A QDialog uses its own exec; other
 * widgets get a local event loop, which HideWatcher or the destroyed signal quits.
 */
#include "quillon/adapters/ModalRunner.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quillon {

namespace {

class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) loop_.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
};

} // namespace

void RunModal(QWidget* form) {
    if (!form) return;
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
        return;
    }
    QPointer<QWidget> guard(form);
    const Qt::WindowModality previous = form->windowModality();
    const bool wasVisible = form->isVisible();
    // Qt applies a new modality only when a window is shown again. Hiding before the filter is
    // installed also keeps this Hide from quitting the loop.
    if (wasVisible) form->hide();
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(loop);
    form->installEventFilter(&watcher);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    form->raise();
    form->activateWindow();
    loop.exec(QEventLoop::DialogExec);
    // guard is null if the form was destroyed while the loop ran; form itself would then dangle.
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(previous);
    }
}

} // namespace quillon
