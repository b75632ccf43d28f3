// A seeded random walk over the Nerix window, opened from the launcher as the
// program does: after every action, each control offered has its object in
// the engine (labels that fit the network, a rule set that builds a network,
// data that fits), each action that what the engine holds allows is offered,
// each menu item follows its button, and no status or message box tells a
// success the engine did not have. The launcher's button is one of the
// actions: on the window open it changes nothing, also during a training.
// So is the close box: the launcher then opens the window as Exit leaves it.
// With no network held, the Create page is where the next is made.
#include <QTest>

#include "quillon/adapters/FileNames.h"
#include "quillon/windows/NerixWindow.h"
#include "windows/WalkKit.h"

using namespace quillon;
using namespace quillon::test;

namespace {

// Both shapes go into engine commands as they stand, so their wording is engine syntax. They must
// agree with the data files of initTestCase: kShape2 has 2 inputs and 1 output, so a row of
// two.trn holds 3 numbers; kShape3 has 3 and 2, so a row of three.trn holds 5.
const std::string kShape2 = "inputs 2 condition {3, 3} rules 4 action {2} outputs 1";
const std::string kShape3 = "inputs 3 condition {2, 2, 2} rules 3 action {2, 2} outputs 2";

} // namespace

// Actions() supplies the moves and Check() judges the state between them, returning an empty
// string or the first complaint it finds. The sample files are written once and shared by the
// seeds, while the stage is opened and closed around each of them.
class NerixWalkTest : public QObject {
    Q_OBJECT

private:
    // Must stay the first member: the three references below bind to parts of it, and members are
    // initialised in the order of declaration.
    WalkStage stage_{&Tnimbmain::BtnNerix};
    RealEngine& engine_ = stage_.engine;
    FakeUi& ui_ = stage_.ui;
    QTemporaryDir& dir_ = stage_.dir;
    QString train2_, train3_, recall2_, recall3_, net2_, net3_, mlp_, labels2_, labels3_, rules2_, rules3_,
        noRules_;
    // The names are those the commands in LabelsFit() spell out as text, so a change to one has to
    // be made in both places.
    const NetworkInEngine<NerixStructure> held_{&NB3Lib::QueryNerixStructure, "TheNerix", "NerixTrainingData",
                                                "NerixRecallData"};

    // The pointer is fetched anew at each call and dereferenced unchecked, so call this only after
    // init() has opened the stage.
    Tnerixfrm& W() { return *stage_.app->NerixWindow(); }

    // The engine's own verdict on the labels: an extraction from them works.
    bool LabelsFit() {
        // Without a network or labels there is nothing to try, and no command is sent.
        if (!held_.Held() || !Exists("NerixLabelData")) return false;
        // The rules go to WalkTrial and not to NerixRulesData, since Check() reads the latter to
        // decide which rule buttons may be offered; a trial must not change what it measures.
        const bool fits = engine_.Send("renerix network TheNerix labels NerixLabelData rules WalkTrial "
                                       "ThresholdIn 1 ThresholdOut 1") >= 0;
        // Sent whether or not the trial worked, because RulesInsert() uses the same name for a
        // network. The verdict is already stored by then.
        engine_.Send("destroy WalkTrial");
        return fits;
    }
    // The engine's own verdict on the rule set: an insertion from it works.
    bool RulesInsert() {
        // The target is WalkTrial, so the weights of TheNerix stay as the walk left them. No test
        // for NerixRulesData comes first: the engine's return value alone decides, negative
        // meaning refusal.
        const bool inserts = engine_.Send("rinerix rules NerixRulesData network WalkTrial") >= 0;
        engine_.Send("destroy WalkTrial");
        return inserts;
    }
    QString OutputFile() { return WithExtension(W().EdtOutputNerix->text(), ".out"); }

    // Actions and rules are fixed at 2 and 3. The call with "3", "2", "2" therefore enters the
    // counts of kShape3, while "2", "1", "3" differs from kShape2 in having 3 rules where that has
    // 4. Empty members are passed on as they are, to try the refusal.
    void Create(const QString& inputs, const QString& outputs, const QString& members, bool byMenu) {
        Enter(&W(), W().EdtInputs, inputs);
        Enter(&W(), W().EdtOutputs, outputs);
        Enter(&W(), W().EdtMembers, members);
        Enter(&W(), W().EdtActions, "2");
        Enter(&W(), W().EdtRules, "3");
        if (byMenu)
            Choose(&W(), W().MnuCreateNetwork);
        else
            Press(&W(), W().BtnCreate);
    }

