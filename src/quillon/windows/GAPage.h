#pragma once
// The genetic-algorithm page the MLP and Nerix windows share: the six numbers
// of a GA training, its two options, crossover and selection, the best error
// found, and the Train and View Training buttons. Each window names the
// controls its own way and lays the boxes out in its own order.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include "quillon/windows/EpochLoop.h"

namespace quillon {

// How a window lays out and names its genetic-algorithm page, and the texts
// of the terminating-error edit.
struct GAPageLayout {
    // Object names of the controls that differ between the windows.
    const char* result;
    const char* generations;
    const char* terminating;
    const char* population;
    const char* mutation;
    const char* minWeight;
    const char* maxWeight;
    const char* points;
    // Tournament listed first and checked, its box above the crossover box
    // (otherwise Roulette Wheel, below it).
    bool tournamentFirst = false;
    // A group box framing the numbers, when not empty.
    QString numbersCaption;
    // The terminating error as made and as cleared.
    QString terminatingText;
    QString terminatingCleared;
    bool terminatingReadOnly = false;
};

class GAPage : public QWidget {
public:
    explicit GAPage(const GAPageLayout& arrangement, QWidget* parent = nullptr);

    // Edits read-only; options, Train and View Training disabled.
    void Lock();
    bool Locked() const { return EdtPopulation->isReadOnly(); }
    // Edits writable and options enabled; Train and View Training stay as they are.
    void Unlock();
    // The values the page is made with; options unchecked, result "None".
    // Generations, population and points keep within what an int holds.
    void Clear();
    GAControls Controls() const;

    QLabel* LblResult;
    QLineEdit* EdtGenerations;
    QLineEdit* EdtTerminating;
    QLineEdit* EdtPopulation;
    QLineEdit* EdtMutation;
    QLineEdit* EdtMinWeight;
    QLineEdit* EdtMaxWeight;
    QCheckBox* ChkFitnessNormalisation;
    QCheckBox* ChkElitism;
    QRadioButton* Rdo1Point;
    QRadioButton* RdoUniform;
    QRadioButton* RdoNPoint;
    QLineEdit* EdtPoints;
    QRadioButton* RdoRoulette;
    QRadioButton* RdoTournament;
    QPushButton* BtnTrain;
    QPushButton* BtnViewTraining;

private:
    // What Clear puts back.
    QString terminatingCleared_;
    bool tournamentFirst_;
};

} // namespace quillon
