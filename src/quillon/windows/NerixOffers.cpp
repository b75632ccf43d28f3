// What the Nerix window offers: after every event, each control whose object
// the engine does not hold, or that no longer belongs to the network shown,
// is taken back, what the engine holds for it is offered, and each menu item
// follows its button.
#include "quillon/adapters/FileNames.h"
#include "quillon/windows/NerixWindow.h"

namespace quillon {

void Tnerixfrm::TakeBackControls() {
    NB3Lib& engine = Engine();
    NerixStructure network;
    const bool held = engine.QueryNerixStructure(kNetwork, network) == SUCCESS;
    const bool training = trainingActive_;
    const bool trainingReady = held && trainingFile_.Ready(engine, kTrainingData, network.inputs, network.outputs);
    const bool labels = engine.AliasExists(kLabels);
    const bool labelsFit = held && labels && labelsFit_ == LabelCounts(network);
    const bool rules = engine.AliasExists(kRules);

    // A running training owns the network and its training set: nothing
    // that would replace either (Create, a network or training file, rule
    // insertion) is offered meanwhile. The Create page is open while its
    // edits take typing; rules are inserted from a rule file loaded while
    // the rule page is open, when a trial insertion of that rule set worked.
    Offer({BtnCreate}, !training && !EdtInputs->isReadOnly());
    Offer({MnuLoadNetwork}, !training);
    Offer({MnuLoadTraining}, held && !training);
    Offer({BtnInsertRules}, !training && rules && rulesInsertable_ && rulesLoaded_ && BtnLoadRules->isEnabled());
    Offer({MnuSave, MnuSaveAs}, held);
    TakeBack({BtnLabelNerix}, held);
    TakeBack({MnuLoadLabel}, held);
    // Viewers harm nothing: offered during a training too.
    Offer({BtnViewNetwork},
          Viewable(windowTitle() == QStringLiteral("Nerix ") + networkFileName_, networkFileName_));
    // Train stays while its training runs, so Esc can reach it; its menu
    // item and the genetic training could only be refused then.
    TakeBack({BtnTrain}, training || trainingReady);
    Offer({BtnGATrain}, !training && trainingReady && !gaPage_->Locked());
    TakeBack({BtnViewTrainingFile, BtnViewTraining},
             Viewable(LblTrainName->text() == trainingDialog_.Last(), trainingDialog_.Last()));

    // However the recall file was loaded, the output file can be chosen and
    // Recall runs (asking for the output file when none is chosen yet; rows
    // that do not fit the network get the engine's reason).
    TakeBack({BtnOpenRecall}, held);
    const bool recall = held && recallPage_->Loaded(engine, kRecallData);
    Offer({BtnOpenOutput, BtnRecall}, recall);
    const bool recallOpen = BtnOpenRecall->isEnabled();
    Offer({BtnViewRecall},
          recallOpen && Viewable(EdtRecallNerix->text() == recallDialog_.Last(), recallDialog_.Last()));
    Offer({BtnViewOutput}, recallOpen && Viewable(EdtOutputNerix->text() == outputDialog_.Last(),
                                                  WithExtension(outputDialog_.Last(), QStringLiteral(".out"))));

    TakeBack({BtnExtractRules}, labelsFit);
    TakeBack({BtnOpenLabel}, labels);
    TakeBack({BtnViewLabel}, Viewable(EdtLabelFile->text() == labelSaveDialog_.Last(), labelSaveDialog_.Last()));
    TakeBack({MnuViewLabel}, Viewable(EdtLabelFile->text() == labelOpenDialog_.Last(), labelOpenDialog_.Last()));
    // The rule files and their viewers go with the rule set they were saved
    // from or loaded into.
    TakeBack({BtnSaveRules}, rules);
    TakeBack({ViewOutRulesBtn}, rules && Viewable(rulesSaved_, ruleSaveDialog_.Last()));
    TakeBack({ViewInRulesBtn}, rules && Viewable(rulesLoaded_, ruleOpenDialog_.Last()));

    Follow(MnuCreateNetwork, BtnCreate);
    Follow(MnuViewNetwork, BtnViewNetwork);
    Offer({MnuBackPropagation}, !training && BtnTrain->isEnabled());
    Follow(MnuGeneticAlgorithm, BtnGATrain);
    Follow(MnuViewTraining, BtnViewTrainingFile);
    Follow(MnuLoadRecall, BtnOpenRecall);
    Follow(MnuRecall, BtnRecall);
    Follow(MnuViewRecall, BtnViewRecall);
    Follow(MnuViewOutput, BtnViewOutput);
    Follow(MnuSaveAsLabel, BtnOpenLabel);
    Follow(MnuSaveAsRule, BtnSaveRules);
    Follow(MnuViewRule, ViewOutRulesBtn);
}

std::array<int, 4> Tnerixfrm::LabelCounts(const NerixStructure& network) {
    int conditions = 0, actions = 0;
    for (int count : network.condition) conditions += count;
    for (int count : network.action) actions += count;
    return {network.inputs, network.outputs, conditions, actions};
}

} // namespace quillon
