/*
 * Builds a page of genetic-algorithm controls from an arrangement, then locks, unlocks and resets
 * them as a group. The constructor makes the controls and hands them to the page through its
 * layouts. The page keeps only two of the arrangement's values, those Clear needs to restore the
 * starting state. Training code gets at the controls through the pointers Controls returns.
 */
#include "quillon/windows/GAPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "quillon/windows/IntegerEdit.h"
#include "quillon/windows/WindowKit.h"

namespace quillon {

// Widgets and inner layouts are made without a parent here; they get one when their layout is
// added to the page's grid or set on a group box. A control left out of these layouts would have
// no place on the page.
GAPage::GAPage(const GAPageLayout& arrangement, QWidget* parent)
    : QWidget(parent), terminatingCleared_(arrangement.terminatingCleared),
      tournamentFirst_(arrangement.tournamentFirst) {
    auto* layout = new QGridLayout(this);
    LblResult = Named(new QLabel(QStringLiteral("None")), arrangement.result);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Training Error:")));
    top->addWidget(LblResult);
    top->addStretch();
    layout->addLayout(top, 0, 0, 1, 2);

    EdtGenerations = MakeEdit(arrangement.generations, QStringLiteral("10"));
    EdtTerminating = MakeEdit(arrangement.terminating, arrangement.terminatingText);
    EdtTerminating->setReadOnly(arrangement.terminatingReadOnly);
    EdtPopulation = MakeEdit(arrangement.population);
    EdtMutation = MakeEdit(arrangement.mutation, QStringLiteral("0.01"));
    EdtMinWeight = MakeEdit(arrangement.minWeight);
    EdtMaxWeight = MakeEdit(arrangement.maxWeight);
    // Before the windows connect their checks, which empty a non-integer.
    KeepWithinInteger({EdtGenerations, EdtPopulation});
    auto* grid = new QGridLayout;
    AddRow(grid, 0, QStringLiteral("Generations:"), EdtGenerations);
    AddRow(grid, 1, QStringLiteral("Terminating Error:"), EdtTerminating);
    AddRow(grid, 2, QStringLiteral("Population Size:"), EdtPopulation);
    AddRow(grid, 3, QStringLiteral("Mutation Rate:"), EdtMutation);
    AddRow(grid, 4, QStringLiteral("Minimum Weight:"), EdtMinWeight);
    AddRow(grid, 5, QStringLiteral("Maximum Weight:"), EdtMaxWeight);
    ChkFitnessNormalisation = Named(new QCheckBox(QStringLiteral("Fitness Normalisation")), "ChkFitnessNormalisation");
    ChkElitism = Named(new QCheckBox(QStringLiteral("Elitism")), "ChkElitism");
    grid->addWidget(ChkFitnessNormalisation, 6, 0, 1, 2);
    grid->addWidget(ChkElitism, 7, 0, 1, 2);
    // Framed or bare, the numbers take column 0 over rows 1 and 2, beside the two boxes stacked in
    // column 1.
    if (arrangement.numbersCaption.isEmpty()) {
        layout->addLayout(grid, 1, 0, 2, 1);
    } else {
        auto* numbers = new QGroupBox(arrangement.numbersCaption);
        numbers->setLayout(grid);
        layout->addWidget(numbers, 1, 0, 2, 1);
    }

    auto* crossover = new QGroupBox(QStringLiteral("Cross Over Points"));
    auto* crossoverLayout = new QGridLayout(crossover);
    Rdo1Point = MakeRadio("Rdo1Point", QStringLiteral("1 Point"));
    RdoUniform = MakeRadio("RdoUniform", QStringLiteral("Uniform"));
    RdoNPoint = MakeRadio("RdoNPoint", QStringLiteral("n-Point"));
    EdtPoints = MakeEdit(arrangement.points);
    // Same order rule as for the other integer edits. The text held at this call is the first one
    // a refused change can fall back to.
    KeepWithinInteger({EdtPoints});
    Rdo1Point->setChecked(true);
    // Adding a radio button to this layout makes the group box its parent. Radio buttons exclude
    // one another only among siblings, so crossover and selection each keep their own choice.
    crossoverLayout->addWidget(Rdo1Point, 0, 0);
    crossoverLayout->addWidget(RdoUniform, 1, 0);
    crossoverLayout->addWidget(RdoNPoint, 2, 0);
    crossoverLayout->addWidget(EdtPoints, 2, 1);

    auto* selection = new QGroupBox(QStringLiteral("Selection Strategy"));
    auto* selectionLayout = new QVBoxLayout(selection);
    RdoRoulette = MakeRadio("RdoRoulette", QStringLiteral("Roulette Wheel"));
    RdoTournament = MakeRadio("RdoTournament", QStringLiteral("Tournament"));
    // One flag decides the checked button, the order in the box and the order of the boxes: when
    // true, selection goes to row 1 and crossover to row 2.
    QRadioButton* first = arrangement.tournamentFirst ? RdoTournament : RdoRoulette;
    first->setChecked(true);
    selectionLayout->addWidget(first);
    selectionLayout->addWidget(arrangement.tournamentFirst ? RdoRoulette : RdoTournament);
    layout->addWidget(crossover, arrangement.tournamentFirst ? 2 : 1, 1);
    layout->addWidget(selection, arrangement.tournamentFirst ? 1 : 2, 1);

    BtnTrain = MakeButton("BtnGATrain", QStringLiteral("Train"));
    BtnViewTraining = MakeButton("BtnViewTraining", QStringLiteral("View Training"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnViewTraining);
    buttons->addStretch();
    buttons->addWidget(BtnTrain);
    layout->addLayout(buttons, 3, 0, 1, 2);
}

// Locked reads its answer from EdtPopulation alone, so that edit must stay in this list and in
// Unlock's.
void GAPage::Lock() {
    SetReadOnly({EdtPopulation, EdtMinWeight, EdtMaxWeight, EdtMutation, EdtGenerations, EdtTerminating, EdtPoints},
                true);
    SetEnabled({ChkFitnessNormalisation, ChkElitism, Rdo1Point, RdoUniform, RdoNPoint, RdoRoulette, RdoTournament,
                BtnTrain, BtnViewTraining},
               false);
}

// After Lock, the two buttons remain disabled until other code enables them.
void GAPage::Unlock() {
    SetReadOnly({EdtPopulation, EdtMinWeight, EdtMaxWeight, EdtMutation, EdtGenerations, EdtTerminating, EdtPoints},
                false);
    SetEnabled({ChkFitnessNormalisation, ChkElitism, Rdo1Point, RdoUniform, RdoNPoint, RdoRoulette, RdoTournament},
               true);
}

// Changes values only: a locked page stays locked, as setting text works on read-only edits too.
// Each changed text also reaches the integer guard, so a number held before the reset cannot come
// back later.
void GAPage::Clear() {
    for (QLineEdit* edit : {EdtPopulation, EdtMinWeight, EdtMaxWeight, EdtPoints}) edit->clear();
    // These two defaults repeat the constructor's literals; change them together.
    EdtMutation->setText(QStringLiteral("0.01"));
    EdtGenerations->setText(QStringLiteral("10"));
    EdtTerminating->setText(terminatingCleared_);
    ChkFitnessNormalisation->setChecked(false);
    ChkElitism->setChecked(false);
    // Checking one button unchecks the others in its box.
    Rdo1Point->setChecked(true);
    (tournamentFirst_ ? RdoTournament : RdoRoulette)->setChecked(true);
    LblResult->setText(QStringLiteral("None"));
}

// The values are matched to GAControls by position. Swapping two of the same type, such as minimum
// and maximum weight, would still compile. RdoRoulette is not passed: with two buttons in the box,
// an unchecked RdoTournament means roulette. The pointers are valid only while the page exists.
GAControls GAPage::Controls() const {
    return GAControls{EdtPopulation, EdtMinWeight, EdtMaxWeight, EdtGenerations, EdtTerminating,
                      EdtMutation,   EdtPoints,    Rdo1Point,    RdoUniform,     RdoNPoint,
                      RdoTournament, ChkElitism,   ChkFitnessNormalisation};
}

} // namespace quillon
