/*
 * Runs network training for the windows, by back-propagation one epoch at a time and by a genetic
 * algorithm in a single engine call. The Read functions turn edit texts into settings, which the
 * caller then passes to RunEpochs or RunGA. Both share trainedSinceGA, held by the caller: a
 * back-propagation epoch sets it, and making a new genetic trainer clears it. GATrainerMemory
 * likewise lives with the caller and records the settings of the last genetic trainer.
 */
#include "quillon/windows/EpochLoop.h"

#include <cmath>
#include <optional>

#include "quillon/adapters/Text.h"
#include "quillon/client/NumberText.h"
#include "quillon/windows/WindowKit.h"

namespace quillon {

// An empty error label holds no number, so the next RunEpochs starts a new line instead of
// continuing the old one.
void ClearEpochView(const EpochLoopView& view) {
    view.errorLabel->clear();
    view.epochsLabel->setText(QStringLiteral("0"));
    view.gauge->setValue(0);
    view.plot->Clear();
}

EpochOutcome RunEpochs(NB3Lib& engine, Ui& ui, const EpochRequest& request, const EpochLoopView& view,
                       const bool& stop, bool& trainedSinceGA, const std::function<void()>& onFailure) {
    const int epochs = request.epochs;
    // A negative count becomes an empty range, and the loop then runs no epoch.
    view.gauge->setRange(0, std::max(epochs, 0));
    view.gauge->setValue(0);

    const int width = view.plot->PlotWidth();
    const int height = view.plot->PlotHeight();
    view.plot->Clear();
    // The line goes on from the error an earlier training left shown; without
    // one the first segment starts level with the first point, at x = 0.
    QPoint previous(0, 0);
    std::optional<int> previousRow;
    double shown = 0.0;
    if (TryParseReal(ToStd(view.errorLabel->text()), shown)) previousRow = PlotRow(shown, height, -1);

    // The stopping test starts from the request's value, not the label's. If it is already at or
    // below the terminating error, nothing is trained.
    double error = request.startError;
    int epoch = 1;
    int result = SUCCESS;
    // stop is a reference, so a change made by an event handler during ProcessMessages ends the
    // loop before the next epoch.
    while (epoch <= epochs && error > request.terminating && !stop && result >= 0) {
        result = engine.TrainBP(request.trainer, request.data, 1, request.learningRate, request.momentum,
                                request.terminating, request.batch);
        if (result < 0) {
            // epoch has not advanced, so allRan becomes false and the view keeps the last
            // successful epoch.
            onFailure();
            break;
        }
        trainedSinceGA = true;
        const QString reply = FromStd(engine.FetchResultText());
        view.epochsLabel->setText(QString::number(epoch));
        view.errorLabel->setText(reply);
        view.gauge->setValue(epoch);
        error = ParseReal(ToStd(reply));
        // Maps the epochs onto columns up to width - 1. With 10 epochs and width 101, epoch 1
        // lands at x = 10 and epoch 10 at x = 100. The cast to double prevents integer division.
        const int x = static_cast<int>(std::lround(static_cast<double>(epoch) / epochs * (width - 1)));
        const int y = PlotRow(error, height, 1);
        if (!previousRow) previousRow = y;
        previous.setY(*previousRow);
        view.plot->Line(previous, QPoint(x, y));
        previous = QPoint(x, y);
        previousRow = y;
        ++epoch;
        ui.ProcessMessages();
    }
    EpochOutcome outcome;
    // epoch is one past the last finished epoch: after 5 of 5 it is 6, giving true; after stopping
    // at 3 it is 4, giving false. A count of 0 also gives true.
    outcome.allRan = epoch > epochs;
    outcome.lastResult = result;
    return outcome;
}

bool PrepareGATrainer(NB3Lib& engine, const std::string& trainer, const std::string& network, int population,
                      double minWeight, double maxWeight, GATrainerMemory& memory, bool& trainedSinceGA) {
    const bool exists = engine.AliasExists(trainer);
    const bool changed =
        population != memory.population || maxWeight != memory.maxWeight || minWeight != memory.minWeight;
    // The trainer is reused only if its settings are the same and no back-propagation has changed
    // the network since it was made.
    if (exists && !changed && !trainedSinceGA) return true;
    if (exists) engine.DestroyAlias(trainer);
    if (engine.CreateGATrainer(trainer, network, population, minWeight, maxWeight) < 0) {
        // The old trainer is already gone, so its remembered settings are dropped too.
        memory = GATrainerMemory();
        return false;
    }
    trainedSinceGA = false;
    memory.population = population;
    memory.minWeight = minWeight;
    memory.maxWeight = maxWeight;
    return true;
}

// The old trainer is removed first because the new one takes the same alias. Clearing remake makes
// later calls do nothing until the caller sets it again.
void RemakeBPTrainerIfStale(NB3Lib& engine, const std::string& trainer, const std::string& network, bool& remake) {
    if (!remake) return;
    engine.DestroyIfExists(trainer);
    engine.CreateBPTrainer(trainer, network);
    remake = false;
}

// Reading stops at the first unreadable edit, so the request may be partly filled when this
// returns false.
bool ReadEpochSettings(QLineEdit* epochs, QLineEdit* learningRate, QLineEdit* momentum, QLineEdit* terminating,
                       EpochRequest& request) {
    return ReadInteger(epochs->text(), request.epochs) && ReadReal(learningRate->text(), request.learningRate) &&
           ReadReal(momentum->text(), request.momentum) && ReadReal(terminating->text(), request.terminating);
}

bool ReadGASettings(const GAControls& controls, GASettings& settings) {
    bool readable = ReadInteger(controls.population->text(), settings.population) &&
                    ReadReal(controls.minWeight->text(), settings.minWeight) &&
                    ReadReal(controls.maxWeight->text(), settings.maxWeight) &&
                    ReadInteger(controls.generations->text(), settings.generations) &&
                    ReadReal(controls.terminating->text(), settings.terminating) &&
                    ReadReal(controls.mutation->text(), settings.mutation);
    // The points edit matters only for n-point crossover; otherwise its text is not read and
    // settings.points keeps its value.
    if (readable && controls.nPoint->isChecked()) readable = ReadInteger(controls.points->text(), settings.points);
    return readable;
}

bool RunGA(NB3Lib& engine, const GAControls& controls, const GASettings& settings, const std::string& trainer,
           const std::string& network, const std::string& data, GATrainerMemory& memory, bool& trainedSinceGA,
           QLabel* resultLabel, const std::function<void()>& showError) {
    if (!PrepareGATrainer(engine, trainer, network, settings.population, settings.minWeight, settings.maxWeight,
                          memory, trainedSinceGA)) {
        showError();
        return false;
    }
    // One number carries the crossover choice: 1 for one-point, -1 for uniform, otherwise the
    // number of points, such as 3.
    const int crossover = controls.onePoint->isChecked() ? 1 : controls.uniform->isChecked() ? -1 : settings.points;
    const int selection = controls.tournament->isChecked() ? 1 : 2;
    const int result = engine.TrainGA(trainer, data, settings.generations, settings.mutation, selection, crossover,
                                      controls.elitism->isChecked(), controls.normalisation->isChecked(),
                                      settings.terminating);
    if (result < 0) {
        showError();
        return false;
    }
    resultLabel->setText(FromStd(engine.FetchResultText()));
    // The old network is destroyed only after training has succeeded, so a failed run leaves it in
    // place. Its name is then free for the trained network.
    engine.DestroyIfExists(network);
    if (engine.GetTrainedNetwork(trainer, network) < 0) showError();
    return true;
}

} // namespace quillon
