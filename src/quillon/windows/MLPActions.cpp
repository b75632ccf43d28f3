// The MLP window's network, training, recall, viewer and closing actions.
#include "quillon/adapters/FileNames.h"
#include "quillon/adapters/Hourglass.h"
#include "quillon/client/NumberText.h"
#include "quillon/windows/MLPWindow.h"

namespace quillon {

// ---- network

void Tfwrdfrm::Create() {
    // Reads the sizes from the Create page, then replaces the network and its back-propagation
    // trainer. A wrong entry does not end the reading: complete turns false and the later fields
    // are still checked, so a later fault can replace the status of an earlier one.
    bool complete = true;
    int layerCount = 3;
    int hiddenLayers = 1;
    if (!RdoOneLayer->isChecked()) {
        // Without a layer count of 2 to 5 the sizes cannot be matched to it: nothing is sent.
        if (!ReadInteger(layerNnum->text(), hiddenLayers)) {
            Status(QStringLiteral("Error! Number of layers must be a positive integer"));
            Message(QStringLiteral("Error! Number of layers must be a positive integer"));
            complete = false;
            // Zero keeps the vector size below valid and skips the loop over the node edits; the
            // refusal itself rests on complete.
            hiddenLayers = 0;
        } else if (hiddenLayers < 2 || hiddenLayers > 5) {
            // The count's own check said so in a box when it was typed.
            Status(QStringLiteral("Error! Must have between 2 and 5 layers"));
            complete = false;
            hiddenLayers = 0;
        }
        // The count given to the engine includes the input and output layers: 3 hidden layers make
        // 5.
        layerCount = hiddenLayers + 2;
    }
    // One entry per layer, input first and output last, hidden sizes at 1 to hiddenLayers. With 4
    // inputs, 3 hidden nodes and 2 outputs it becomes {4, 3, 2}. Entries start at zero, which the
    // check before creation refuses.
    std::vector<int> sizes(static_cast<size_t>(hiddenLayers) + 2, 0);
    if (!ReadInteger(BPinputs->text(), sizes.front())) {
        Status(QStringLiteral("Error! Number of inputs must be a positive integer"));
        Message(QStringLiteral("Error! Number of inputs must be a positive integer"));
        complete = false;
    }
    if (!ReadInteger(BPoutputs->text(), sizes.back())) {
        Status(QStringLiteral("Error! Number of outputs must be a positive integer"));
        complete = false;
    }
    if (RdoOneLayer->isChecked()) {
        if (!ReadInteger(layer1node->text(), sizes[1])) {
            Status(QStringLiteral("Error! Number of hidden nodes must be a positive integer"));
            complete = false;
        }
    } else {
        for (int k = 1; k <= hiddenLayers; ++k) {
            // Layer k is typed in edit k - 1: the edits count from 0, while sizes[0] is the input
            // layer.
            if (ReadInteger(layerNnode[k - 1]->text(), sizes[k])) continue;
            const QString text = QStringLiteral("Error! Number of nodes in layer %1 must be a positive integer").arg(k);
            Status(text);
            if (k == 3) Message(text);
            complete = false;
        }
    }
    const bool bias = BPbiasLbl->isChecked();
    // The old network goes before the entries are judged, so a refused Create also ends with no
    // network.
    DestroyIfExists(kNetwork);
    ForgetNetworkFile(networkFileName_, QStringLiteral("MLP"));
    // A size of 0 refuses the whole set, and complete is tested ahead of the engine call, so 4
    // inputs, 0 hidden nodes and 2 outputs are not sent.
    for (int size : sizes) complete = complete && size != 0;
    if (!complete || Engine().CreateMLPNetwork(kNetwork, layerCount, sizes, bias) < 0) {
        // A count that could not be read has said so on the status line.
        if (complete) Status(QStringLiteral("MLP Network NOT Created"));
        Message(QStringLiteral("MLP Network NOT Created"));
        // The old network went first: nothing is left to train, recall or save.
        ForgetNetwork();
        return;
    }
    // The epoch view and the genetic result still describe the network just replaced.
    ClearResults();
    UnlockBPTrainControls();
    UnlockGATrainControls();
    UnlockRecallControls();
    SetEnabled({BtnOpenRecall, BtnOpenOutput}, true);
    // A training file loaded earlier may not match the new input and output counts, so it is
    // matched again here.
    SyncTrainingActions();
    // The trainer held was made for the network just destroyed. If making the new one fails, the
    // error is shown but the network stays.
    DestroyIfExists(kBPTrainer);
    if (Engine().CreateBPTrainer(kBPTrainer, kNetwork) < 0) ShowEngineError();
    Status(QStringLiteral("MLP Network Created"));
    Message(QStringLiteral("MLP Network Created Successfully, Remember to Save it"));
}

// Replaces the held network with one from a file and fills the Create page from its structure.
// Cancelling the dialog changes nothing. Once a file is chosen the old network is closed first, so
// a failed load leaves the window without one.
void Tfwrdfrm::LoadNetwork() {
    const auto file =
        ChooseFileToOpen(networkDialog_, kNetworkFilter, QStringLiteral("Error! MLP Network Not Loaded."));
    if (!file) return;
    LocalCloseNetwork();
    setWindowTitle(QStringLiteral("MLP"));
    // The old network's training results go with it, whether or not the file loads.
    ClearResults();
    if (Engine().LoadMLPNetwork(kNetwork, ToStd(*file)) < 0) {
        ShowEngineError();
        Status(QStringLiteral("Error! MLP Network Not Loaded."));
        ForgetNetwork();
        return;
    }
    // The trainer doubles as the first test of the network's kind; a network
    // of another kind is not kept, so nothing can save it from this window.
    MLPStructure structure;
    if (Engine().CreateBPTrainer(kBPTrainer, kNetwork) < 0) {
        Message(QStringLiteral("Error! - Not a MLP Network Structure"));
        DestroyIfExists(kBPTrainer);
        Status(QStringLiteral("Error! MLP Network Not Loaded."));
        ForgetNetwork();
        return;
    }
    if (Engine().QueryMLPStructure(kNetwork, structure) != SUCCESS) {
        Status(QStringLiteral("Error! MLP Network Not Loaded."));
        ForgetNetwork();
        return;
    }
    // Taken only after both checks have passed, so a refused file does not become the target of
    // Save.
    networkFileName_ = *file;
    setWindowTitle(QStringLiteral("MLP ") + *file);
    BPinputs->setText(QString::number(structure.inputs));
    BPoutputs->setText(QString::number(structure.outputs));
    BPbiasLbl->setChecked(structure.bias);
    // LockCreateControls does not cover the bias box, so it is disabled here; UnlockCreateControls
    // enables it again.
    BPbiasLbl->setEnabled(false);
    // The structure's layer count includes input and output: 3 means one hidden layer, while 5
    // puts 3 in the layer count edit.
    if (structure.layers == 3 && structure.hidden.size() == 1) {
        RdoOneLayer->setChecked(true);
        layer1node->setText(QString::number(structure.hidden.front()));
    } else {
        RdoMultiLayer->setChecked(true);
        layerNnum->setText(QString::number(structure.layers - 2));
        // The page has five node edits, so a deeper network shows only its first five hidden
        // sizes.
        const int shown = std::min<int>(static_cast<int>(structure.hidden.size()), 5);
        for (int k = 0; k < shown; ++k) layerNnode[k]->setText(QString::number(structure.hidden[k]));
        // The radio button's handler does not run when that button was already checked, so the
        // edits are set here as well. Four hidden sizes show four edits; fewer than two still show
        // two.
        ShowNodeEdits(std::max(shown, 2));
    }
    // TakeBackControls reads the read-only state of BPinputs and withholds Create until the
    // network is closed.
    LockCreateControls();
    UnlockRecallControls();
    // The training page is usable as after Create, and trains on a loaded
    // training file that fits the new network.
    UnlockBPTrainControls();
    UnlockGATrainControls();
    SetEnabled({BtnOpenRecall, BtnOpenOutput}, true);
    SyncTrainingActions();
    Status(QStringLiteral("MLP Network Loaded"));
}

void Tfwrdfrm::ClearResults() {
    ClearEpochView({LblEpochsCompleted, LblRMSError, PrgEpoch, ImgError});
    LblTrainingRMS->setText(QStringLiteral("None"));
}

// The common end of a failed Create or load. The entries on the Create page are left as they are,
// so they can be corrected and tried again.
void Tfwrdfrm::ForgetNetwork() {
    DestroyIfExists(kNetwork);
    ForgetNetworkFile(networkFileName_, QStringLiteral("MLP"));
    ClearResults();
    LockBPTrainControls();
    LockGATrainControls();
    LockRecallControls();
    trainingFile_.Forget();
}

// Without a current file name the save goes through SaveAs, which asks for one. After a failure
// the old name stays current.
void Tfwrdfrm::Save() {
    if (networkFileName_.isEmpty()) {
        SaveAs();
        return;
    }
    const QString name = WithExtension(networkFileName_, QStringLiteral(".wgt"));
    if (Engine().SaveMLPNetwork(kNetwork, ToStd(name)) < 0) {
        ShowEngineError();
        Status(QStringLiteral("MLP Network NOT Saved"));
    } else {
        networkFileName_ = name;
        Status(QStringLiteral("MLP Network Saved"));
    }
}

void Tfwrdfrm::SaveAs() {
    const auto file = ChooseFileToSave(networkDialog_, kNetworkFilter, QStringLiteral("MLP Network NOT Saved"));
    if (!file) return;
    // The current file changes only when the save succeeded.
    const QString name = WithExtension(*file, QStringLiteral(".wgt"));
    if (Engine().SaveMLPNetwork(kNetwork, ToStd(name)) < 0) {
        ShowEngineError();
        Status(QStringLiteral("MLP Network NOT Saved"));
    } else {
        networkFileName_ = name;
        // ViewNetwork and TakeBackControls compare this exact title with the file name to decide
        // whether the file can be viewed.
        setWindowTitle(QStringLiteral("MLP ") + networkFileName_);
        Status(QStringLiteral("MLP Network Saved"));
    }
}

// ---- training

void Tfwrdfrm::LoadTrainingData() {
    // Two results come back from the load: refused, after which the file named earlier must be
    // forgotten, and the file itself, which is empty when there is nothing further to check.
    bool refused = false;
    const auto file = LoadDataFile(trainingDialog_, kTrainingFilter, kTrainingData,
                                   QStringLiteral("MLP Training File NOT Loaded"), refused);
    const QString notForMLP = QStringLiteral("Error - Training File is not for MLP!!");
    if (refused) {
        trainingFile_.Forget();
        Status(notForMLP);
    }
    if (!file) return;
    MLPStructure network;
    // The network is asked first because its counts are what the data is matched against; with no
    // network held, the data is not accepted.
    const bool accepted = Engine().QueryMLPStructure(kNetwork, network) == SUCCESS &&
                          DataFits(Engine(), kTrainingData, network.inputs, network.outputs);
    if (!accepted) {
        // The data is already in the engine here. Left there, it would stay behind a window that
        // names no file.
        DestroyIfExists(kTrainingData);
        trainingFile_.Forget();
        Status(notForMLP);
        Message(notForMLP);
        return;
    }
    UnlockBPTrainControls();
    UnlockGATrainControls();
    trainingFile_.Show(*file);
    Status(QStringLiteral("MLP Training File Loaded"));
}

// Decides whether the training file still shown may serve the network now held, after Create or
// LoadNetwork has replaced it. Data for 4 inputs and 2 outputs is kept for a new network with 4
// and 2, and forgotten for one with 5 and 2.
void Tfwrdfrm::SyncTrainingActions() {
    MLPStructure network;
    const bool fits = trainingFile_.Shown() && Engine().AliasExists(kTrainingData) &&
                      Engine().QueryMLPStructure(kNetwork, network) == SUCCESS &&
                      DataFits(Engine(), kTrainingData, network.inputs, network.outputs);
    if (fits)
        trainingFile_.Show(BPtrainFile2->text());
    else
        trainingFile_.Forget();
}

void Tfwrdfrm::TrainBackPropagation() {
    EpochRequest request;
    request.trainer = kBPTrainer;
    request.data = kTrainingData;
    if (!ReadEpochSettings(EdtEpochs, EdtLearningRate, EdtMomentum, EdtTerminating, request)) {
        const QString missing = QStringLiteral("Error! One of the MLP training parameters is missing.");
        Status(missing);
        Message(missing);
        return;
    }
    // Events are handled while the epochs run, which is how Esc reaches the Train button, so a
    // second call can arrive here and must not start another loop.
    if (trainingActive_) return;
    trainingActive_ = true;
    // No later line of this method resets the flag, so that is left to this object. A flag left
    // set would turn the next training away at the test above.
    FlagReset active(trainingActive_);
    ControlHourglass hourglass(BtnTrain);
    // What would replace the network under the training is not offered meanwhile.
    OfferControls();
    request.startError = 50.0;

    if (BPtrainFile2->text() == QStringLiteral("None")) LoadTrainingData();
    // TrainGenetic sets remakeBPTrainer_ after a successful run, and this is where it takes
    // effect, before the first epoch.
    RemakeBPTrainerIfStale(Engine(), kBPTrainer, kNetwork, remakeBPTrainer_);
    request.batch = RdoBatch->isChecked();
    // Closing sets this flag even when no training runs. Left standing, it would stop the training
    // that starts now.
    stopTraining_ = false;
    const EpochLoopView view{LblEpochsCompleted, LblRMSError, PrgEpoch, ImgError};
    // A failed epoch ends the loop with the window's own message only.
    const EpochOutcome outcome =
        RunEpochs(Engine(), Desktop(), request, view, stopTraining_, trainedSinceGA_, [] {});
    // LockBPTrainControls was called while the epochs ran and left the Train button enabled for
    // Esc. The postponed lock is carried out now.
    if (trainLockPending_) {
        trainLockPending_ = false;
        BtnTrain->setEnabled(false);
    }
    // Both tests are needed: a loop cut short is not a completed training, and the last epoch can
    // still return a code below zero.
    if (outcome.allRan && outcome.lastResult >= 0) {
        Status(QStringLiteral("MLP BackPropagation Training Completed"));
        Message(QStringLiteral("MLP BackPropagation Training Completed"));
    } else {
        Status(QStringLiteral("MLP BackPropagation Training Unsuccessful"));
        Message(QStringLiteral("MLP BackPropagation Training UnSuccessful"));
    }
}

// Shares trainingActive_ with back-propagation, so neither can start inside the other. gaMemory_
// and trainedSinceGA_ carry over from one run to the next until CloseNetworkAndReset resets them.
void Tfwrdfrm::TrainGenetic() {
    const GAControls controls = gaPage_->Controls();
    GASettings settings;
    if (!ReadGASettings(controls, settings)) {
        const QString missing = QStringLiteral("Error! One of the GA training parameters is missing.");
        Status(missing);
        Message(missing);
        return;
    }
    if (trainingActive_) return;
    trainingActive_ = true;
    FlagReset active(trainingActive_);
    ControlHourglass hourglass(BtnGATrain);

    if (RunGA(Engine(), controls, settings, kGATrainer, kNetwork, kTrainingData, gaMemory_, trainedSinceGA_,
              LblTrainingRMS, [this] { ShowEngineError(); })) {
        // The back-propagation trainer predates this run. The flag has it remade at the next
        // TrainBackPropagation, and lets TakeBackControls offer Train even when no trainer alias
        // exists.
        remakeBPTrainer_ = true;
        Status(QStringLiteral("MLP GA Training Completed "));
        Message(QStringLiteral("MLP GA Training Completed "));
    } else {
        Status(QStringLiteral("MLP GA Training UnSuccessful"));
        Message(QStringLiteral("MLP GA Training UnSuccessful"));
    }
}

// ---- recall

void Tfwrdfrm::Recall() {
    // One call does one step. With both names empty, the first loads the recall data, the second
    // names the output file and the third runs the recall.
    if (EdtRecallFilename->text().isEmpty()) {
        LoadRecallData();
        return;
    }
    if (EdtOutputFilename->text().isEmpty()) {
        ChooseOutputFile();
        return;
    }
    // Success is told only once the output is in its file.
    if (RecallIntoFile(Engine(), kNetwork, kRecallData, kOutput, EdtOutputFilename->text(),
                       [this] { ShowEngineError(); }) != RecallOutcome::Saved) {
        Status(QStringLiteral("MLP Recall NOT Successful"));
        Message(QStringLiteral("MLP Recall NOT Successful"));
        return;
    }
    Status(QStringLiteral("MLP Recall Successful"));
    Message(QStringLiteral("MLP Recall Successful"));
}

void Tfwrdfrm::LoadRecallData() {
    const auto file = ChooseFileToOpen(recallDialog_, kRecallFilter, QStringLiteral("MLP Recall File NOT Opened"));
    if (!file) return;
    // The old data goes before the new load under the same alias, so a failed load leaves no
    // recall data at all.
    DestroyIfExists(kRecallData);
    if (Engine().LoadDataSet(kRecallData, ToStd(*file)) != SUCCESS) {
        ShowEngineError();
        // The file shown before is gone from the engine with its alias.
        recallPage_->ForgetRecallFile();
        Status(QStringLiteral("MLP Recall File NOT Opened"));
        return;
    }
    EdtRecallFilename->setText(*file);
    Status(QStringLiteral("MLP Recall File Opened"));
}

// Only names the file; nothing is written until Recall runs.
void Tfwrdfrm::ChooseOutputFile() {
    const auto file = ChooseFileToSave(outputDialog_, kOutputFilter, QStringLiteral("MLP Output File NOT Opened"));
    if (!file) return;
    EdtOutputFilename->setText(*file);
    if (!EdtRecallFilename->text().isEmpty()) Status(QStringLiteral("MLP Output File Opened"));
}

// ---- viewers

void Tfwrdfrm::ViewNetwork() {
    // After a close the title is "MLP" and the name is empty, so the right side is "MLP " with a
    // trailing space. The two differ and nothing is viewed.
    if (windowTitle() == QStringLiteral("MLP ") + networkFileName_)
        View(networkFileName_, QStringLiteral("MLP Network File Viewed"));
}

void Tfwrdfrm::ViewTraining() {
    // The label names the loaded file, the dialog the last one chosen. They can differ after a
    // refused file, and then nothing is viewed.
    if (BPtrainFile2->text() == trainingDialog_.Last())
        View(trainingDialog_.Last(), QStringLiteral("MLP Training File Viewed"));
}

void Tfwrdfrm::ViewRecall() {
    if (EdtRecallFilename->text() == recallDialog_.Last())
        View(recallDialog_.Last(), QStringLiteral("MLP Recall File Viewed"));
    else
        ChooseOutputFile();
}

void Tfwrdfrm::ViewOutput() {
    // The recall wrote the name with its extension completed.
    if (!EdtOutputFilename->text().isEmpty() && !outputDialog_.Last().isEmpty())
        View(WithExtension(outputDialog_.Last(), QStringLiteral(".out")), QStringLiteral("MLP Output File Viewed"));
}

// ---- closing

void Tfwrdfrm::CloseNetworkAndReset() {
    // A training still running stops after its current epoch.
    stopTraining_ = true;
    // With its network closed the window has no current file: Save of the
    // next network asks for one rather than overwrite the closed one's.
    networkFileName_.clear();
    // kTrainingData is not in this list: the training set stays in the engine, and closeEvent
    // destroys it.
    for (const char* alias : {kNetwork, kBPTrainer, kGATrainer, kRecallData}) DestroyIfExists(alias);
    ImgError->Clear();
    // Clearing empties what the pages show, locking closes them to input. The Create page alone is
    // unlocked, since a new network starts there.
    ClearCreateControls();
    ClearBPTrainControls();
    ClearGATrainControls();
    ClearRecallControls();
    LockBPTrainControls();
    LockGATrainControls();
    LockRecallControls();
    UnlockCreateControls();
    DisableNetworkMenus();
    // The trainers these describe are gone.
    remakeBPTrainer_ = trainedSinceGA_ = false;
    gaMemory_ = GATrainerMemory();
    // Statuses left by the clearing or by earlier errors do not outlive the objects.
    Status(QString());
}

void Tfwrdfrm::CloseAll() {
    CloseNetworkAndReset();
    // Set after the reset, which ends by blanking the status line.
    Status(QStringLiteral("MLP Files All Closed"));
}

} // namespace quillon
