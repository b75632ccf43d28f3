// The Nerix window's labels and fuzzy rules: default labels, label files, rule
// extraction and insertion, rule files.
#include "quillon/adapters/FileNames.h"
#include "quillon/client/NumberText.h"
#include "quillon/windows/NerixWindow.h"

namespace quillon {

void Tnerixfrm::Label() {
    DestroyIfExists(kLabels);
    labelsFit_.reset();
    NerixStructure network;
    if (Engine().LabelNerixNetwork(kNetwork, kLabels) != SUCCESS) {
        ShowEngineError();
        Status(QStringLiteral("Nerix Label NOT Successful"));
        return;
    }
    if (Engine().QueryNerixStructure(kNetwork, network) == SUCCESS) labelsFit_ = LabelCounts(network);
    Message(QStringLiteral("Label Successful"));
    Status(QStringLiteral("Nerix Label Successful"));
    SetEnabled({BtnExtractRules, EdtThresIn, EdtThresOut, BtnOpenLabel}, true);
    MnuSaveAsLabel->setEnabled(true);
}

void Tnerixfrm::LoadLabelFile() {
    // A cancelled dialog changes nothing.
    const auto file =
        ChooseFileToOpen(labelOpenDialog_, kLabelFilter, QStringLiteral("Nerix Label File NOT Loaded"));
    if (!file) return;
    DestroyIfExists(kLabels);
    labelsFit_.reset();
    SetEnabled({BtnViewLabel, BtnExtractRules, EdtThresIn, EdtThresOut}, true);
    if (Engine().LoadNerixLabels(kLabels, ToStd(*file)) < 0) {
        ShowEngineError();
        // The label set shown before went with its alias; with none held,
        // Label is the way to default ones.
        EdtLabelFile->clear();
        BtnLabelNerix->setEnabled(true);
        Status(QStringLiteral("Nerix Label File NOT Loaded"));
        return;
    }
    EdtLabelFile->setText(*file);
    // Saving the labels, from the menu and its picture button alike.
    SetEnabled({MnuSaveAsLabel, MnuViewLabel}, true);
    BtnOpenLabel->setEnabled(true);
    BtnLabelNerix->setEnabled(false);
    TryLabelsOnNetwork();
}

void Tnerixfrm::TryLabelsOnNetwork() {
    // The engine compares labels with a network only as it extracts: a trial
    // extraction, whose rules are dropped at once, tells whether they fit.
    NerixStructure network;
    bool fits = false;
    if (Engine().QueryNerixStructure(kNetwork, network) == SUCCESS) {
        DestroyIfExists(kLabelTrial);
        fits = Engine().ExtractRules(kNetwork, kLabels, kLabelTrial, 1.0, 1.0) == SUCCESS;
        DestroyIfExists(kLabelTrial);
    }
    if (fits) {
        labelsFit_ = LabelCounts(network);
        Status(QStringLiteral("Nerix Label File Loaded"));
    } else {
        Status(QStringLiteral("Nerix Label File Loaded: its labels do not fit the network"));
    }
}

void Tnerixfrm::SaveLabelFile() {
    const auto file =
        ChooseFileToSave(labelSaveDialog_, kLabelFilter, QStringLiteral("Nerix Label File NOT Saved"));
    if (!file) return;
    labelSaveDialog_.Complete(QStringLiteral(".lab"));
    const QString name = labelSaveDialog_.Last();
    if (Engine().SaveNerixLabels(kLabels, ToStd(name)) < 0) {
        ShowEngineError();
        Status(QStringLiteral("Nerix Label File NOT Saved"));
        return;
    }
    EdtLabelFile->setText(name);
    BtnViewLabel->setEnabled(true);
    Status(QStringLiteral("Nerix Label File Saved"));
}

void Tnerixfrm::ExtractRules() {
    const QString failed = QStringLiteral("Rule Extraction NOT Successful");
    // Both thresholds are read before anything goes: a typo leaves the rules held.
    double thresholdIn = 0.0, thresholdOut = 0.0;
    try {
        thresholdIn = ParseReal(ToStd(EdtThresIn->text()));
        thresholdOut = ParseReal(ToStd(EdtThresOut->text()));
    } catch (const ConversionError& e) {
        Message(QString::fromUtf8(e.what()));
        Status(failed);
        return;
    }
    DestroyIfExists(kRules);
    rulesInsertable_ = false;
    if (Engine().ExtractRules(kNetwork, kLabels, kRules, thresholdIn, thresholdOut) != SUCCESS) {
        ShowEngineError();
        Status(failed);
        Message(failed);
        return;
    }
    MnuSaveAsRule->setEnabled(true);
    BtnSaveRules->setEnabled(true);
    StatusOfRulesHeld(QStringLiteral("Nerix Rules Extracted"));
    Message(QStringLiteral("Rule Extraction Successful"));
}

void Tnerixfrm::SaveRules() {
    rulesSaved_ = false;
    if (const auto file =
            ChooseFileToSave(ruleSaveDialog_, kRuleSaveFilter, QStringLiteral("Nerix Rules NOT Saved"))) {
        ruleSaveDialog_.Complete(QStringLiteral(".rul"));
        const QString name = ruleSaveDialog_.Last();
        if (Engine().SaveFuzzyRules(kRules, ToStd(name)) < 0) {
            ShowEngineError();
            Status(QStringLiteral("Nerix Rules NOT Saved"));
        } else {
            Status(QStringLiteral("Nerix Rules Saved"));
        }
    }
    MnuViewRule->setEnabled(true);
    rulesSaved_ = true;
    ViewOutRulesBtn->setEnabled(true);
}

void Tnerixfrm::LoadRules() {
    const auto file = ChooseFileToOpen(ruleOpenDialog_, kRuleOpenFilter, QStringLiteral("Nerix Rules NOT Loaded"));
    if (!file) return;
    DestroyIfExists(kRules);
    rulesInsertable_ = false;
    if (Engine().LoadFuzzyRules(kRules, ToStd(*file)) < 0) {
        ShowEngineError();
        // The rules held before went with their alias: nothing is left to
        // insert, view or save.
        SetEnabled({BtnInsertRules, ViewInRulesBtn, BtnSaveRules}, false);
        MnuSaveAsRule->setEnabled(false);
        rulesLoaded_ = false;
        Status(QStringLiteral("Nerix Rules NOT Loaded"));
        return;
    }
    SetEnabled({BtnInsertRules, ViewInRulesBtn}, true);
    rulesLoaded_ = true;
    StatusOfRulesHeld(QStringLiteral("Nerix Rules Loaded"));
}

void Tnerixfrm::StatusOfRulesHeld(const QString& done) {
    // Insertion depends on the rule set alone: a trial insertion, whose
    // network is dropped at once, tells whether Insert Rules can ever work on
    // it (a set without rules cannot), and the engine's reason if not.
    DestroyIfExists(kInserted);
    rulesInsertable_ = Engine().InsertRules(kRules, kInserted) == SUCCESS;
    const QString reason = rulesInsertable_ ? QString() : EngineError(Engine());
    DestroyIfExists(kInserted);
    Status(rulesInsertable_ ? done : done + QStringLiteral(", but they cannot be inserted: ") + reason);
}

void Tnerixfrm::InsertRules() {
    const QString failed = QStringLiteral("Rule Insertion NOT Successful");
    // The new network is built aside and takes the window's alias only once
    // it exists, so rules the engine refuses leave the network as it was.
    DestroyIfExists(kInserted);
    if (Engine().InsertRules(kRules, kInserted) != SUCCESS) {
        ShowEngineError();
        Status(failed);
        Message(failed);
        return;
    }
    DestroyIfExists(kNetwork);
    const bool placed = Engine().CopyObject(kInserted, kNetwork) == SUCCESS;
    if (!placed) ShowEngineError();
    DestroyIfExists(kInserted);
    NerixStructure structure;
    if (!placed || Engine().QueryNerixStructure(kNetwork, structure) != SUCCESS) {
        Status(failed);
        Message(failed);
        ForgetNetwork();
        return;
    }
    // Another network: no file holds it, so Save asks for a name. A trainer
    // made for the old network would bring its shape back; the results shown
    // are the old network's.
    ForgetNetworkFile(networkFileName_, QStringLiteral("Nerix"));
    DestroyIfExists(kGATrainer);
    gaMemory_ = GATrainerMemory();
    ClearResults();
    ShowStructure(structure);
    DropDataThatNoLongerFits(structure);
    MnuSaveAsRule->setEnabled(true);
    BtnSaveRules->setEnabled(true);
    Status(QStringLiteral("Nerix Rules Inserted"));
    Message(QStringLiteral("Rule Insertion Successful"));
}

void Tnerixfrm::ViewSavedLabel() {
    if (EdtLabelFile->text() == labelSaveDialog_.Last())
        View(labelSaveDialog_.Last(), QStringLiteral("Nerix Label File Viewed"));
}

void Tnerixfrm::ViewOpenedLabel() {
    if (EdtLabelFile->text() == labelOpenDialog_.Last())
        View(labelOpenDialog_.Last(), QStringLiteral("Nerix Label File Viewed"));
}

void Tnerixfrm::ViewSavedRules() {
    const QString viewed = QStringLiteral("Nerix Rules Viewed");
    if (rulesSaved_ && !ruleSaveDialog_.Last().isEmpty())
        View(ruleSaveDialog_.Last(), viewed);
    else
        Status(viewed);
}

void Tnerixfrm::ViewLoadedRules() {
    const QString viewed = QStringLiteral("Nerix Rules Viewed");
    if (rulesLoaded_ && !ruleOpenDialog_.Last().isEmpty())
        View(ruleOpenDialog_.Last(), viewed);
    else
        Status(viewed);
}

} // namespace quillon