    // The steps keep the raw window pointer and this, so the list has to be built after init() and
    // must not outlive the window.
    std::vector<WalkAction> Actions() {
        Tnerixfrm* w = &W();
        const QString dir = dir_.path();
        std::vector<WalkAction> actions = NetworkWindowSteps(
            ui_, w, {dir, net2_, net3_, mlp_, train2_, train3_, recall2_, recall3_},
            {w->EdtEpochsNerix, w->LblNumberEpochsNerix, w->EdtNerixPopSize, w->EdtNerixMinWeight,
             w->EdtNerixMaxWeight, w->EdtNerixGenerations},
            stage_.Launcher());
        const std::vector<WalkAction> own = {
            {"create 2 inputs", [this] { Create("2", "1", "3", false); }},
            {"create 3 inputs by menu", [this] { Create("3", "2", "2", true); }},
            {"create without members", [this] { Create("2", "1", "", false); }},
            Using("edit input counts", w, w->BtnEditInputMFs),
            Using("label", w, w->BtnLabelNerix),
            {"label, thresholds 0, extract",
             [w] {
                 // Labelling, thresholds and extraction form one action, so no random step can
                 // come between them and leave the labels out of step with the network.
                 Press(w, w->BtnLabelNerix);
                 Enter(w, w->EdtThresIn, "0");
                 Enter(w, w->EdtThresOut, "0");
                 Press(w, w->BtnExtractRules);
             }},
            {"label, thresholds 100, extract no rules",
             [w] {
                 // The thresholds stay in the fields afterwards, so later extractions run with 100
                 // until another action enters something else.
                 Press(w, w->BtnLabelNerix);
                 Enter(w, w->EdtThresIn, "100");
                 Enter(w, w->EdtThresOut, "100");
                 Press(w, w->BtnExtractRules);
             }},
            Saving("save labels", ui_, w, dir + "/labels", w->BtnOpenLabel),
            Saving("save labels by menu into no folder", ui_, w, dir + "/no folder/labels", w->MnuSaveAsLabel),
            Opening("load labels of 2 inputs", ui_, w, labels2_, w->MnuLoadLabel),
            Opening("load labels of 3 inputs", ui_, w, labels3_, w->MnuLoadLabel),
            Opening("load missing labels", ui_, w, dir + "/none.lab", w->MnuLoadLabel),
            {"thresholds 0",
             [w] {
                 Enter(w, w->EdtThresIn, "0");
                 Enter(w, w->EdtThresOut, "0");
             }},
            {"threshold typo", [w] { Enter(w, w->EdtThresIn, "abc"); }},
            Using("extract rules", w, w->BtnExtractRules),
            Saving("save rules", ui_, w, dir + "/rules", w->BtnSaveRules),
            Saving("save rules by menu into no folder", ui_, w, dir + "/no folder/rules", w->MnuSaveAsRule),
            Opening("load rules of 2 inputs", ui_, w, rules2_, w->BtnLoadRules),
            Opening("load rules of 3 inputs", ui_, w, rules3_, w->BtnLoadRules),
            Opening("load a file that is no rule file", ui_, w, train2_, w->BtnLoadRules),
            Opening("load a rule file that holds no rules", ui_, w, noRules_, w->BtnLoadRules),
            Using("insert rules", w, w->BtnInsertRules),
            Using("view saved labels", w, w->BtnViewLabel),
            Using("view loaded labels", w, w->MnuViewLabel),
            Using("view saved rules", w, w->MnuViewRule),
            Using("view saved rules by button", w, w->ViewOutRulesBtn),
            Using("view loaded rules", w, w->ViewInRulesBtn),
        };
        actions.insert(actions.end(), own.begin(), own.end());
        // Comes after the insert so that the window's own steps are marked as well as the shared
        // ones. The same marks are handed to ToldWrongly() in Check().
        MarkSteps(actions, ui_, [w] { return w->StatusText(); }, stage_.marks);
        return actions;
    }

