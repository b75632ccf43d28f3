// A seeded random walk over the MLP window, opened from the launcher as the
// program does: after every action, each control offered has its object in
// the engine, each action that what the engine holds allows is offered, each
// menu item follows its button, and no status or message box tells a success
// the engine did not have. The launcher's button is one of the actions: on the
// window open it changes nothing, also during a training. So is the close
// box: the launcher then opens the window as Exit leaves it. With no network
// held, the Create page is where the next is made.
#include <QTest>

#include "quillon/adapters/FileNames.h"
#include "quillon/windows/MLPWindow.h"
#include "windows/WalkKit.h"

using namespace quillon;
using namespace quillon::test;

// Each seed row gets a fresh stage from init(). Actions() then builds the list of steps once, and
// RandomWalk is given that list together with Check(), which compares the window with the engine.
// Check() answers with the text of the first rule broken, or an empty string when all hold, so a
// new rule must keep to that form.
class MLPWalkTest : public QObject {
    Q_OBJECT

private:
    // Declared before ui_ and dir_, which are references into it: members are initialised in the
    // order of their declaration.
    WalkStage stage_{&Tnimbmain::ffwd};
    FakeUi& ui_ = stage_.ui;
    QTemporaryDir& dir_ = stage_.dir;
    QString train2_, train3_, recall2_, recall3_, net2_, net3_, nerix_;
    const NetworkInEngine<MLPStructure> held_{&NB3Lib::QueryMLPStructure, "TheMLP", "TrainingData", "RecallData"};

    // Asks the launcher for its window at each call, so it may be used only after stage_.Open().
    Tfwrdfrm& W() { return *stage_.app->MLPWindow(); }

    QString OutputFile() { return WithExtension(W().EdtOutputFilename->text(), ".out"); }

    // Choosing the layer mode comes first, then the counts, then Create by the way asked for. An
    // empty hidden count is passed on as it is, which gives the walk a Create that must fail.
    void CreateOneLayer(const QString& inputs, const QString& hidden, bool byMenu) {
        Press(&W(), W().RdoOneLayer);
        Enter(&W(), W().BPinputs, inputs);
        Enter(&W(), W().layer1node, hidden);
        Enter(&W(), W().BPoutputs, "1");
        if (byMenu)
            Choose(&W(), W().MnuCreateNetwork);
        else
            Press(&W(), W().BtnCreate);
    }

    // Joins the steps common to the network windows with those of this one. The steps keep the
    // pointer w, so the launcher must go on showing the same window object for as long as the list
    // is used.
    std::vector<WalkAction> Actions() {
        Tfwrdfrm* w = &W();
        std::vector<WalkAction> actions = NetworkWindowSteps(
            ui_, w, {dir_.path(), net2_, net3_, nerix_, train2_, train3_, recall2_, recall3_},
            {w->EdtEpochs, w->LblEpochsCompleted, w->EdtMLPpopGA, w->EdtMLPminGA, w->EdtMLPmaxGA,
             w->EdtMLPgenerations},
            stage_.Launcher());
        // The shapes 2-3-1 and 3-2-1 are those of the two MLP files and fit the two-input and
        // three-input data files. The walk can so meet both a file that fits the network held and
        // one that does not.
        const std::vector<WalkAction> own = {
            {"create 2-3-1", [this] { CreateOneLayer("2", "3", false); }},
            {"create 3-2-1 by menu", [this] { CreateOneLayer("3", "2", true); }},
            {"create without hidden nodes", [this] { CreateOneLayer("2", "", false); }},
            {"create two hidden layers",
             [w] {
                 Press(w, w->RdoMultiLayer);
                 Enter(w, w->BPinputs, "2");
                 Enter(w, w->BPoutputs, "1");
                 Enter(w, w->layerNnum, "2");
                 Enter(w, w->layerNnode[0], "3");
                 Enter(w, w->layerNnode[1], "2");
                 Press(w, w->BtnCreate);
             }},
            Saving("output file by menu", ui_, w, dir_.filePath("menu"), w->MnuSaveOutput),
        };
        actions.insert(actions.end(), own.begin(), own.end());
        // Marking comes after the insert, so that the window's own steps are marked as well as the
        // common ones.
        MarkSteps(actions, ui_, [w] { return w->StatusText(); }, stage_.marks);
        return actions;
    }

