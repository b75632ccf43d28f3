// The Nerix window's two training roads: back-propagation epoch by epoch, and
// the genetic algorithm in one engine command.
#include "quillon/adapters/Hourglass.h"
#include "quillon/client/NumberText.h"
#include "quillon/windows/EpochLoop.h"
#include "quillon/windows/NerixWindow.h"

namespace quillon {


void Tnerixfrm::TrainBackPropagation() {
    EpochRequest request;
    request.trainer = kBPTrainer;
    request.data = kTrainingData;
    const bool readable = ReadInteger(EdtEpochsNerix->text(), request.epochs) &&
                          ReadReal(EdtLearningRateNerix->text(), request.learningRate) &&
                          ReadReal(EdtMomentumNerix->text(), request.momentum) &&
                          ReadReal(EdtTerminatingNerix->text(), request.terminating);
    if (!readable) {
        Message(QStringLiteral("Error! One or more missing Nerix Training Parameters"));
        // The flag of a training that runs stays: that training clears it.
        return;
    }
    if (trainingActive_) return;
    trainingActive_ = true;
    FlagReset active(trainingActive_);
    ControlHourglass hourglass(BtnTrain);
    request.startError = 3.0;

    if (LblTrainName->text() == QStringLiteral("None")) LoadTrainingData();
    if (remakeBPTrainer_) {
        DestroyIfExists(kBPTrainer);
        Engine().CreateBPTrainer(kBPTrainer, kNetwork);
        remakeBPTrainer_ = false;
    }
    request.batch = RdoBatch->isChecked();
    // Every training starts from a fresh trainer.
    DestroyIfExists(kBPTrainer);
    if (Engine().CreateBPTrainer(kBPTrainer, kNetwork) < 0) ShowEngineError();

    stopTraining_ = false;
    const EpochLoopView view{LblNumberEpochsNerix, LblRMSErrorNerix, PrgRMSErrorNerix, ImgRMSErrorNerix};
    const EpochOutcome outcome = RunEpochs(Engine(), Desktop(), request, view, stopTraining_, trainedSinceGA_, [this] {
        ShowEngineError();
        Message(QStringLiteral("Training UnSuccessful"));
    });
    if (outcome.allRan) {
        Status(QStringLiteral("Nerix Training Completed"));
        Message(QStringLiteral("Nerix Training Successful"));
    } else {
        Message(QStringLiteral("Nerix Training Interrupted"));
        Status(QStringLiteral("Nerix Nerix Training Interrupted "));
    }
}

void Tnerixfrm::TrainGenetic() {
    int population = 0, generations = 0, points = 0;
    double minWeight = 0.0, maxWeight = 0.0, terminating = 0.0, mutation = 0.0;
    bool readable = ReadInteger(EdtNerixPopSize->text(), population) &&
                    ReadReal(EdtNerixMinWeight->text(), minWeight) && ReadReal(EdtNerixMaxWeight->text(), maxWeight) &&
                    ReadInteger(EdtNerixGenerations->text(), generations) &&
                    ReadReal(EdtNerixRMSError->text(), terminating) && ReadReal(EdtNerixMutation->text(), mutation);
    if (readable && RdoNPoint->isChecked()) readable = ReadInteger(EdtNerixGAPointN->text(), points);
    if (!readable) {
        Message(QStringLiteral("Error! One or more missing GA training parameters"));
        return;
    }
    if (trainingActive_) return;
    trainingActive_ = true;
    FlagReset active(trainingActive_);
    ControlHourglass hourglass(BtnGATrain);

    PrepareGATrainer(Engine(), kGATrainer, kNetwork, population, minWeight, maxWeight, gaMemory_, trainedSinceGA_);
    const int crossover = Rdo1Point->isChecked() ? 1 : RdoUniform->isChecked() ? -1 : points;
    const int selection = RdoTournament->isChecked() ? 1 : 2;
    const int result = Engine().TrainGA(kGATrainer, kTrainingData, generations, mutation, selection, crossover,
                                        ChkElitism->isChecked(), ChkFitnessNormalisation->isChecked(), terminating);
    if (result >= 0) {
        LblTrainingError->setText(FromStd(Engine().FetchResultText()));
        DestroyIfExists(kNetwork);
        if (Engine().GetTrainedNetwork(kGATrainer, kNetwork) < 0) ShowEngineError();
        remakeBPTrainer_ = true;
    } else {
        ShowEngineError();
    }
    Status(QStringLiteral("Nerix GA Training Completed"));
    Message(QStringLiteral("Nerix GA Training Completed"));
}

} // namespace quillon