    // Goes from needs to dues, then the Create page, then the messages, and stops at the first
    // fault. It is not purely passive: LabelsFit() and RulesInsert() send trial commands to the
    // engine.
    QString Check() {
        // These are functions and not stored values, so the engine is asked when a need, due or
        // claim is evaluated.
        const auto network = [this] { return held_.Held(); };
        const auto labels = [] { return Exists("NerixLabelData"); };
        const auto rules = [] { return Exists("NerixRulesData"); };
        // Needs work in one direction: a control on offer must have its object. A control wrongly
        // greyed out is caught by the dues further down.
        std::vector<Need> needs = NetworkWindowNeeds(&W(), "Nerix", held_,
                                                     [this] { return W().LblTrainName->text(); },
                                                     [this] { return OutputFile(); });
        const std::vector<Need> own = {
            NeedOf(W().MnuLoadLabel, network),
            NeedOf(W().BtnLabelNerix, network),
            NeedOf(W().BtnTrain, [this] { return held_.TrainingFits(); }),
            NeedOf(W().BtnViewRecall, [this] { return FileThere(W().EdtRecallNerix->text()); }),
            NeedOf(W().BtnExtractRules, [this] { return LabelsFit(); }),
            NeedOf(W().BtnOpenLabel, labels),
            NeedOf(W().BtnViewLabel, [this] { return FileThere(W().EdtLabelFile->text()); }),
            NeedOf(W().MnuViewLabel, [this] { return FileThere(W().EdtLabelFile->text()); }),
            NeedOf(W().BtnSaveRules, rules),
            NeedOf(W().BtnInsertRules, [this] { return RulesInsert(); }),
            NeedOf(W().ViewOutRulesBtn, rules),
            NeedOf(W().ViewInRulesBtn, rules),
        };
        needs.insert(needs.end(), own.begin(), own.end());
        auto follows = NetworkWindowFollows(&W());
        // Each pair names the menu item first and the button it follows second.
        follows.insert(follows.end(), {{W().MnuSaveAsLabel, W().BtnOpenLabel},
                                       {W().MnuSaveAsRule, W().BtnSaveRules},
                                       {W().MnuViewRule, W().ViewOutRulesBtn}});
        const QString unmet = Unmet(needs, follows);
        if (!unmet.isEmpty()) return unmet;
        std::vector<Need> dues = NetworkWindowDues(
            &W(), "Nerix", held_, {W().EdtInputs, W().EdtEpochsNerix, W().EdtNerixPopSize, W().LblTrainName},
            W().EdtRecallNerix, [this] { return OutputFile(); });
        // Limits the two recall dues below: while the button that opens a recall file is disabled,
        // neither of them is owed.
        const auto recallOpen = [this] { return W().BtnOpenRecall->isEnabled(); };
        const std::vector<Need> ownDues = {
            NeedOf(W().BtnTrain,
                   [this] {
                       // Stricter than the need for the same button, which asks only that the data
                       // fits. With read-only epochs or "None" as the training name, training is
                       // not owed even if fitting data is in the engine.
                       return !W().EdtEpochsNerix->isReadOnly() && W().LblTrainName->text() != "None" &&
                              held_.TrainingFits();
                   }),
            // However the recall file came, the output file can be chosen.
            NeedOf(W().BtnOpenOutput,
                   [this, recallOpen] {
                       return recallOpen() && !W().EdtRecallNerix->text().isEmpty() && held_.RecallHeld();
                   }),
            NeedOf(W().BtnViewRecall,
                   [this, recallOpen] { return recallOpen() && FileThere(W().EdtRecallNerix->text()); }),
        };
        dues.insert(dues.end(), ownDues.begin(), ownDues.end());
        const QString withheld = Withheld(dues);
        if (!withheld.isEmpty()) return withheld;
        const QString closed = CreatePageClosed(&W(), held_, W().EdtInputs);
        if (!closed.isEmpty()) return closed;

        // Pairs a message with what must be true if it was told. Where the success is a file, the
        // disk is asked: a saved label file needs both the labels in the engine and the file at
        // the path shown.
        const Claims claims = {
            {"Create Nerix successful", network},
            {"Nerix Network Created Successfully, Remember to Save it", network},
            {"Nerix Network Loaded", network},
            {"Nerix Training Data Loaded", [] { return Exists("NerixTrainingData"); }},
            {"Nerix Training Completed", network},
            {"Nerix Training Successful", network},
            {"Nerix GA Training Completed", network},
            {"Nerix Recall File Loaded", [] { return Exists("NerixRecallData"); }},
            {"Nerix Recall Successful", [this] { return FileThere(OutputFile()); }},
            {"Nerix Network Saved", [this] { return FileThere(W().NetworkFileName()); }},
            {"Label Successful", labels},
            {"Nerix Label Successful", labels},
            {"Nerix Label File Loaded", labels},
            {"Nerix Label File Saved", [this, labels] { return labels() && FileThere(W().EdtLabelFile->text()); }},
            {"Rule Extraction Successful", rules},
            {"Nerix Rules Extracted", rules},
            {"Nerix Rules Saved", rules},
            {"Nerix Rules Loaded", rules},
            {"Rule Insertion Successful", [rules, network] { return rules() && network(); }},
            {"Nerix Rules Inserted", [rules, network] { return rules() && network(); }},
        };
        return ToldWrongly(claims, W().StatusText(), ui_, stage_.marks);
    }

