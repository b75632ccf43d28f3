#include "quillon/data/MinMaxEditors.h"
namespace quillon {
MinMaxEditor::MinMaxEditor(Kind kind, TFrmData& owner, QWidget* parent) : QDialog(parent), kind_(kind), owner_(owner) {}
} // namespace quillon
