#pragma once
// The training file a network window shows and the controls that train on it
// or view it: those are enabled exactly while a training file is shown, so
// the Train buttons and the Train menu never disagree.
#include <QAction>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "quillon/client/NB3Lib.h"

namespace quillon {

class TrainingFile {
public:
    void Attach(QLabel* name, std::vector<QWidget*> controls, std::vector<QAction*> items);
    bool Shown() const;
    // The file accepted: its name shown, training and viewing offered.
    void Show(const QString& file);
    // The data set is gone or does not fit: "None", nothing offered.
    void Forget();
    // A file shown, and its data set holds rows of these counts.
    bool Ready(NB3Lib& engine, const std::string& data, int inputs, int outputs) const;

private:
    void Enable(bool enabled);

    QLabel* name_ = nullptr;
    std::vector<QWidget*> controls_;
    std::vector<QAction*> items_;
};

// Whether the data set under the alias has these input and output counts.
bool DataFits(NB3Lib& engine, const std::string& data, int inputs, int outputs);

} // namespace quillon
