/*
 * The name label is itself the record of whether a training file is held: any text but "None"
 * counts as one. Show and Forget change the label and switch the controls together, so the two
 * agree. Attach must run before the other members, as the label pointer starts null.
 */
#include "quillon/windows/TrainingFile.h"

#include "quillon/windows/WindowKit.h"

namespace quillon {

namespace {

const QString kNone = QStringLiteral("None");

} // namespace

void TrainingFile::Attach(QLabel* name, std::vector<QWidget*> controls, std::vector<QAction*> items) {
    name_ = name;
    controls_ = std::move(controls);
    items_ = std::move(items);
}

bool TrainingFile::Shown() const { return name_->text() != kNone; }

void TrainingFile::Show(const QString& file) {
    name_->setText(file);
    Enable(true);
}

void TrainingFile::Forget() {
    name_->setText(kNone);
    Enable(false);
}

bool TrainingFile::Ready(NB3Lib& engine, const std::string& data, int inputs, int outputs) const {
    return Shown() && DataReady(engine, data, inputs, outputs);
}

void TrainingFile::Enable(bool enabled) {
    for (QWidget* control : controls_) control->setEnabled(enabled);
    for (QAction* item : items_) item->setEnabled(enabled);
}

// Unlike DataReady, this ignores the row count, so a data set without rows can fit.
bool DataFits(NB3Lib& engine, const std::string& data, int inputs, int outputs) {
    DataStructure shape;
    return engine.QueryDataStructure(data, shape) == SUCCESS && shape.inputs == inputs && shape.outputs == outputs;
}

} // namespace quillon
