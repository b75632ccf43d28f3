#pragma once
// Back-propagation driven from a window: one engine command per epoch, the
// labels, gauge and error plot updated after each, pending window events
// handled between epochs so Esc (and repaints) get through.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <functional>
#include <string>

#include "quillon/client/NB3Lib.h"
#include "quillon/adapters/Ui.h"
#include "quillon/windows/ErrorPlot.h"

namespace quillon {

struct EpochLoopView {
    QLabel* epochsLabel;
    QLabel* errorLabel;
    QProgressBar* gauge;
    ErrorPlot* plot;
};

struct EpochRequest {
    std::string trainer;
    std::string data;
    int epochs = 0;
    double learningRate = 0.0;
    double momentum = 0.0;
    double terminating = 0.0;
    bool batch = true;
    double startError = 3.0; // above any error the user aims for
};

struct EpochOutcome {
    bool allRan = false; // every epoch ran (the epoch counter passed the epochs)
    int lastResult = 0;
};

// The results of an earlier training gone from the view: error label empty,
// epochs "0", gauge at 0, plot cleared. Another network holds none of them.
void ClearEpochView(const EpochLoopView& view);

// Reads the back-propagation page's four numbers into the request; false when
// one is missing or not a number.
bool ReadEpochSettings(QLineEdit* epochs, QLineEdit* learningRate, QLineEdit* momentum, QLineEdit* terminating,
                       EpochRequest& request);

// Runs until the epochs are done, the error is at or below the terminating
// error, stop is set, or a command fails (onFailure is then called at once,
// while the engine's error text is still the command's). Every successful
// epoch sets trainedSinceGA.
EpochOutcome RunEpochs(NB3Lib& engine, Ui& ui, const EpochRequest& request, const EpochLoopView& view,
                       const bool& stop, bool& trainedSinceGA, const std::function<void()>& onFailure);

// The GA trainer is made anew when it does not exist, when the population or
// a weight bound differs from those it was made with, or when back-propagation
// ran since; otherwise it goes on from where it stopped. False when the engine
// refused to make it (its error text is then the creation's, and the values
// are not remembered, so the next training tries again).
struct GATrainerMemory {
    int population = 0;
    double minWeight = 0.0;
    double maxWeight = 0.0;
};
bool PrepareGATrainer(NB3Lib& engine, const std::string& trainer, const std::string& network, int population,
                      double minWeight, double maxWeight, GATrainerMemory& memory, bool& trainedSinceGA);

// After a GA training the network was replaced, so the back-propagation
// trainer is made again for it (remake is then cleared).
void RemakeBPTrainerIfStale(NB3Lib& engine, const std::string& trainer, const std::string& network, bool& remake);

// The genetic algorithm's page, which the network windows lay out alike.
struct GAControls {
    QLineEdit* population;
    QLineEdit* minWeight;
    QLineEdit* maxWeight;
    QLineEdit* generations;
    QLineEdit* terminating;
    QLineEdit* mutation;
    QLineEdit* points; // read only for n-point crossover
    QRadioButton* onePoint;
    QRadioButton* uniform;
    QRadioButton* nPoint;
    QRadioButton* tournament;
    QCheckBox* elitism;
    QCheckBox* normalisation;
};

struct GASettings {
    int population = 0;
    int generations = 0;
    int points = 0;
    double minWeight = 0.0;
    double maxWeight = 0.0;
    double terminating = 0.0;
    double mutation = 0.0;
};

// False when a value the training needs is missing or not a number.
bool ReadGASettings(const GAControls& controls, GASettings& settings);

// Prepares the GA trainer and trains it on the data in one command. On success
// the result text goes to resultLabel and the trained network replaces
// network; the first failing command calls showError (a trainer that could not
// be made stops there, so the reason shown is the engine's own). True when the
// training ran.
bool RunGA(NB3Lib& engine, const GAControls& controls, const GASettings& settings, const std::string& trainer,
           const std::string& network, const std::string& data, GATrainerMemory& memory, bool& trainedSinceGA,
           QLabel* resultLabel, const std::function<void()>& showError);

// Clears a flag when the scope ends, however it ends.
class FlagReset {
public:
    explicit FlagReset(bool& flag) : flag_(flag) {}
    ~FlagReset() { flag_ = false; }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    bool& flag_;
};

} // namespace quillon
