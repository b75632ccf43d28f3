// The Nerix window's labels and fuzzy rules: default labels, label files, rule
// extraction and insertion, rule files.
#include "quillon/adapters/FileNames.h"
#include "quillon/client/NumberText.h"
#include "quillon/windows/NerixWindow.h"

namespace quillon {

void Tnerixfrm::Label() {
    DestroyIfExists(kLabels);
    if (Engine().LabelNerixNetwork(kNetwork, kLabels) != SUCCESS) {
        ShowEngineError();
        return;
    }
    Message(QStringLiteral("Label Successful"));
    Status(QStringLiteral("Nerix Label Successful"));
    SetEnabled({BtnExtractRules, EdtThresIn, EdtThresOut, BtnOpenLabel}, true);
    MnuSaveAsLabel->setEnabled(true);
}

void Tnerixfrm::LoadLabelFile() {
    if (const auto file = labelOpenDialog_.Open(Desktop(), this, kLabelFilter)) {
        DestroyIfExists(kLabels);
        if (Engine().LoadNerixLabels(kLabels, ToStd(*file)) < 0) {
            ShowEngineError();
        } else {
            EdtLabelFile->setText(*file);
            SetEnabled({MnuSaveAsLabel, MnuViewLabel}, true);
        }
    }
    SetEnabled({BtnViewLabel, BtnExtractRules, EdtThresIn, EdtThresOut}, true);
    BtnLabelNerix->setEnabled(false);
}

void Tnerixfrm::SaveLabelFile() {
    const auto file = labelSaveDialog_.Save(Desktop(), this, kLabelFilter);
    if (!file) return;
    labelSaveDialog_.Complete(QStringLiteral(".lab"));
    const QString name = labelSaveDialog_.Last();
    if (Engine().SaveNerixLabels(kLabels, ToStd(name)) < 0) {
        ShowEngineError();
        return;
    }
    EdtLabelFile->setText(name);
    BtnViewLabel->setEnabled(true);
}

void Tnerixfrm::ExtractRules() {
    DestroyIfExists(kRules);
    const double thresholdIn = ParseReal(ToStd(EdtThresIn->text()));
    const double thresholdOut = ParseReal(ToStd(EdtThresOut->text()));
    if (Engine().ExtractRules(kNetwork, kLabels, kRules, thresholdIn, thresholdOut) != SUCCESS) {
        ShowEngineError();
        Message(QStringLiteral("Rule Extraction NOT Successful"));
        return;
    }
    MnuSaveAsRule->setEnabled(true);
    BtnSaveRules->setEnabled(true);
    Status(QStringLiteral("Nerix Rules Extracted"));
    Message(QStringLiteral("Rule Extraction Successful"));
}

void Tnerixfrm::SaveRules() {
    rulesSaved_ = false;
    if (const auto file = ruleSaveDialog_.Save(Desktop(), this, kRuleSaveFilter)) {
        ruleSaveDialog_.Complete(QStringLiteral(".rul"));
        const QString name = ruleSaveDialog_.Last();
        if (Engine().SaveFuzzyRules(kRules, ToStd(name)) < 0) ShowEngineError();
    }
    MnuViewRule->setEnabled(true);
    rulesSaved_ = true;
    ViewOutRulesBtn->setEnabled(true);
}

void Tnerixfrm::LoadRules() {
    const auto file = ruleOpenDialog_.Open(Desktop(), this, kRuleOpenFilter);
    if (!file) return;
    DestroyIfExists(kRules);
    if (Engine().LoadFuzzyRules(kRules, ToStd(*file)) < 0) {
        ShowEngineError();
        // The rules held before went with their alias: nothing is left to
        // insert, view or save.
        SetEnabled({BtnInsertRules, ViewInRulesBtn, BtnSaveRules}, false);
        MnuSaveAsRule->setEnabled(false);
        rulesLoaded_ = false;
        return;
    }
    SetEnabled({BtnInsertRules, ViewInRulesBtn}, true);
    rulesLoaded_ = true;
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
    // A trainer made for the old network would bring its shape back; the
    // results shown are the old network's.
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
    if (rulesSaved_ && !ruleSaveDialog_.Last().isEmpty()) Desktop().ViewFile(ruleSaveDialog_.Last());
    Status(QStringLiteral("Nerix Rules Viewed"));
}

void Tnerixfrm::ViewLoadedRules() {
    if (rulesLoaded_ && !ruleOpenDialog_.Last().isEmpty()) Desktop().ViewFile(ruleOpenDialog_.Last());
    Status(QStringLiteral("Nerix Rules Viewed"));
}

} // namespace quillon