    // Builds a throwaway network, labels it and saves the labels. Returns the path, or an empty
    // string if the save was refused.
    QString LabelFile(const QString& name, const std::string& shape) {
        const QString path = dir_.filePath(name);
        engine_.Send("create Nerix alias LabelSource " + shape);
        engine_.Send("labelnerix network LabelSource labels LabelSet");
        const bool saved = engine_.Send("save NerixLabels alias LabelSet filename (" + path.toStdString() + ")") >= 0;
        // Both objects are removed so that the next call can use the same names and the walk
        // starts without them.
        engine_.Send("destroy LabelSource");
        engine_.Send("destroy LabelSet");
        return saved ? path : QString();
    }

private slots:
    // Qt Test runs this once, before the first init(). The purge comes first so that the files are
    // made in an emptied engine.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        engine_.Send("purge");
        train2_ = WriteDataFile(dir_, "two.trn", 2, "1", {"0.1 0.2 0.3", "0.5 0.9 0.7", "0.3 0.4 0.1"});
        train3_ = WriteDataFile(dir_, "three.trn", 3, "2", {"0.1 0.2 0.3 0.4 0.5", "0.5 0.9 0.7 0.1 0.2"});
        recall2_ = WriteDataFile(dir_, "two.rcl", 2, "0", {"0.1 0.2", "0.4 0.5"});
        recall3_ = WriteDataFile(dir_, "three.rcl", 3, "0", {"0.1 0.2 0.3"});
        net2_ = WriteNetworkFile(dir_, "two.wgt", "Nerix", kShape2);
        net3_ = WriteNetworkFile(dir_, "three.wgt", "Nerix", kShape3);
        // Has the 2 inputs and 1 output of kShape2 but another network type, so the counts alone
        // do not tell it from a file the window can use.
        mlp_ = WriteNetworkFile(dir_, "mlp.wgt", "MLP", "layers 3 inputs 2 hidden {3} outputs 1 bias off");
        labels2_ = LabelFile("two.lab", kShape2);
        labels3_ = LabelFile("three.lab", kShape3);
        rules2_ = WriteRuleFile(dir_, "two.rul", kShape2);
        rules3_ = WriteRuleFile(dir_, "three.rul", kShape3);
        // Same shape as two.rul; the last argument is the figure that the "extract no rules"
        // action enters as its thresholds.
        noRules_ = WriteRuleFile(dir_, "none.rul", kShape2, "100");
        // A failure here ends initTestCase, and Qt Test then skips the walks, so a missing sample
        // is not mistaken for a fault of the window.
        for (const QString& file : {net2_, net3_, mlp_, labels2_, labels3_, rules2_, rules3_, noRules_})
            QVERIFY(FileThere(file));
    }

    // Runs before each seed's row, not once for the class, so a walk does not inherit the window
    // of the one before.
    void init() { stage_.Open(); }

    void cleanup() { stage_.Close(); }

    void walk_data() { WalkSeeds(30201u, 30202u); }

    void walk() {
        // The type must match that of the "seed" column, hence the unsigned literals in
        // walk_data().
        QFETCH(unsigned, seed);
        RandomWalk(Actions(), [this] { return Check(); }, seed, 300);
    }
};

QTEST_MAIN(NerixWalkTest)
#include "NerixWalkTest.moc"
