/*
 * Builds the page where a recall file and an output file are chosen, and runs a network over
 * loaded data into a file. The page keeps no flags of its own: whether recall data counts as
 * loaded is read from its widgets and from the engine. The recall itself is a free function that
 * touches no widget, so the caller passes in the aliases, the file name and the way to show
 * errors.
 */
#include "quillon/windows/RecallPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "quillon/adapters/FileNames.h"
#include "quillon/windows/WindowKit.h"

namespace quillon {

RecallPage::RecallPage(const RecallPageTexts& texts, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // The group has no parent until the layout takes it below, which makes the page its owner.
    auto* group = new QGroupBox(QStringLiteral("Recall Files"));
    auto* grid = new QGridLayout(group);
    EdtRecall = MakeEdit(texts.recallEdit);
    EdtOutput = MakeEdit(texts.outputEdit);
    EdtRecall->setReadOnly(true);
    EdtOutput->setReadOnly(true);
    BtnOpenRecall = MakeButton("BtnOpenRecall", QStringLiteral("Open..."));
    BtnViewRecall = MakeButton("BtnViewRecall", QStringLiteral("View"));
    BtnOpenOutput = MakeButton("BtnOpenOutput", QStringLiteral("Choose..."));
    BtnViewOutput = MakeButton("BtnViewOutput", QStringLiteral("View"));
    BtnOpenRecall->setToolTip(texts.openRecallTip);
    BtnViewRecall->setToolTip(QStringLiteral("View Recall File"));
    BtnOpenOutput->setToolTip(QStringLiteral("Choose Output File"));
    BtnViewOutput->setToolTip(QStringLiteral("View Output File"));
    AddRow(grid, 0, texts.recallCaption, EdtRecall);
    grid->addWidget(BtnOpenRecall, 0, 2);
    grid->addWidget(BtnViewRecall, 0, 3);
    AddRow(grid, 1, texts.outputCaption, EdtOutput);
    grid->addWidget(BtnOpenOutput, 1, 2);
    grid->addWidget(BtnViewOutput, 1, 3);
    layout->addWidget(group);
    BtnRecall = MakeButton("BtnRecall", QStringLiteral("Recall"));
    layout->addWidget(BtnRecall, 0, Qt::AlignRight);
    layout->addStretch();
    // Has to come after every edit and button is made, since it uses them all.
    Lock();
}

// The file names stay in the edits; only Clear empties them.
void RecallPage::Lock() {
    SetReadOnly({EdtRecall, EdtOutput}, true);
    SetEnabled({BtnOpenRecall, BtnViewRecall, BtnOpenOutput, BtnViewOutput, BtnRecall}, false);
}

void RecallPage::Clear() {
    EdtRecall->clear();
    EdtOutput->clear();
}

// The output file name and the enabled state of the buttons stay as they were.
void RecallPage::ForgetRecallFile() { EdtRecall->clear(); }

// An enabled Open button stands for an unlocked page. While it is disabled or the edit is empty,
// the engine is not asked.
bool RecallPage::Loaded(NB3Lib& engine, const std::string& data) const {
    return BtnOpenRecall->isEnabled() && !EdtRecall->text().isEmpty() && engine.AliasExists(data);
}

// NotRecalled means the save was never tried; NotSaved means the recall worked but its result was
// not written. Either way showError has run once.
RecallOutcome RecallIntoFile(NB3Lib& engine, const std::string& network, const std::string& data,
                             const std::string& output, const QString& file, const std::function<void()>& showError) {
    // The output alias is shared by the windows: a leftover is replaced.
    engine.DestroyIfExists(output);
    if (engine.RecallNetwork(network, data, output) != SUCCESS) {
        showError();
        return RecallOutcome::NotRecalled;
    }
    const QString name = WithExtension(file, QStringLiteral(".out"));
    const bool saved = engine.SaveDataSet(output, ToStd(name)) == SUCCESS;
    if (!saved) showError();
    // The result is dropped even when the save failed, so NotSaved leaves nothing to save again
    // without a new recall.
    engine.DestroyIfExists(output);
    return saved ? RecallOutcome::Saved : RecallOutcome::NotSaved;
}

} // namespace quillon
