// The Nerix window's network, recall, viewer and closing actions.
#include <algorithm>
#include <memory>

#include "quillon/adapters/FileNames.h"
#include "quillon/client/NumberText.h"
#include "quillon/windows/MembershipEditors.h"
#include "quillon/windows/NerixWindow.h"

namespace quillon {

namespace {

// Counts beyond this would only build huge lists the engine refuses anyway.
constexpr int kMaxVariables = 100000;

} // namespace

// ---- network

void Tnerixfrm::Create() {
    // The old network goes before any field is read, so a Create that fails on a mistyped number
    // still leaves the window without a network. That is why the failure path below ends in
    // ForgetNetwork.
    DestroyIfExists(kNetwork);
    ForgetNetworkFile(networkFileName_, QStringLiteral("Nerix"));
    // Every problem is reported; the reading goes on so the user sees them all.
    bool readable = true;
    int inputs = 0, outputs = 0, rules = 0;
    // An unreadable or oversized number clears readable and so blocks the engine call. A number of
    // zero or less only brings a message and leaves readable set, so the engine still gets to
    // judge it. With inputs "x", outputs "0" and rules "5", the user sees both complaints and the
    // engine is not called.
    if (!ReadInteger(EdtInputs->text(), inputs)) {
        Status(QStringLiteral("Error! Number of inputs must be a positive integer"));
        readable = false;
    } else if (inputs <= 0) {
        Message(QStringLiteral("Number of Inputs must be >= 1"));
    } else if (inputs > kMaxVariables) {
        Message(QStringLiteral("Number of Inputs must be <= %1").arg(kMaxVariables));
        readable = false;
    }
    if (!ReadInteger(EdtOutputs->text(), outputs)) {
        Status(QStringLiteral("Error! Number of outputs must be a positive integer"));
        readable = false;
    } else if (outputs <= 0) {
        Message(QStringLiteral("Number of Outputs must be >= 1"));
    } else if (outputs > kMaxVariables) {
        Message(QStringLiteral("Number of Outputs must be <= %1").arg(kMaxVariables));
        readable = false;
    }
    if (!ReadInteger(EdtRules->text(), rules)) {
        Status(QStringLiteral("Error! Number of rules must be a positive integer"));
        readable = false;
    } else if (rules <= 0) {
        // Rules size no list in this window, so they are not held to kMaxVariables as inputs and
        // outputs are.
        Message(QStringLiteral("Number of Rules must be >= 1"));
    }
    bool countsAboveOne = true;
    // Once the input editor has been used, conditionCounts_ holds its values and EdtMembers is no
    // longer read. Otherwise the single count is repeated for every input.
    if (!inputMFsEdited_) {
        int members = 0;
        if (!ReadInteger(EdtMembers->text(), members)) {
            Status(QStringLiteral("Error! Number of membership functions must be a positive integer"));
            readable = false;
        } else {
            // The clamp keeps a negative or huge input count from becoming the length of the list:
            // 4 inputs with 3 members give 3, 3, 3, 3, while -2 inputs give an empty list and
            // 200000 inputs stop at 100000 entries.
            conditionCounts_.assign(std::clamp(inputs, 0, kMaxVariables), members);
            if (members < 2) {
                Message(QStringLiteral("Error! Number of membership functions must be >= 2"));
                countsAboveOne = false;
            }
        }
    }
    if (!outputMFsEdited_) {
        int actions = 0;
        if (!ReadInteger(EdtActions->text(), actions)) {
            Status(QStringLiteral("Error! Number of Action functions must be a positive integer"));
            readable = false;
        } else {
            actionCounts_.assign(std::clamp(outputs, 0, kMaxVariables), actions);
            if (actions < 2) {
                Message(QStringLiteral("Error! Number of Action functions must be >= 2"));
                countsAboveOne = false;
            }
        }
    }

    // Starts as a failure, so input that never reaches the engine takes the same path below as a
    // network the engine refuses.
    int result = -1;
    if (readable && countsAboveOne) {
        result = Engine().CreateNerixNetwork(kNetwork, inputs, conditionCounts_, rules, actionCounts_, outputs);
        // The engine's reason comes before the window's own word.
        if (result < 0) ShowEngineError();
    }
    if (result < 0) {
        Status(QStringLiteral("Create Nerix NOT successful"));
        Message(QStringLiteral("Create Nerix NOT successful"));
        // No network was made (the old one went first): nothing to train, recall or save.
        ForgetNetwork();
        return;
    }
    createdOnce_ = true;
    ClearResults();
    LockCreateControls();
    MnuLoadLabel->setEnabled(true);
    BtnLoadRules->setEnabled(true);
    Status(QStringLiteral("Create Nerix successful"));
    Message(QStringLiteral("Nerix Network Created Successfully, Remember to Save it"));
    UnlockBPTrainControls();
    UnlockGATrainControls();
    UnlockRecallControls();
    BtnLabelNerix->setEnabled(true);
    // Done after the unlocks, so these two start disabled for the new network whatever the unlocks
    // enabled.
    SetEnabled({BtnExtractRules, BtnViewLabel}, false);
    // Training waits for a training file loaded for this network, from menu and buttons alike.
    trainingFile_.Forget();
}

void Tnerixfrm::LoadNetwork() {
    const auto file = ChooseFileToOpen(networkDialog_, kNetworkFilter, QStringLiteral("Nerix Network NOT Loaded"));
    // A cancelled dialog returns before anything is destroyed, so the current network and its
    // results stay as they are.
    if (!file) return;
    DestroyIfExists(kNetwork);
    setWindowTitle(QStringLiteral("Nerix"));
    // The old network's training results go with it, whether or not the file loads.
    ClearResults();
    const QString notLoaded = QStringLiteral("Nerix Network NOT Loaded");
    if (Engine().LoadNerixNetwork(kNetwork, ToStd(*file)) < 0) {
        ShowEngineError();
        ForgetNetwork();
        Status(notLoaded);
        return;
    }
    // A network of another kind is refused before it names the window.
    NerixStructure structure;
    // The query doubles as the check of the network's kind. By now the alias exists in the engine,
    // so a refusal has to go through ForgetNetwork, which destroys it again.
    if (Engine().QueryNerixStructure(kNetwork, structure) != SUCCESS) {
        Message(QStringLiteral("Error! Not a Nerix network"));
        ForgetNetwork();
        Status(notLoaded);
        return;
    }
    // Set only after both the load and the query succeeded, because Save writes to this name
    // without asking.
    networkFileName_ = *file;
    setWindowTitle(QStringLiteral("Nerix ") + *file);
    ShowStructure(structure);

    UnlockBPTrainControls();
    UnlockGATrainControls();
    UnlockRecallControls();
    BtnLabelNerix->setEnabled(true);
    SetEnabled({BtnExtractRules, BtnViewLabel}, false);
    // Training waits for a training file loaded for this network.
    trainingFile_.Forget();
    LockCreateControls();
    Status(QStringLiteral("Nerix Network Loaded"));
    MnuLoadLabel->setEnabled(true);
    SetEnabled({BtnOpenRecall, BtnLoadRules}, true);
}

void Tnerixfrm::ShowStructure(const NerixStructure& structure) {
    EdtInputs->setText(QString::number(structure.inputs));
    EdtOutputs->setText(QString::number(structure.outputs));
    EdtRules->setText(QString::number(structure.rules));
    // Only the first count is shown, though each input may have its own: counts of 3, 5, 2 appear
    // as 3. An empty list blanks the edit, as front() must not be called on it.
    EdtMembers->setText(structure.condition.empty() ? QString() : QString::number(structure.condition.front()));
    EdtActions->setText(structure.action.empty() ? QString() : QString::number(structure.action.front()));
}

void Tnerixfrm::ClearResults() {
    ClearEpochView({LblNumberEpochsNerix, LblRMSErrorNerix, PrgRMSErrorNerix, ImgRMSErrorNerix});
    LblTrainingError->setText(QStringLiteral("None"));
}

// Checks data already loaded against the given structure and drops what does not match. For a
// network of 4 inputs and 2 outputs, a training set of 4 and 1 goes, while a recall set with 4
// inputs stays whatever its outputs.
void Tnerixfrm::DropDataThatNoLongerFits(const NerixStructure& structure) {
    if (trainingFile_.Shown() && !DataFits(Engine(), kTrainingData, structure.inputs, structure.outputs)) {
        DestroyIfExists(kTrainingData);
        trainingFile_.Forget();
    }
    // Recall reads the input columns only.
    DataStructure recall;
    // The order of the tests matters: with no recall file shown the engine is not asked, and
    // recall.inputs is looked at only after a query that succeeded.
    if (!EdtRecallNerix->text().isEmpty() &&
        (Engine().QueryDataStructure(kRecallData, recall) != SUCCESS || recall.inputs != structure.inputs)) {
        DestroyIfExists(kRecallData);
        recallPage_->ForgetRecallFile();
    }
}

// The shared way out of a failed Create or load. It may be called whether or not the alias still
// exists, and leaves the create controls as the way to start again.
void Tnerixfrm::ForgetNetwork() {
    DestroyIfExists(kNetwork);
    // No file names a network the window does not hold, and no results are left of it.
    ForgetNetworkFile(networkFileName_, QStringLiteral("Nerix"));
    setWindowTitle(QStringLiteral("Nerix"));
    ClearResults();
    LockBPTrainControls();
    LockGATrainControls();
    LockRecallControls();
    LockRulesControls();
    UnlockCreateControls();
    UpdateEditorButtons();
    trainingFile_.Forget();
}

void Tnerixfrm::Save() {
    // A network made by Create has no file yet, so its first save asks for one. A failed save
    // below keeps the name, so Save can be tried again on the same file.
    if (networkFileName_.isEmpty()) {
        SaveAs();
        return;
    }
    if (Engine().SaveNerixNetwork(kNetwork, ToStd(networkFileName_)) < 0) {
        ShowEngineError();
        Status(QStringLiteral("Nerix Network NOT Saved"));
    } else {
        Status(QStringLiteral("Nerix Network Saved"));
    }
}

void Tnerixfrm::SaveAs() {
    const auto file = ChooseFileToSave(networkDialog_, kNetworkFilter, QStringLiteral("Nerix Network NOT Saved"));
    if (!file) return;
    // The current file changes only when the save succeeded.
    const QString name = WithExtension(*file, QStringLiteral(".wgt"));
    if (Engine().SaveNerixNetwork(kNetwork, ToStd(name)) < 0) {
        ShowEngineError();
        Status(QStringLiteral("Nerix Network NOT Saved"));
        return;
    }
    Status(QStringLiteral("Nerix Network Saved"));
    networkFileName_ = name;
    setWindowTitle(QStringLiteral("Nerix ") + networkFileName_);
}

// ---- membership-count editors

void Tnerixfrm::EditCounts(QLineEdit* countEdit, QLineEdit* eachEdit, QPushButton* button, const QString& missing,
                           const QString& tooMany,
                           const std::function<std::unique_ptr<MFCountEditor>(int)>& makeEditor, bool& closedValid,
                           std::vector<int>& counts) {
    // The shared body of both editors; the references let it write straight into the caller's
    // validity flag and count list. The button stays enabled only while both texts it depends on
    // are filled in.
    button->setEnabled(!countEdit->text().isEmpty() && !eachEdit->text().isEmpty());
    if (countEdit->text().isEmpty()) {
        Message(missing);
        return;
    }
    const int count = ParseInteger(ToStd(countEdit->text()));
    // The limit itself is allowed: 500 opens the editor, 501 is refused before any widget is
    // built.
    if (count > MFCountEditor::kMaxCount) {
        Message(tooMany.arg(MFCountEditor::kMaxCount));
        return;
    }
    const std::unique_ptr<MFCountEditor> editor = makeEditor(count);
    Desktop().ShowModal(editor.get());
    // The Close button only marks the counts as confirmed. They are read below however the editor
    // was left, and this must happen before editor goes out of scope and takes its edits with it.
    if (editor->ClosedByButton()) closedValid = true;
    editor->ReadCounts(counts);
}

void Tnerixfrm::EditInputMFs() {
    // From here on Create uses conditionCounts_ instead of repeating EdtMembers, until ResetState
    // clears the flag.
    inputMFsEdited_ = true;
    EditCounts(
        EdtInputs, EdtMembers, BtnEditInputMFs, QStringLiteral("Membership Function Inputs not defined"),
        QStringLiteral("Too many inputs to edit one by one (at most %1)"),
        [this](int count) {
            auto editor = std::make_unique<TInMF>(this);
            editor->SetInputCount(count, EdtMembers->text());
            return editor;
        },
        inputsValid_, conditionCounts_);
}

void Tnerixfrm::EditOutputMFs() {
    outputMFsEdited_ = true;
    EditCounts(
        EdtOutputs, EdtActions, BtnEditOutputMFs, QStringLiteral("Membership Function Outputs not defined"),
        QStringLiteral("Too many outputs to edit one by one (at most %1)"),
        [this](int count) {
            auto editor = std::make_unique<TOutMF>(this);
            editor->SetOutputCount(count, EdtActions->text());
            return editor;
        },
        outputsValid_, actionCounts_);
}

// ---- training data

void Tnerixfrm::LoadTrainingData() {
    bool refused = false;
    const auto file = LoadDataFile(trainingDialog_, kTrainingFilter, kTrainingData,
                                   QStringLiteral("Nerix Training Data NOT Loaded"), refused);
    const QString notForNerix = QStringLiteral("Error - Training File is not for Nerix!!");
    // Tested before file, so a refusal is reported even when no file name comes back with it.
    if (refused) {
        trainingFile_.Forget();
        Status(notForNerix);
    }
    if (!file) return;
    NerixStructure network;
    // The data is compared only if the network query succeeded, since network holds no usable
    // counts otherwise. Data that cannot be matched to a network is destroyed again below.
    const bool accepted = Engine().QueryNerixStructure(kNetwork, network) == SUCCESS &&
                          DataFits(Engine(), kTrainingData, network.inputs, network.outputs);
    if (!accepted) {
        DestroyIfExists(kTrainingData);
        trainingFile_.Forget();
        Status(notForNerix);
        Message(notForNerix);
        return;
    }
    UnlockBPTrainControls();
    UnlockGATrainControls();
    // A training that runs keeps its flag: it alone clears it when it ends.
    trainingFile_.Show(*file);
    Status(QStringLiteral("Nerix Training Data Loaded"));
}

// ---- recall

void Tnerixfrm::Recall() {
    // Each call settles one missing piece and returns. With both names empty, the first press asks
    // for the recall file, the second for the output file, and the third runs the recall.
    if (EdtRecallNerix->text().isEmpty()) {
        LoadRecallData();
        return;
    }
    if (EdtOutputNerix->text().isEmpty()) {
        ChooseOutputFile();
        return;
    }
    // Success is told only once the output is in its file.
    const RecallOutcome outcome = RecallIntoFile(Engine(), kNetwork, kRecallData, kOutput, EdtOutputNerix->text(),
                                                 [this] { ShowEngineError(); });
    if (outcome == RecallOutcome::NotRecalled) {
        Status(QStringLiteral("Nerix Recall NOT Successful"));
        return;
    }
    if (outcome == RecallOutcome::NotSaved) {
        Status(QStringLiteral("Save NOT Successful"));
        Message(QStringLiteral("Save NOT Successful"));
        return;
    }
    Status(QStringLiteral("Nerix Recall Successful"));
    Message(QStringLiteral("Nerix Recall Successful"));
}

void Tnerixfrm::LoadRecallData() {
    const auto file =
        ChooseFileToOpen(recallDialog_, kRecallFilter, QStringLiteral("Nerix Recall File NOT Loaded"));
    if (!file) return;
    // The old data goes only once a new file is chosen, so cancelling the dialog keeps it.
    DestroyIfExists(kRecallData);
    if (Engine().LoadDataSet(kRecallData, ToStd(*file)) != SUCCESS) {
        ShowEngineError();
        // The file shown before is gone from the engine with its alias.
        recallPage_->ForgetRecallFile();
        Status(QStringLiteral("Nerix Recall File NOT Loaded"));
        return;
    }
    // This text is also the sign that recall data is loaded: Recall tests it, so it is set only
    // after the engine has accepted the file.
    EdtRecallNerix->setText(*file);
    Status(QStringLiteral("Nerix Recall File Loaded"));
}

void Tnerixfrm::ChooseOutputFile() {
    const auto file =
        ChooseFileToSave(outputDialog_, kOutputFilter, QStringLiteral("Nerix Output File NOT Chosen"));
    if (!file) return;
    // Only the name is kept here; the file itself is written when Recall runs.
    EdtOutputNerix->setText(*file);
    Status(QStringLiteral("Nerix Output File Chosen"));
}

// ---- viewers

void Tnerixfrm::ViewNetwork() {
    // The title serves as the test for a current file. With no file the title is "Nerix" while the
    // comparison gives "Nerix " with a trailing space, so they differ and nothing opens.
    if (windowTitle() == QStringLiteral("Nerix ") + networkFileName_)
        View(networkFileName_, QStringLiteral("Nerix Network File Viewed"));
}

void Tnerixfrm::ViewTraining() {
    if (LblTrainName->text() == trainingDialog_.Last())
        View(trainingDialog_.Last(), QStringLiteral("Nerix Training File Viewed"));
}

void Tnerixfrm::ViewRecall() {
    if (EdtRecallNerix->text() == recallDialog_.Last())
        View(recallDialog_.Last(), QStringLiteral("Nerix Recall File Viewed"));
}

void Tnerixfrm::ViewOutput() {
    // The name is compared as chosen, because the edit holds it without the completed extension;
    // only the name passed to the viewer is completed.
    if (EdtOutputNerix->text() == outputDialog_.Last())
        // The recall wrote the name with its extension completed.
        View(WithExtension(outputDialog_.Last(), QStringLiteral(".out")), QStringLiteral("Nerix Output File Viewed"));
}

// ---- closing

void Tnerixfrm::ResetState() {
    setWindowTitle(QStringLiteral("Nerix"));
    // With its network closed the window has no current file: Save of the
    // next network asks for one rather than overwrite the closed one's.
    networkFileName_.clear();
    // Clearing the edited flags makes the next Create take its counts from EdtMembers and
    // EdtActions again, not from the closed network's lists.
    inputMFsEdited_ = outputMFsEdited_ = false;
    inputsValid_ = outputsValid_ = createdOnce_ = false;
    // A training still running stops after its current epoch.
    stopTraining_ = true;
}

void Tnerixfrm::ResetMenusAndFlags() {
    DisableNetworkMenus();
    rulesLoaded_ = false;
    labelsFit_.reset();
    // The trainers these describe are gone.
    remakeBPTrainer_ = trainedSinceGA_ = false;
    gaMemory_ = GATrainerMemory();
    // Statuses left by the clearing or by earlier errors do not outlive the objects.
    Status(QString());
}

void Tnerixfrm::DestroyAliases() {
    for (const char* alias :
         {kNetwork, kBPTrainer, kTrainingData, kGATrainer, kLWFTrainer, kRecallData, kLabels, kRules})
        DestroyIfExists(alias);
}

// Close All, Exit and the close box leave the window alike.
void Tnerixfrm::CloseAll() { EndWindow(); }

// The order matters. ResetState comes first to tell a running training to stop, the pages are
// cleared before their engine objects go, and the create controls are unlocked while the others
// are locked. ResetMenusAndFlags comes last because it blanks the status line, which the earlier
// steps may have written to.
void Tnerixfrm::EndWindow() {
    ResetState();
    ClearPlot();
    ClearCreateControls();
    ClearBPTrainControls();
    ClearGATrainControls();
    ClearRecallControls();
    ClearRulesControls();
    LockRulesControls();
    DestroyAliases();
    UnlockCreateControls();
    LockBPTrainControls();
    LockGATrainControls();
    LockRecallControls();
    rulesSaved_ = false;
    ResetMenusAndFlags();
}

} // namespace quillon