    // Needs and dues are the two directions of one rule: a need says that what is offered must be
    // possible, a due that what is possible must be offered. The needs go first, then the locked
    // Create page, and last what the window tells.
    QString Check() {
        const auto network = [this] { return held_.Held(); };
        std::vector<Need> needs = NetworkWindowNeeds(&W(), "MLP", held_,
                                                     [this] { return W().BPtrainFile2->text(); },
                                                     [this] { return OutputFile(); });
        needs.push_back(NeedOf(W().BtnTrain, [this] { return held_.TrainingFits() && Exists("TheBPTrainer"); }));
        auto follows = NetworkWindowFollows(&W());
        follows.push_back({W().MnuSaveOutput, W().BtnOpenOutput});
        const QString unmet = Unmet(needs, follows);
        if (!unmet.isEmpty()) return unmet;
        std::vector<Need> dues =
            NetworkWindowDues(&W(), "MLP", held_, {W().BPinputs, W().EdtEpochs, W().EdtMLPpopGA, W().BPtrainFile2},
                              W().EdtRecallFilename, [this] { return OutputFile(); });
        // Stricter than the need above: Train is owed only while the epochs can be edited and a
        // training file is named, besides data that fits and a trainer in the engine.
        dues.push_back(NeedOf(W().BtnTrain, [this] {
            return !W().EdtEpochs->isReadOnly() && W().BPtrainFile2->text() != "None" && held_.TrainingFits() &&
                   Exists("TheBPTrainer");
        }));
        const auto recallOpen = [this] { return W().BtnOpenRecall->isEnabled(); };
        dues.push_back(NeedOf(W().BtnOpenOutput, recallOpen));
        dues.push_back(NeedOf(W().BtnViewRecall, [this, recallOpen] {
            return recallOpen() && !W().EdtRecallFilename->text().isEmpty() && held_.RecallHeld();
        }));
        const QString withheld = Withheld(dues);
        if (!withheld.isEmpty()) return withheld;
        const QString closed = CreatePageClosed(&W(), held_, W().BPinputs);
        if (!closed.isEmpty()) return closed;

        // Each text stands beside the condition that must hold if it was told. The texts have to
        // be the window's own to the letter, such as the space that ends the GA message.
        const Claims claims = {
            {"MLP Network Created", network},
            {"MLP Network Created Successfully, Remember to Save it", network},
            {"MLP Network Loaded", network},
            {"MLP Training File Loaded", [] { return Exists("TrainingData"); }},
            {"MLP BackPropagation Training Completed", network},
            {"MLP GA Training Completed ", network},
            {"MLP Recall File Opened", [] { return Exists("RecallData"); }},
            {"MLP Recall Successful", [this] { return FileThere(OutputFile()); }},
            {"MLP Network Saved", [this] { return FileThere(W().NetworkFileName()); }},
            {"MLP Files All Closed", [] { return !Exists("TheMLP"); }},
        };
        return ToldWrongly(claims, W().StatusText(), ui_, stage_.marks);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        train2_ = WriteDataFile(dir_, "two.trn", 2, "1", {"0 0 0", "0 1 1", "1 0 1", "1 1 0"});
        train3_ = WriteDataFile(dir_, "three.trn", 3, "1", {"0 0 0 0", "0 1 1 1"});
        recall2_ = WriteDataFile(dir_, "two.rcl", 2, "0", {"0 1", "1 1"});
        recall3_ = WriteDataFile(dir_, "three.rcl", 3, "0", {"0 1 0"});
        net2_ = WriteNetworkFile(dir_, "two.wgt", "MLP", "layers 3 inputs 2 hidden {3} outputs 1 bias off");
        net3_ = WriteNetworkFile(dir_, "three.wgt", "MLP", "layers 3 inputs 3 hidden {2} outputs 1 bias on");
        nerix_ =
            WriteNetworkFile(dir_, "nerix.wgt", "Nerix", "inputs 2 condition {3, 3} rules 4 action {2} outputs 1");
        // Without these files a load step would test only the refusal of a missing file, so the
        // run stops here if one was not written.
        for (const QString& file : {net2_, net3_, nerix_}) QVERIFY(FileThere(file));
    }

    void init() { stage_.Open(); }

    void cleanup() { stage_.Close(); }

    void walk_data() { WalkSeeds(30101u, 30102u); }

    // The steps are built here and not in initTestCase, because they point at controls of the
    // window that init() has just opened.
    void walk() {
        QFETCH(unsigned, seed);
        RandomWalk(Actions(), [this] { return Check(); }, seed, 300);
    }
};

QTEST_MAIN(MLPWalkTest)
#include "MLPWalkTest.moc"
