#pragma once
// Integer edits whose check empties a text that is not an integer: a digit
// typed past what an int holds would empty the whole edit, so such a change
// (a keystroke or a paste) is taken back and the edit keeps the number it
// held. Every other text reaches the edit's own check as typed. Call before
// the edit's check is connected, so the check sees the text kept.
#include <QLineEdit>
#include <initializer_list>

namespace quillon {

void KeepWithinInteger(std::initializer_list<QLineEdit*> edits);

} // namespace quillon
