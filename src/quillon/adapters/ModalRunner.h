#pragma once
// Runs any top-level form modally: shown application-modal, and the call
// returns once the form is hidden (closed) or destroyed.
class QWidget;

namespace quillon {

void RunModal(QWidget* form);

} // namespace quillon
