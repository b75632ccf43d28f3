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
    if (!ReadEpochSettings(EdtEpochsNerix, EdtLearningRateNerix, EdtMomentumNerix, EdtTerminatingNerix, request)) {
        const QString missing = QStringLiteral("Error! One or more missing Nerix Training Parameters");
        Status(missing);
        Message(missing);
        // The flag of a training that runs stays: that training clears it.
        return;
    }
    if (trainingActive_) return;
    trainingActive_ = true;
    FlagReset active(trainingActive_);
    ControlHourglass hourglass(BtnTrain);
    // What would replace the network under the training is not offered meanwhile.
    OfferControls();
    request.startError = 3.0;

    if (LblTrainName->text() == QStringLiteral("None")) LoadTrainingData();
    RemakeBPTrainerIfStale(Engine(), kBPTrainer, kNetwork, remakeBPTrainer_);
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
    if (trainLockPending_) {
        trainLockPending_ = false;
        BtnTrain->setEnabled(false);
    }
    if (outcome.allRan) {
        Status(QStringLiteral("Nerix Training Completed"));
        Message(QStringLiteral("Nerix Training Successful"));
    } else {
        Message(QStringLiteral("Nerix Training Interrupted"));
        Status(QStringLiteral("Nerix Nerix Training Interrupted "));
    }
}

void Tnerixfrm::TrainGenetic() {
    const GAControls controls = gaPage_->Controls();
    GASettings settings;
    if (!ReadGASettings(controls, settings)) {
        const QString missing = QStringLiteral("Error! One or more missing GA training parameters");
        Status(missing);
        Message(missing);
        return;
    }
    if (trainingActive_) return;
    trainingActive_ = true;
    FlagReset active(trainingActive_);
    ControlHourglass hourglass(BtnGATrain);

    // A training that did not run is not reported as completed: the engine's
    // error text says why.
    if (!RunGA(Engine(), controls, settings, kGATrainer, kNetwork, kTrainingData, gaMemory_, trainedSinceGA_,
               LblTrainingError, [this] { ShowEngineError(); })) {
        Status(QStringLiteral("Nerix GA Training NOT Completed"));
        return;
    }
    remakeBPTrainer_ = true;
    Status(QStringLiteral("Nerix GA Training Completed"));
    Message(QStringLiteral("Nerix GA Training Completed"));
}

} // namespace quillon
