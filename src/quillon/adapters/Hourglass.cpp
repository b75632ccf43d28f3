/*
 * Each constructor sets a wait cursor and the matching destructor undoes it.
 */
#include "quillon/adapters/Hourglass.h"

#include <QApplication>

namespace quillon {

Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }

Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

ControlHourglass::ControlHourglass(QWidget* control) : control_(control) {
    if (!control_) return;
    // cursor() also reports a cursor inherited from the parent, so the attribute decides between
    // restoring previous_ and unsetting.
    hadCursor_ = control_->testAttribute(Qt::WA_SetCursor);
    previous_ = control_->cursor();
    control_->setCursor(Qt::WaitCursor);
}

ControlHourglass::~ControlHourglass() {
    if (!control_) return;
    if (hadCursor_)
        control_->setCursor(previous_);
    else
        control_->unsetCursor();
}

} // namespace quillon
