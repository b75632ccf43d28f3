// The Kohonen window: create, load and save, training epoch by epoch with Esc,
// the feature-map grid (through the real engine and through a scripted one, for
// exact label choices), recall, labelling, their files, and Close All.
#include <QAbstractButton>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <deque>
#include <functional>
#include <map>

#include "quillon/client/NumberText.h"
#include "quillon/windows/KohonenWindow.h"
#include "support/FakeEngine.h"
#include "support/FakeUi.h"
#include "windows/WindowTestKit.h"

using namespace quillon;
using namespace quillon::test;

namespace {

// The engine aliases that the closing tests look for, first to see that all of them exist and
// after closing that none is left. An alias the window gains must be added here, or these tests
// would not notice it staying behind in the engine.
const std::vector<std::string> kAliases = {"TheKohonen",       "TheKohonenTrainer", "TheKohonenTrainData",
                                           "TheKohonenLabel",  "TheKohonenOutput",  "TheKohonenMap",
                                           "TheKohonenCoords", "TheKohonenRecallData"};

// The scripted engine with a queue of replies to the row queries of the map.
struct MapScript {
    FakeEngine fake;
    // Taken from the front, one reply for each getnextrow of the map. When the queue is empty the
    // query goes on to the replies scripted in the fake.
    std::deque<std::string> rows;
    std::string result;

    // Copies the fake's function table and replaces sendCommand alone, so the other entries work
    // on the same fake. The lambda holds inner by value, as the local is gone when the table is
    // used, but it holds this by pointer: the MapScript must outlive the client built from its
    // Api. The tests declare the script first for that reason.
    EngineApi Api() {
        EngineApi inner = fake.Api();
        EngineApi api = inner;
        api.sendCommand = [this, inner](const char* command) {
            // Compares the whole command text, so a query for a row of another alias, or one
            // worded differently, is not answered from the queue.
            if (std::string(command) == "query getnextrow TheKohonenMap" && !rows.empty()) {
                // The inner function, which records the commands passed to it, is skipped on this
                // path, so the command is recorded by hand. The counts and searches in the fake's
                // list then see the row queries too.
                fake.commands.emplace_back(command);
                // The text is copied out before pop_front destroys the front element.
                fake.result = rows.front();
                fake.resultSet = true;
                rows.pop_front();
                // The same code that the tests give to their scripted successful replies.
                return 1;
            }
            return inner.sendCommand(command);
        };
        return api;
    }
};

} // namespace

// Drives the real window through its own buttons, edits and menu items, with the shared real
// engine behind it and a fake UI that answers the file dialogs and keeps the messages. A test
// queues dialog answers, clicks, then checks three sides: the commands the engine was sent, the
// aliases it holds, and what the window shows and offers. init gives each test a purged engine, a
// new FakeUi and a new window, while the temporary directory and its files last for the whole run.
// Tests of scripted map rows build a second window of their own on a MapScript.
class KohonenWindowTest : public QObject {
    Q_OBJECT

private:
    // One engine instance serves all the tests, so aliases and recorded commands would carry over
    // from one to the next if init did not clear them.
    RealEngine& engine_ = RealEngine::Instance();
    // Declared before context_, which is built from it. The window reaches this object through the
    // context, so tests can queue answers here after the window is made.
    FakeUi ui_;
    Context context_{engine_.Client(), ui_, nullptr};
    // Made anew by init and destroyed by cleanup. It is declared after context_, so it would also
    // be destroyed before the context it was given.
    std::unique_ptr<Tsomfrm> window_;
    // Shared by all the tests, so a file written by one is still there for the next. A check that
    // a file was saved means most with a name no other test has written.
    QTemporaryDir dir_;
    // Written once by initTestCase: two inputs and labels on each row. Tests that need a file of
    // another shape write their own.
    QString trainFile_;

    Tsomfrm& W() { return *window_; }

    // Puts a window in its opening state, with the controls of the later steps locked. init uses
    // it for the new window, and tests use it to open the window again after Exit. It does not
    // touch the Create page, so the tests that open the window again call UnlockCreateControls
    // themselves.
    void Show(Tsomfrm& w) {
        w.LockTrainControls();
        w.LockMapControls();
        w.LockLabelControls();
        w.show();
    }

    // Takes texts and not numbers, and checks nothing, so a test can also pass sizes the window
    // must refuse. Inputs 2, x 4 and y 5 lead to "inputs 2 dimensions 2 mapdim {4, 5}".
    void Create(const QString& inputs, const QString& x, const QString& y) {
        W().EdtSominputs->setText(inputs);
        W().EdtDim2x->setText(x);
        W().EdtDim2y->setText(y);
        W().BtnCreate->click();
    }

    // The common start of most tests: a map of 4 by 5 with two inputs, as many as the rows of
    // trainFile_ have. With another number of inputs the window would refuse the file.
    void CreateAndLoadTraining() {
        Create("2", "4", "5");
        // A failed check here returns from this helper only. The calling test is marked as failed
        // but runs on, so its later checks may fail as a result.
        QVERIFY(Exists("TheKohonen"));
        // The answer must be queued before the trigger, because the dialog opens and takes it
        // while the trigger runs. With no answer queued the dialog counts as cancelled.
        ui_.openAnswers.push_back(trainFile_);
        W().MnuLoadTrain->trigger();
        QCOMPARE(W().StatusText(), QString("Kohonen Training File Loaded"));
    }

    // The enabled state of every button and menu item, by name.
    QStringList Offered() {
        QStringList offered;
        // The search goes through all levels of child widgets. Buttons without an object name are
        // left out, since a difference could not be named in the result.
        for (QAbstractButton* button : W().findChildren<QAbstractButton*>())
            if (button->isEnabled() && !button->objectName().isEmpty()) offered << button->objectName();
        for (QAction* item : W().findChildren<QAction*>())
            if (item->isEnabled() && !item->objectName().isEmpty()) offered << item->objectName();
        // Sorted so that two snapshots can be compared as plain lists, whatever the order in which
        // the children were found.
        offered.sort();
        return offered;
    }

    // The menu items whose button carries out the same action, and does not.
    QString Disagreeing() {
        // A button may stand in more than one pair: BtnOpenOutput is paired with Save and with
        // Save As, so both items must follow it.
        const std::pair<QAction*, QWidget*> pairs[] = {
            {W().MnuCreateNetwork, W().BtnCreate},      {W().MnuViewNetwork, W().BtnViewNetwork},
            {W().MnuTrain, W().BtnTrain},               {W().MnuMap, W().BtnKohonenMap},
            {W().MnuPlot, W().BtnKohonenPlot},          {W().MnuLoadRecall, W().BtnOpenRecallFile},
            {W().MnuViewRecallFile, W().BtnViewRecallFile}, {W().MnuSaveOutput, W().BtnOpenOutput},
            {W().MnuSaveAsOutput, W().BtnOpenOutput},   {W().MnuViewOutputFile, W().BtnViewOutput},
            {W().MnuLabel, W().BtnSOMlabel},            {W().MnuSaveAsLabel, W().BtnOpenLabel},
            {W().MnuViewLabel, W().BtnViewLabel}};
        // Stops at the first pair that differs and returns both names, such as "MnuMap /
        // BtnKohonenMap". The empty string means that all pairs agree, so a test compares with
        // QString() and a failure prints the pair.
        for (const auto& [item, button] : pairs)
            if (item->isEnabled() != button->isEnabled()) return item->objectName() + " / " + button->objectName();
        return QString();
    }

    // A network saved as som.wgt and a map of it as som.map, then all closed.
    void SaveNetworkAndMap() {
        CreateAndLoadTraining();
        W().BtnTrain->click();
        W().BtnKohonenMap->click();
        // The same bare name answers both save dialogs. The window adds .wgt to one and .map to
        // the other, so the files do not overwrite each other.
        ui_.saveAnswers.push_back(dir_.filePath("som"));
        W().MnuSaveAs->trigger();
        ui_.saveAnswers.push_back(dir_.filePath("som"));
        W().MnuSaveMap->trigger();
        QVERIFY(QFileInfo::exists(dir_.filePath("som.wgt")));
        QVERIFY(QFileInfo::exists(dir_.filePath("som.map")));
        // With all closed, what a test finds afterwards comes from the files it loads and not from
        // the objects made here.
        W().MnuCloseAll->trigger();
    }

    // A trained map, recall data recalled and its output saved: Label is next.
    void RecallAndSaveOutput(const QString& recall, const QString& output) {
        // The order matters: a step enables the buttons of the next, and click() on a disabled
        // button does nothing. A step left out would therefore show up only later, as a missing
        // result.
        CreateAndLoadTraining();
        W().BtnTrain->click();
        W().BtnKohonenMap->click();
        ui_.openAnswers.push_back(recall);
        W().BtnOpenRecallFile->click();
        W().BtnSOMRecall->click();
        ui_.saveAnswers.push_back(output);
        W().BtnOpenOutput->click();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The arguments after the name are the number of inputs, the outputs and the rows. "0.1
        // 0.2 [a=2 b=3]" is two inputs with label a of weight 2 and label b of weight 3; "[c]" is
        // a label without a stated weight.
        trainFile_ = WriteDataFile(dir_, "som.trn", 2, "Labels",
                                   {"0.1 0.2 [a=2 b=3]", "0.9 0.8 [c]", "0.5 0.5 [a]", "0.2 0.9 [d=4]", "0.8 0.1 [b]"});
    }

    void init() {
        // Removes whatever an earlier test left in the shared engine before the new window is
        // built.
        engine_.Send("purge");
        // Forgets the commands recorded so far, so that the purge does not appear among those of
        // the test.
        engine_.Clear();
        // Assigned in place and not replaced by another object, because context_ goes on referring
        // to this one. Old answers, messages and callbacks go with the old value.
        ui_ = FakeUi();
        window_ = std::make_unique<Tsomfrm>(context_);
        Show(W());
    }

    // The window goes while the engine still holds the objects of the test; the purge follows in
    // the next init.
    void cleanup() { window_.reset(); }

    // Qt Test calls the slot with the _data ending first and then runs the test of the same name
    // once for each row. The rows here give the edit, a text it refuses, a text it accepts, and
    // the complaint in between.
    void complaintGoesOnceTheEditIsValid_data() {
        ComplaintColumns();
        QTest::newRow("inputs") << "EdtSominputs" << "x" << "3" << "Inputs should be an Integer";
        QTest::newRow("dimensions") << "EdtDimN" << "x" << "3" << "Dimensions should be an Integer";
        const std::pair<const char*, const char*> sizes[] = {{"size X", "EdtDim2x"},      {"size Y", "EdtDim2y"},
                                                             {"3-D size X", "EdtDimNx"}, {"3-D size Y", "EdtDimNy"},
                                                             {"3-D size Z", "EdtDimNz"}};
        // The size edits share one complaint, which has two spaces after "Dimensions". The
        // comparison is exact, so the second space belongs to the expected text.
        for (const auto& [row, edit] : sizes)
            QTest::newRow(row) << QString(edit) << "x" << "14" << "Dimensions  should be an Integer";
        QTest::newRow("neighbourhood 1") << "EdtNeigbour1" << "n" << "3" << "Neighbour Hood should be an Integer";
        QTest::newRow("neighbourhood 2") << "EdtNeigbour2" << "n" << "3" << "Neighbour Hood should be an Integer";
        QTest::newRow("epochs") << "EdtEpochs" << "abc" << "12" << "Epochs should be an Integer";
        QTest::newRow("learning rate") << "EdtLearningRate" << "abc" << "0.2"
                                       << "Learning Rate should be a Floating Point";
    }
    void complaintGoesOnceTheEditIsValid() { CheckComplaintGoes(W()); }

    // A six-byte real keeps 39 bits after the leading one, so most decimal fractions change
    // slightly. For 0.1 the step is 2^-43: 0.1 * 2^43 is 879609302220.8, which rounds to ...221,
    // and the extra 0.2 of a step is 2.3e-14, hence 0.100000000000023. For 0.3 the step is 2^-41
    // and the excess 0.4 of it, 1.82e-13. 0.5 is exact. 1e39 is a valid double but above the
    // type's limit of about 1.7e38, so there is no value.
    void sixByteRealRate_data() {
        QTest::addColumn<double>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("0.1") << 0.1 << "0.100000000000023";
        QTest::newRow("0.5") << 0.5 << "0.5";
        QTest::newRow("0.3") << 0.3 << "0.300000000000182";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("too large") << 1e39 << "";
    }

    void sixByteRealRate() {
        QFETCH(double, typed);
        QFETCH(QString, sent);
        // The result is optional. The empty string in the table stands for no value, which differs
        // from zero, whose text is "0".
        const auto value = Tsomfrm::AsSixByteReal(typed);
        QCOMPARE(value ? QString::fromStdString(FormatReal(*value)) : QString(), sent);
    }

    void createSendsNetworkAndTrainer() {
        engine_.Clear();
        Create("3", "4", "5");
        std::vector<std::string> made;
        // Keeps only the commands that begin with "create", in the order sent. The order is part
        // of the check: the trainer names the network, so the network must be made first.
        for (const std::string& command : engine_.commands)
            if (command.rfind("create", 0) == 0) made.push_back(command);
        QCOMPARE(made, (std::vector<std::string>{"create Kohonen alias TheKohonen inputs 3 dimensions 2 mapdim {4, 5}",
                                                 "create KohonenTrainer alias TheKohonenTrainer network TheKohonen"}));
        QCOMPARE(ui_.messages.last(), QString("Kohonen Network Created Successfully"));
        QVERIFY(W().EdtSominputs->isReadOnly());
        QVERIFY(!W().BtnCreate->isEnabled());
        // No file holds the new network yet: there is nothing to view.
        QVERIFY(!W().BtnViewCreate->isEnabled());
        // The neighbourhood follows half the map size.
        QCOMPARE(W().EdtNeigbour1->text(), QString("2"));
        // The map is 4 by 5, and both halves come out as 2, the 2.5 being cut down to a whole
        // number.
        QCOMPARE(W().EdtNeigbour2->text(), QString("2"));
    }

    // Zero is an integer, so the edit accepts it and the refusal comes only when Create is
    // pressed. The page must then stay open for another try: edits writable, button enabled, and
    // no network left in the engine.
    void createRefusesAnEmptyMap() {
        engine_.Clear();
        Create("3", "0", "5");
        QCOMPARE(ui_.messages.last(), QString("Error! Kohonen Network Not Created"));
        QCOMPARE(W().StatusText(), QString("Error! Kohonen Network Not Created"));
        QVERIFY(!W().EdtSominputs->isReadOnly());
        QVERIFY(W().BtnCreate->isEnabled());
        QVERIFY(!Exists("TheKohonen"));
        // The edits must still check what is typed after a refused Create: the text is cleared and
        // the complaint takes the place of the earlier error in the status line.
        W().EdtDim2x->setText("x");
        QCOMPARE(W().EdtDim2x->text(), QString());
        QCOMPARE(W().StatusText(), QString("Dimensions  should be an Integer"));

        // The menu item follows the Create button: while a network is held the
        // page is locked, and the menu cannot replace the network either.
        CreateAndLoadTraining();
        QVERIFY(!W().BtnCreate->isEnabled());
        QVERIFY(!W().MnuCreateNetwork->isEnabled());
        engine_.Clear();
        // Triggering a disabled action does nothing, so not a single create command may follow and
        // the network held stays as it is.
        W().MnuCreateNetwork->trigger();
        QCOMPARE(Count(engine_.commands, "create"), 0);
        W().MnuCloseAll->trigger();
        QVERIFY(W().MnuCreateNetwork->isEnabled());
    }

    void threeDimensions() {
        W().RdoDimensionN->setChecked(true);
        // isVisibleTo tells whether the group would show if the window did, so the result depends
        // on the chosen radio button and not on which page is in front.
        QVERIFY(W().GrpThreeDimensions->isVisibleTo(&W()));
        QVERIFY(!W().GrpTwoDimensions->isVisibleTo(&W()));
        QVERIFY(!W().EdtDimN->isVisibleTo(&W()));
        W().EdtSominputs->setText("2");
        W().EdtDimNx->setText("2");
        W().EdtDimNy->setText("3");
        W().EdtDimNz->setText("2");
        engine_.Clear();
        W().BtnCreate->click();
        // The sizes are sent in the order x, y, z, and their number gives the dimensions: {2, 3,
        // 2} goes with dimensions 3.
        QVERIFY(Sent(engine_.commands, "create Kohonen alias TheKohonen inputs 2 dimensions 3 mapdim {2, 3, 2}"));
        QVERIFY(!W().EdtNeigbour3->isHidden());
        // The map is for two dimensions only.
        engine_.Clear();
        ui_.messages.clear();
        // The button is not offered for three dimensions, and a click on a disabled button would
        // do nothing. Enabling it by hand lets the test reach the check inside the MAP action
        // itself.
        W().BtnKohonenMap->setEnabled(true);
        W().BtnKohonenMap->click();
        // The whole list is compared, so the refusal must be the only message: none from a mapping
        // tried after it.
        QCOMPARE(ui_.messages, QStringList{"Can Not MAP if dimensions > 2"});
        QCOMPARE(Count(engine_.commands, "map"), 0);
        // No map: nothing to label with.
        QCOMPARE(FirstEnabled({W().BtnSOMlabel, W().BtnKohonenMap}, {W().MnuLabel, W().MnuSaveMap}), QString());
    }

    // Each of the first two files is wrong in one respect only. plain.trn has the two inputs of
    // the network but a number as output where labels are needed; wide.trn has labels but three
    // inputs. So either check must refuse a file without help from the other.
    void trainingFileNeedsLabelsAndInputs() {
        Create("2", "3", "3");
        const QString unlabelled = WriteDataFile(dir_, "plain.trn", 2, "1", {"0.1 0.2 0.3"});
        const QString wide = WriteDataFile(dir_, "wide.trn", 3, "Labels", {"0.1 0.2 0.3 [a]"});
        for (const QString& file : {unlabelled, wide}) {
            ui_.openAnswers.push_back(file);
            W().MnuLoadTrain->trigger();
            QCOMPARE(ui_.messages.last(), QString("Error! - Not a Kohonen training file"));
            // The set has to be gone from the engine as well, or a later Train would run on data
            // the window has refused.
            QVERIFY(!Exists("TheKohonenTrainData"));
        }
        // A good file after two refusals shows that a refusal does not block the next load.
        ui_.openAnswers.push_back(trainFile_);
        W().MnuLoadTrain->trigger();
        QCOMPARE(W().LblTrainingFile->text(), trainFile_);
        QVERIFY(W().BtnTrain->isEnabled());
        // MAP is offered as soon as a training set is held; no training has run at this point.
        QVERIFY(W().BtnKohonenMap->isEnabled());
        QVERIFY(W().MnuTrain->isEnabled());
    }

    // A refused training file after a good one: nothing trains or maps on the
    // data that is gone, and its name goes with it.
    void refusedTrainingFileAfterAGoodOne() {
        CreateAndLoadTraining();
        // This file has the right number of inputs, so it is the missing labels that get it
        // refused.
        ui_.openAnswers.push_back(WriteDataFile(dir_, "unlabelled.trn", 2, "1", {"0.1 0.2 0.3"}));
        W().MnuLoadTrain->trigger();
        QVERIFY(!Exists("TheKohonenTrainData"));
        QCOMPARE(W().LblTrainingFile->text(), QString("None"));
        QVERIFY(!W().BtnTrain->isEnabled());
        QVERIFY(!W().MnuTrain->isEnabled());
        QVERIFY(!W().BtnKohonenMap->isEnabled());
    }

    // A map that cannot be made reports why, not what its later steps miss.
    void mapWithoutTrainingDataNamesTheCause() {
        Create("2", "3", "3");
        ui_.messages.clear();
        // Without a training set the button is disabled, so it is enabled by hand to run the
        // action and see how it fails.
        W().BtnKohonenMap->setEnabled(true);
        W().BtnKohonenMap->click();
        // One message shows that the action stopped at the first command that failed. Going on
        // would add complaints about the map that was never made.
        QCOMPARE(ui_.messages.size(), 1);
        QVERIFY2(ui_.messages[0].contains("TheKohonenTrainData"), qPrintable(ui_.messages[0]));
        QVERIFY(!W().MapGenerated());
    }

    void trainingEpochByEpoch() {
        CreateAndLoadTraining();
        W().EdtEpochs->setText("3");
        // Drops the commands and, on the next line, the messages of the set-up, so that the counts
        // below are those of the training alone.
        engine_.Clear();
        ui_.messages.clear();
        W().BtnTrain->click();
        // Three epochs are sent as three commands of one epoch each, which leaves the window room
        // between them to show progress and notice Esc. The rate is 0.1 after its rounding to a
        // six-byte real, and {2, 2} is half of the 4 by 5 map.
        QCOMPARE(Count(engine_.commands, "train alias TheKohonenTrainer data TheKohonenTrainData epochs 1 "
                                         "LearningRate 0.100000000000023 neighbourhood {2, 2}"),
                 3);
        QCOMPARE(ui_.messages, QStringList{"Training Complete"});
        QCOMPARE(W().StatusText(), QString("Kohonen Training Completed"));
        QCOMPARE(W().LblEpochscomplete->text(), QString("3"));
        QCOMPARE(W().PrgSOMcycles->value(), 3);
        QVERIFY(W().BtnOpenRecallFile->isEnabled());
        QVERIFY(W().MnuMap->isEnabled());
        QVERIFY(!W().TrainingActive());
    }

    // A map of one dimension (made by the console) is trained with one radius.
    void oneDimensionalMapTrainsWithOneRadius() {
        // The Create page makes maps of two or three dimensions, so this one is made directly in
        // the engine. It goes under the alias K, is saved and destroyed, and reaches the window
        // only through its file.
        engine_.Send("create Kohonen alias K inputs 2 dimensions 1 mapdim {6}");
        engine_.Send("save Kohonen alias K filename (" + dir_.filePath("line.wgt").toStdString() + ")");
        engine_.Send("destroy alias K");
        ui_.openAnswers.push_back(dir_.filePath("line.wgt"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("Kohonen Network Loaded"));
        ui_.openAnswers.push_back(trainFile_);
        W().MnuLoadTrain->trigger();
        W().EdtEpochs->setText("2");
        engine_.Clear();
        ui_.messages.clear();
        W().BtnTrain->click();
        // The number of radii follows the dimensions of the network loaded: {2} with one number,
        // where a map of two dimensions gets a pair such as {2, 2}.
        QCOMPARE(Count(engine_.commands, "train alias TheKohonenTrainer data TheKohonenTrainData epochs 1 "
                                         "LearningRate 0.100000000000023 neighbourhood {2}"),
                 2);
        QCOMPARE(ui_.messages, QStringList{"Training Complete"});
    }

    void escapeAndSecondStart() {
        CreateAndLoadTraining();
        W().EdtEpochs->setText("3");
        // The callback runs whenever the window processes messages during training, so these
        // checks see the window in the middle of a run. A check that fails here leaves only the
        // callback, and the training goes on.
        ui_.onProcessMessages = [this] {
            // Neither another map nor other data is loaded under a running
            // training, nor is Train > Train offered, which it could only
            // refuse; Train stays for Esc.
            QCOMPARE(FirstEnabled({}, {W().MnuLoadNetwork, W().MnuLoadTrain, W().MnuCreateNetwork, W().MnuTrain}),
                     QString());
            QVERIFY(W().BtnTrain->isEnabled());
            // On the second call the test presses Train again and then Esc. The second start must
            // be refused without ending or restarting the run, and Esc must end it before the
            // third epoch.
            if (ui_.processed == 2) {
                W().BtnTrain->click(); // refused while training runs
                QTest::keyClick(W().BtnTrain, Qt::Key_Escape);
            }
        };
        engine_.Clear();
        ui_.messages.clear();
        W().BtnTrain->click();
        // Two commands out of the three epochs asked for: the Esc kept the third from being sent,
        // and the refused click sent none of its own.
        QCOMPARE(Count(engine_.commands, "train alias"), 2);
        // Only one message, so the second click was refused silently and an interrupted run does
        // not also report that it is complete.
        QCOMPARE(ui_.messages, QStringList{"Training Not Complete"});
        QCOMPARE(W().StatusText(), QString("Kohonen Training Not Completed"));
        QVERIFY(!W().TrainingActive());
        // FirstDisabled names the first control in its lists that is not enabled, and an empty
        // name means all are. What was withheld during the run must be offered again after it.
        QCOMPARE(FirstDisabled({W().BtnTrain}, {W().MnuLoadNetwork, W().MnuLoadTrain, W().MnuTrain}), QString());
    }

    // The grid draws a map of two dimensions: MAP is offered, by button and
    // item, for no other, as it could only refuse.
    void mapOfferedForTwoDimensionsOnly_data() {
        QTest::addColumn<QString>("mapdim");
        QTest::addColumn<bool>("offered");
        QTest::newRow("one dimension") << "{6}" << false;
        QTest::newRow("two dimensions") << "{3, 2}" << true;
        QTest::newRow("three dimensions") << "{2, 2, 2}" << false;
    }
    void mapOfferedForTwoDimensionsOnly() {
        QFETCH(QString, mapdim);
        QFETCH(bool, offered);
        const QString file = dir_.filePath("dims.wgt");
        // The number of dimensions is taken from the commas in the size list: "{3, 2}" has one
        // comma and gives 2, "{6}" has none and gives 1.
        engine_.Send(QString("create Kohonen alias K inputs 2 dimensions %1 mapdim %2")
                         .arg(mapdim.count(',') + 1)
                         .arg(mapdim)
                         .toStdString());
        engine_.Send("save Kohonen alias K filename (" + file.toStdString() + ")");
        engine_.Send("destroy alias K");
        ui_.openAnswers.push_back(file);
        W().MnuLoadNetwork->trigger();
        ui_.openAnswers.push_back(trainFile_);
        W().MnuLoadTrain->trigger();
        // Train is offered in every row, which shows that the network and the data are in place.
        // If MAP is missing, the dimensions are then the reason.
        QVERIFY(W().BtnTrain->isEnabled());
        QCOMPARE(W().BtnKohonenMap->isEnabled(), offered);
        QCOMPARE(W().MnuMap->isEnabled(), offered);
    }

    void unreadableParameters() {
        CreateAndLoadTraining();
        // A text that is not a number is removed from the edit at once, so Train later finds an
        // empty parameter and not a wrong one.
        W().EdtNeigbour1->setText("x");
        QCOMPARE(W().EdtNeigbour1->text(), QString());
        QCOMPARE(W().StatusText(), QString("Neighbour Hood should be an Integer"));
        engine_.Clear();
        W().BtnTrain->click();
        QCOMPARE(ui_.messages.last(), QString("Error! One or more missing Kohonen training parameters"));
        // The parameters are checked before the first command, so a refused start leaves the
        // engine's network untouched.
        QCOMPARE(Count(engine_.commands, "train"), 0);
        // "0." is not finished but must be allowed, since anyone typing 0.2 passes through it.
        // "0.x" cannot become a number, so the edit is cleared.
        W().EdtLearningRate->setText("0.");
        QCOMPARE(W().EdtLearningRate->text(), QString("0."));
        W().EdtLearningRate->setText("0.x");
        QCOMPARE(W().EdtLearningRate->text(), QString());
        QCOMPARE(W().StatusText(), QString("Learning Rate should be a Floating Point"));
    }

    void mapFillsTheGridThroughTheEngine() {
        CreateAndLoadTraining();
        W().EdtEpochs->setText("2");
        W().BtnTrain->click();
        ui_.messages.clear();
        W().BtnKohonenMap->click();
        QCOMPARE(ui_.messages, QStringList{"Kohonen Mapping was Successful"});
        QVERIFY(W().MapGenerated());
        // X gives the columns and Y the rows: the map of 4 by 5 shows as 4 columns and 5 rows.
        QCOMPARE(W().GrdSomMap->columnCount(), 4);
        QCOMPARE(W().GrdSomMap->rowCount(), 5);
        int labelled = 0;
        // Which cells get a label depends on the trained weights, and several training rows may
        // share a cell. So the test counts the labelled cells and asks for at least one instead of
        // naming them.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                if (W().GrdSomMap->item(r, c) && !W().GrdSomMap->item(r, c)->text().isEmpty()) ++labelled;
        QVERIFY(labelled >= 1);
        QVERIFY(W().MnuSaveMap->isEnabled());

        ui_.saveAnswers.push_back(dir_.filePath("grid"));
        W().MnuSaveAsMap->trigger();
        QVERIFY(QFileInfo::exists(dir_.filePath("grid.map")));
        QCOMPARE(W().MapFileName(), dir_.filePath("grid.map"));
        QCOMPARE(W().LblOutputFile->text(), dir_.filePath("grid.map"));
    }

    // Scripted rows replace the engine here because the cells have to be known exactly. The
    // client, the context and the window are local, are built on the script in that order, and
    // share only ui_ with the rest of the class.
    void mapChoosesTheHeaviestLabel() {
        MapScript script;
        script.fake.defaultReply.code = 0;
        script.fake.Reply("query structureof TheKohonen", 1, "inputs 2 dimensions 2 mapdim {3, 2}");
        script.fake.Reply("query aliasexists TheKohonenMap", 1, "false");
        // The row count given here is that of the queue below. The two belong together and must be
        // changed together.
        script.fake.Reply("query structureof TheKohonenMap", 1, "inputs 2 outputs 0 rows 7 datarows 7 labels on");
        // A row's inputs are column and row of the grid, so {2, 0} fills cell(0, 2) with c. In {2,
        // 3} the 3 wins, giving b; in the tie {2, 2} the first label stays, giving a. Of -1 and -2
        // the larger is -1, giving x, so the search may not start from a best weight of zero. {0,
        // 1} has no labels and its cell stays empty, and {7, 7} lies outside the 3 by 2 grid and
        // must be passed over.
        script.rows = {"inputs {0, 0} labels {a, b} labelweights {2, 3}",
                       "inputs {2, 0} labels {c} labelweights {5}",
                       "inputs {1, 0} labels {a, b} labelweights {2, 2}",
                       "inputs {0, 1}",
                       "inputs {2, 1} labels {x, y} labelweights {-1, -2}",
                       "inputs {7, 7} labels {far} labelweights {1}",
                       "inputs {1, 1} labels {longerlabel} labelweights {1}"};
        NB3Lib client(script.Api());
        Context context{client, ui_, nullptr};
        Tsomfrm window(context);
        window.show();
        window.BtnKohonenMap->setEnabled(true);
        window.BtnKohonenMap->click();
        // A cell that was never filled has no item at all. It reads as empty text here, the same
        // as an item without text.
        const auto cell = [&](int row, int column) {
            QTableWidgetItem* item = window.GrdSomMap->item(row, column);
            return item ? item->text() : QString();
        };
        QCOMPARE(window.GrdSomMap->columnCount(), 3);
        QCOMPARE(window.GrdSomMap->rowCount(), 2);
        QCOMPARE(cell(0, 0), QString("b"));
        QCOMPARE(cell(0, 2), QString("c"));
        QCOMPARE(cell(0, 1), QString("a"));
        QCOMPARE(cell(1, 0), QString());
        QCOMPARE(cell(1, 2), QString("x"));
        QCOMPARE(cell(1, 1), QString("longerlabel"));
        // The columns fit the longest label in the grid's font, whatever that font is.
        const int fitted = window.GrdSomMap->horizontalHeader()->defaultSectionSize();
        QVERIFY(fitted > window.GrdSomMap->fontMetrics().horizontalAdvance("longerlabel"));
        // The same label is mapped again in a font three times as large. A column width fixed in
        // pixels, or worked out only once, would then be too narrow.
        QFont large = window.GrdSomMap->font();
        large.setPointSize(large.pointSize() * 3);
        window.GrdSomMap->setFont(large);
        // The first mapping used up the queue, so it is filled again, and the reply on the next
        // line announces one row to match.
        script.rows = {"inputs {1, 1} labels {longerlabel} labelweights {1}"};
        script.fake.Reply("query structureof TheKohonenMap", 1, "inputs 2 outputs 0 rows 1 datarows 1 labels on");
        // The scripted engine holds no training set, so MAP is not offered on its own.
        window.BtnKohonenMap->setEnabled(true);
        window.BtnKohonenMap->click();
        QVERIFY(window.GrdSomMap->horizontalHeader()->defaultSectionSize() >
                QFontMetrics(large).horizontalAdvance("longerlabel"));
        QVERIFY(window.GrdSomMap->horizontalHeader()->defaultSectionSize() > fitted);
        QCOMPARE(ui_.messages.last(), QString("Kohonen Mapping was Successful"));
        QVERIFY(Sent(script.fake.commands, "map network TheKohonen input TheKohonenTrainData output TheKohonenMap"));
        QVERIFY(Sent(script.fake.commands, "resetdata alias TheKohonenMap"));
    }

    void hugeMapIsNotShown() {
        MapScript script;
        // 1000 by 1000 would need a million cells. The window learns the size from this reply and
        // must refuse before it sends the map command, which the count of zero checks.
        script.fake.Reply("query structureof TheKohonen", 1, "inputs 2 dimensions 2 mapdim {1000, 1000}");
        NB3Lib client(script.Api());
        Context context{client, ui_, nullptr};
        Tsomfrm window(context);
        window.BtnKohonenMap->setEnabled(true);
        window.BtnKohonenMap->click();
        QVERIFY(ui_.messages.last().startsWith("The map is too large to show"));
        QCOMPARE(Count(script.fake.commands, "map"), 0);
        QVERIFY(!window.MapGenerated());
    }

    // A failed Save As leaves the current file as it was: Save goes on writing it.
    void failedSaveAsKeepsTheCurrentFile() {
        Create("2", "3", "4");
        ui_.saveAnswers.push_back(dir_.filePath("kept"));
        W().MnuSaveAs->trigger();
        // The folder does not exist, so the file cannot be written and the save fails after the
        // dialog was answered.
        ui_.saveAnswers.push_back(dir_.filePath("no such folder/lost"));
        W().MnuSaveAs->trigger();
        QCOMPARE(W().NetworkFileName(), dir_.filePath("kept.wgt"));
        QCOMPARE(W().windowTitle(), "Kohonen " + dir_.filePath("kept.wgt"));
        // With the file removed, only a new write can bring it back. No answer is queued for Save,
        // so if it opened a dialog the dialog would be cancelled and the file would stay missing.
        QFile::remove(dir_.filePath("kept.wgt"));
        W().MnuSave->trigger();
        QVERIFY(QFileInfo::exists(dir_.filePath("kept.wgt")));
    }

    void saveNetworkAndLoadIt() {
        Create("2", "3", "4");
        ui_.saveAnswers.push_back(dir_.filePath("run1"));
        W().MnuSaveAs->trigger();
        QVERIFY(QFileInfo::exists(dir_.filePath("run1.wgt")));
        QCOMPARE(W().windowTitle(), "Kohonen " + dir_.filePath("run1.wgt"));
        W().BtnViewNetwork->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("run1.wgt"));

        // Closing first makes sure that the sizes checked below come from the file and not from
        // what was typed before.
        W().MnuCloseAll->trigger();
        ui_.openAnswers.push_back(dir_.filePath("run1.wgt"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("Kohonen Network Loaded"));
        // Loading fills the edits from the structure of the network and locks them, just as after
        // Create, since they now describe an object that is held.
        QCOMPARE(W().EdtSominputs->text(), QString("2"));
        QCOMPARE(W().EdtDim2x->text(), QString("3"));
        QCOMPARE(W().EdtDim2y->text(), QString("4"));
        QVERIFY(W().EdtSominputs->isReadOnly());
        W().MnuViewNetwork->trigger();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("run1.wgt"));

        // A proper network file of another kind: the engine can load it, so the window itself has
        // to see that it is no Kohonen network.
        engine_.Send("create MLP alias M layers 3 inputs 2 hidden {3} outputs 1 bias on");
        engine_.Send("save MLP alias M filename (" + dir_.filePath("mlp.wgt").toStdString() + ")");
        ui_.openAnswers.push_back(dir_.filePath("mlp.wgt"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(ui_.messages.last(), QString("Error! - Not a Kohonen Network Structure"));
        // The title falls back to the bare name, so the file loaded earlier is no longer shown as
        // the current one either.
        QCOMPARE(W().windowTitle(), QString("SOM"));
        // The refused network is not kept: nothing can save it from this window.
        QVERIFY(!Exists("TheKohonen"));
        QVERIFY(!W().MnuSave->isEnabled());
        QVERIFY(!W().MnuSaveAs->isEnabled());
    }

    void recallLabelAndTheirFiles() {
        CreateAndLoadTraining();
        W().EdtEpochs->setText("2");
        W().BtnTrain->click();
        W().BtnKohonenMap->click();
        QVERIFY(W().MapGenerated());

        // Recall data has inputs only: two values in each row and 0 outputs.
        const QString recall = WriteDataFile(dir_, "som.rcl", 2, "0", {"0.1 0.1", "0.9 0.9"});
        ui_.openAnswers.push_back(recall);
        W().BtnOpenRecallFile->click();
        QCOMPARE(W().StatusText(), QString("Kohonen Recall File Loaded"));
        QVERIFY(W().BtnSOMRecall->isEnabled());
        engine_.Clear();
        W().BtnSOMRecall->click();
        QVERIFY(Sent(engine_.commands, "recall network TheKohonen input TheKohonenRecallData output TheKohonenCoords"));
        QCOMPARE(ui_.messages.last(), QString("Recall Successful"));

        // A name typed with its extension is used as it is. The bare names further down, such as
        // "out" and "res", get theirs added.
        ui_.saveAnswers.push_back(dir_.filePath("coords.out"));
        W().BtnOpenOutput->click();
        QVERIFY(QFileInfo::exists(dir_.filePath("coords.out")));
        QCOMPARE(W().EdtRecallOutFile->text(), dir_.filePath("coords.out"));
        QVERIFY(W().BtnSOMlabel->isEnabled());
        // The recall data is still held: recalling it again stays offered.
        QVERIFY(W().BtnSOMRecall->isEnabled());
        W().BtnViewOutput->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("coords.out"));

        engine_.Clear();
        W().BtnSOMlabel->click();
        // Label brings two results together, the map made by MAP and the coordinates found by
        // Recall, and writes to an alias of its own. Both inputs must still be held at this point.
        QVERIFY(Sent(engine_.commands,
                     "label network TheKohonen map TheKohonenMap coord TheKohonenCoords output TheKohonenOutput"));
        QCOMPARE(ui_.messages.last(), QString("Labelling Successful"));

        ui_.saveAnswers.push_back(dir_.filePath("out"));
        W().BtnOpenLabel->click();
        QVERIFY(QFileInfo::exists(dir_.filePath("out.lbl")));
        QCOMPARE(W().EdtLabelFile->text(), dir_.filePath("out.lbl"));
        W().BtnViewLabel->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("out.lbl"));

        // Saving the recall output again leaves the label result in place.
        ui_.saveAnswers.push_back(dir_.filePath("again.out"));
        // Only the file name is new here. The coordinates are the same, so the labels made from
        // them still hold and must not be dropped.
        W().BtnOpenOutput->click();
        QVERIFY(Exists("TheKohonenOutput"));

        ui_.saveAnswers.push_back(dir_.filePath("res"));
        W().MnuSaveAsOutput->trigger();
        QVERIFY(QFileInfo::exists(dir_.filePath("res.out")));
        QCOMPARE(W().EdtRecallOutFile->text(), dir_.filePath("res.out"));
    }

    // The output button and both menu items complete the name alike.
    void recallOutputNamesGetOneExtension() {
        CreateAndLoadTraining();
        ui_.openAnswers.push_back(WriteDataFile(dir_, "k.rcl", 2, "0", {"0.1 0.1"}));
        W().BtnOpenRecallFile->click();
        W().BtnSOMRecall->click();
        // Each road has its own file name, so a file written by one cannot make the check of the
        // next pass.
        const std::vector<std::pair<QString, std::function<void()>>> roads = {
            {"kres", [this] { W().BtnOpenOutput->click(); }},
            {"kmenu", [this] { W().MnuSaveOutput->trigger(); }},
            {"kas", [this] { W().MnuSaveAsOutput->trigger(); }},
        };
        for (const auto& [name, save] : roads) {
            ui_.saveAnswers.push_back(dir_.filePath(name));
            save();
            QVERIFY2(QFileInfo::exists(dir_.filePath(name + ".out")), qPrintable(name));
            // The bare name must not exist, which rules out a save under the typed name besides
            // the one with the extension.
            QVERIFY(!QFileInfo::exists(dir_.filePath(name)));
            QCOMPARE(W().EdtRecallOutFile->text(), dir_.filePath(name + ".out"));
        }
        // The viewer follows the last save, so of the three files written it opens kas.out.
        W().BtnViewOutput->click();
        QCOMPARE(ui_.viewed.last(), dir_.filePath("kas.out"));
    }

    // Label needs a map and a recall output, and is offered only with a map
    // it can label by, made by MAP or loaded: the status of Load Map says why
    // a map cannot. A map whose grid only the engine finds unusable is
    // offered, and Label shows the engine's reason and offers no label result.
    void labelNeedsAMapThatCanLabel_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("outputs");
        QTest::addColumn<QStringList>("rows"); // none: the map MAP made, saved
        QTest::addColumn<QString>("cannot");
        QTest::addColumn<QStringList>("labelling");
        const QStringList labelled{"Labelling Successful"};
        // The list of rows is empty, so the test uses the map the window makes and saves itself.
        // The first two columns are not read in this case.
        QTest::newRow("made by MAP") << 2 << "" << QStringList() << "" << labelled;
        // The third value in "0 0 1" is a numeric output. The coordinates fit the network, but
        // there is nothing to label with.
        QTest::newRow("no labels") << 2 << "1" << QStringList{"0 0 1", "1 0 1"} << "it holds no labels"
                                   << QStringList();
        QTest::newRow("three coordinate columns")
            << 3 << "Labels" << QStringList{"0 0 0 [a]"}
            << "it has 3 coordinate columns, the network's map 2 dimensions" << QStringList();
        // The labels sit at 0 0 and 3 4 with nothing between, so the coordinates do not fill a
        // grid. Loading accepts the file, and Label then gives two messages, the engine's reason
        // first and the window's own advice after it.
        QTest::newRow("not a whole grid")
            << 2 << "Labels" << QStringList{"0 0 [a]", "3 4 [b]"} << ""
            << QStringList{"Label map is not a whole grid whose sizes can be inferred Bad Parameter "
                           "TKohonenNetwork::LabelFromMap",
                           "Must generate Kohonen Map before labelling"};
    }
    void labelNeedsAMapThatCanLabel() {
        QFETCH(int, columns);
        QFETCH(QString, outputs);
        QFETCH(QStringList, rows);
        QFETCH(QString, cannot);
        QFETCH(QStringList, labelling);
        QString map = dir_.filePath("grid.map");
        if (rows.isEmpty()) {
            RecallAndSaveOutput(WriteDataFile(dir_, "l.rcl", 2, "0", {"0.1 0.1"}), dir_.filePath("l.out"));
            ui_.saveAnswers.push_back(dir_.filePath("grid"));
            W().MnuSaveMap->trigger();
        } else {
            // MAP is left out on purpose. Label can then be enabled only by the map file loaded
            // below.
            CreateAndLoadTraining();
            ui_.openAnswers.push_back(WriteDataFile(dir_, "l.rcl", 2, "0", {"0.1 0.1"}));
            W().BtnOpenRecallFile->click();
            W().BtnSOMRecall->click();
            // No map yet, nor after a map file that does not load.
            QCOMPARE(FirstEnabled({W().BtnSOMlabel}, {W().MnuLabel}), QString());
            // This file does not exist. A load that fails must not count as a map held, though a
            // recall output is already there.
            ui_.openAnswers.push_back(dir_.filePath("missing.map"));
            W().MnuLoadMap->trigger();
            QCOMPARE(FirstEnabled({W().BtnSOMlabel}, {W().MnuLabel}), QString());
            map = WriteDataFile(dir_, "other.map", columns, outputs, {rows.begin(), rows.end()});
        }
        ui_.openAnswers.push_back(map);
        W().MnuLoadMap->trigger();
        // The load itself succeeds in each case; the reason why the map cannot label is added to
        // the same status line.
        QCOMPARE(W().StatusText(), cannot.isEmpty() ? QString("Kohonen Map Loaded")
                                                    : "Kohonen Map Loaded, but it cannot label: " + cannot);
        QCOMPARE(W().BtnSOMlabel->isEnabled(), cannot.isEmpty());
        QCOMPARE(W().MnuLabel->isEnabled(), cannot.isEmpty());
        // Label is disabled for such a map, so there is no labelling to try.
        if (!cannot.isEmpty()) return;
        ui_.messages.clear();
        W().MnuLabel->trigger();
        QCOMPARE(ui_.messages, labelling);
        // A label result may be saved only after a labelling that succeeded, so the button must
        // match the expected messages.
        QCOMPARE(W().BtnOpenLabel->isEnabled(), labelling == QStringList{"Labelling Successful"});
    }

    // Close All, Exit and the close box each leave no alias of the window
    // behind, and a window that can make the next map at once.
    void closingLeavesNoAlias_data() {
        QTest::addColumn<QString>("way");
        for (const char* way : {"Close All", "Exit", "close box"}) QTest::newRow(way) << QString(way);
    }
    void closingLeavesNoAlias() {
        QFETCH(QString, way);
        CreateAndLoadTraining();
        W().BtnTrain->click();
        W().BtnKohonenMap->click();
        const QString recall = WriteDataFile(dir_, "c.rcl", 2, "0", {"0.1 0.1"});
        ui_.openAnswers.push_back(recall);
        W().BtnOpenRecallFile->click();
        W().BtnSOMRecall->click();
        // This test is about closing and not about when Label is offered, so the button is enabled
        // by hand to be sure that the click takes effect.
        W().BtnSOMlabel->setEnabled(true);
        W().BtnSOMlabel->click();
        // The steps above do not use the alias TheKohonenLabel, so a copy of the training set is
        // put under it. Closing then has something to remove there too.
        engine_.Send("copy source TheKohonenTrainData destination TheKohonenLabel");
        // Without this check a step that made nothing would let the test pass, as an alias that
        // never existed is also gone afterwards.
        for (const std::string& alias : kAliases) QVERIFY2(Exists(alias), alias.c_str());

        if (way == "Close All")
            W().MnuCloseAll->trigger();
        else if (way == "Exit")
            W().MnuExit->trigger();
        else
            W().close();
        // Only Close All keeps the window on screen; Exit and the close box hide it. The object
        // itself lives on in all three cases, so its state can still be checked.
        QCOMPARE(W().isVisible(), way == "Close All");
        for (const std::string& alias : kAliases) QVERIFY2(!Exists(alias), alias.c_str());
        QCOMPARE(W().StatusText(), QString("Kohonen Network and Files All Closed"));
        QVERIFY(!W().EdtSominputs->isReadOnly());
        QVERIFY(W().BtnCreate->isEnabled());
        QVERIFY(!W().BtnTrain->isEnabled());
        QVERIFY(!W().MnuSave->isEnabled());
        // The cell has no item at all, so the grid was emptied and not just filled with blank
        // text.
        QCOMPARE(W().GrdSomMap->item(0, 0), nullptr);
        QVERIFY(!W().MapGenerated());
    }

    // After Exit or Close All the recall road opens again as the first time:
    // the flags went with the objects they described.
    void recallWorksAgainAfterExitOrCloseAll() {
        const QString recall = WriteDataFile(dir_, "again.rcl", 2, "0", {"0.1 0.1", "0.9 0.9"});
        // Both ways run on the same window object, one after the other, so a flag left by the
        // first round would disturb the second.
        for (QAction* close : {W().MnuExit, W().MnuCloseAll}) {
            RecallAndSaveOutput(recall, dir_.filePath("first.out"));
            QVERIFY(W().BtnSOMlabel->isEnabled());

            close->trigger();
            // Exit has hidden the window, so it is opened again as at the start. After Close All
            // it is still visible and the same calls do no harm.
            Show(W());
            W().UnlockCreateControls();
            CreateAndLoadTraining();
            W().BtnTrain->click();
            W().BtnKohonenMap->click();
            ui_.openAnswers.push_back(recall);
            W().BtnOpenRecallFile->click();
            // This is the step that goes wrong if a flag outlives its object: the new recall file
            // is loaded, but Recall would stay locked.
            QVERIFY(W().BtnSOMRecall->isEnabled());
            engine_.Clear();
            W().BtnSOMRecall->click();
            QCOMPARE(ui_.messages.last(), QString("Recall Successful"));
            W().MnuCloseAll->trigger();
        }
    }

    // A training file refused after a map was made: the status line says so,
    // not what the map said.
    void refusedTrainingFileSetsTheStatus() {
        const QString unlabelled = WriteDataFile(dir_, "nolabels.trn", 2, "1", {"0.1 0.2 0.3"});
        const struct {
            const char* name;
            QString file;
        } cases[] = {{"no labels", unlabelled}, {"no file", dir_.filePath("missing.trn")}};
        // One file is refused by the window and the other cannot be read at all. Both must end
        // with the status equal to the last message.
        for (const auto& c : cases) {
            CreateAndLoadTraining();
            // MAP puts its own success text in the status line first, so a refusal that leaves the
            // line alone would be noticed.
            W().BtnKohonenMap->click();
            QCOMPARE(W().StatusText(), QString("Kohonen Mapping was Successful"));
            ui_.openAnswers.push_back(c.file);
            W().MnuLoadTrain->trigger();
            QVERIFY2(!ui_.messages.isEmpty(), c.name);
            QCOMPARE(W().StatusText(), ui_.messages.last());
            QCOMPARE(W().LblTrainingFile->text(), QString("None"));
            W().MnuCloseAll->trigger();
        }
    }

    // Close All and Exit leave nothing offered that the engine no longer
    // holds, and the window opens again on its Create page.
    void closingLeavesNoFileOffered() {
        const QString recall = WriteDataFile(dir_, "closing.rcl", 2, "0", {"0.1 0.1"});
        for (QAction* close : {W().MnuCloseAll, W().MnuExit}) {
            Show(W());
            W().UnlockCreateControls();
            RecallAndSaveOutput(recall, dir_.filePath("closing.out"));
            W().BtnSOMlabel->click();
            ui_.saveAnswers.push_back(dir_.filePath("closing"));
            W().BtnOpenLabel->click();
            QVERIFY(W().BtnViewLabel->isEnabled());
            ui_.saveAnswers.push_back(dir_.filePath("closing"));
            W().MnuSaveAs->trigger();
            QVERIFY(QFileInfo::exists(dir_.filePath("closing.wgt")));
            // Moves away from the first page, so that the page index 0 checked after closing must
            // come from the closing itself.
            W().NBsom->setCurrentIndex(3);

            close->trigger();
            const QList<QWidget*> buttons = {W().BtnOpenLabel, W().BtnViewLabel, W().BtnViewCreate,
                                             W().BtnViewOutput, W().BtnViewRecallFile, W().BtnSOMlabel};
            for (QWidget* button : buttons) QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
            const QList<QAction*> items = {W().MnuSaveOutput, W().MnuSaveAsOutput, W().MnuViewRecallFile,
                                           W().MnuViewOutputFile, W().MnuSaveLabel,   W().MnuSaveAsLabel,
                                           W().MnuViewLabel,      W().MnuViewNetwork, W().MnuSaveMap};
            for (QAction* item : items) QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
            for (QLineEdit* edit : {W().EdtRecallFile, W().EdtRecallOutFile, W().EdtLabelFile})
                QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
            QCOMPARE(W().NBsom->currentIndex(), 0);

            // No file is current: Save of the next network asks for a name.
            Show(W());
            W().UnlockCreateControls();
            Create("2", "3", "3");
            const int asked = ui_.saveFilters.size();
            // No answer is queued, so the dialog is cancelled and nothing is written. The test
            // only counts that it was opened: one more entry in the list of save filters. With a
            // file name kept from the network before, Save would have written there without
            // asking.
            W().MnuSave->trigger();
            QCOMPARE(ui_.saveFilters.size(), asked + 1);
            W().MnuCloseAll->trigger();
        }
    }

    // A label file that could not be written is not named as the label file.
    void failedLabelSaveNamesNoFile() {
        RecallAndSaveOutput(WriteDataFile(dir_, "lf.rcl", 2, "0", {"0.1 0.1"}), dir_.filePath("lf.out"));
        W().BtnSOMlabel->click();
        QCOMPARE(ui_.messages.last(), QString("Labelling Successful"));
        // The folder is missing, so the save fails after a name was chosen. The edit must stay
        // empty, because View would otherwise be offered for a file that does not exist.
        ui_.saveAnswers.push_back(dir_.filePath("no such dir/labels"));
        W().BtnOpenLabel->click();
        QCOMPARE(W().EdtLabelFile->text(), QString());
        QVERIFY(!W().BtnViewLabel->isEnabled());
        QCOMPARE(W().StatusText(), ui_.messages.last());
    }

    // The label result goes with the recall output it was made from: a new,
    // unfitting or unreadable recall file, or a new Recall, leaves no label
    // result offered and no label file named.
    void labelResultGoesWithTheRecallOutput_data() {
        // next is the recall file to load after labelling. It is empty in the last row, where
        // Recall runs again on the data already held.
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("recallAgain");
        QTest::newRow("new recall file") << "four.rcl" << false;
        QTest::newRow("three inputs") << "wide.rcl" << false;
        QTest::newRow("missing file") << "missing.rcl" << false;
        QTest::newRow("recall again") << QString() << true;
    }
    void labelResultGoesWithTheRecallOutput() {
        QFETCH(QString, next);
        QFETCH(bool, recallAgain);
        // The files of the first two rows are written here; missing.rcl is left out so that its
        // load fails. four.rcl has four rows where the label result was made from two, so a result
        // kept by mistake would belong to other data.
        WriteDataFile(dir_, "four.rcl", 2, "0", {"0.1 0.1", "0.9 0.9", "0.5 0.5", "0.2 0.8"});
        WriteDataFile(dir_, "wide.rcl", 3, "0", {"0.1 0.1 0.1"});
        RecallAndSaveOutput(WriteDataFile(dir_, "two.rcl", 2, "0", {"0.1 0.1", "0.9 0.9"}), dir_.filePath("two.out"));
        W().BtnSOMlabel->click();
        ui_.saveAnswers.push_back(dir_.filePath("two"));
        W().BtnOpenLabel->click();
        // Makes sure that there is a label file named before the next step, or the empty edit
        // checked below would prove nothing.
        QCOMPARE(W().EdtLabelFile->text(), dir_.filePath("two.lbl"));

        if (recallAgain) {
            W().BtnSOMRecall->setEnabled(true);
            W().BtnSOMRecall->click();
            QCOMPARE(ui_.messages.last(), QString("Recall Successful"));
        } else {
            ui_.openAnswers.push_back(dir_.filePath(next));
            W().BtnOpenRecallFile->click();
        }
        // Even a load that fails must remove the result, because the recall output it was made
        // from is no longer the current one.
        QVERIFY(!Exists("TheKohonenOutput"));
        QCOMPARE(W().EdtLabelFile->text(), QString());
        QCOMPARE(FirstEnabled({W().BtnOpenLabel, W().BtnViewLabel},
                              {W().MnuSaveLabel, W().MnuSaveAsLabel, W().MnuViewLabel}),
                 QString());
        // Label itself waits for a recall of the file now shown.
        if (!recallAgain) QCOMPARE(FirstEnabled({W().BtnSOMlabel}, {W().MnuLabel}), QString());
    }

    // A recall file the map cannot take is refused when loaded: Recall and the
    // recall output's Save... are not offered for it.
    void recallFileOfOtherInputsIsRefused() {
        CreateAndLoadTraining();
        // Three inputs against the two of the network. Refusing the file at the load spares the
        // user a Recall that could only fail.
        ui_.openAnswers.push_back(WriteDataFile(dir_, "three.rcl", 3, "0", {"0.1 0.2 0.3"}));
        W().BtnOpenRecallFile->click();
        QCOMPARE(ui_.messages.last(), QString("Error! - Not a Kohonen recall file"));
        QCOMPARE(W().StatusText(), ui_.messages.last());
        QVERIFY(!Exists("TheKohonenRecallData"));
        QCOMPARE(W().EdtRecallFile->text(), QString());
        QCOMPARE(FirstEnabled({W().BtnSOMRecall, W().BtnOpenOutput, W().BtnViewRecallFile},
                              {W().MnuSaveOutput, W().MnuSaveAsOutput, W().MnuViewRecallFile}),
                 QString());
    }

    // Every action sets the status line to its own outcome; a cancelled
    // dialog changes nothing, so the last outcome stands.
    void everyActionSetsItsOwnStatus() {
        RecallAndSaveOutput(WriteDataFile(dir_, "st.rcl", 2, "0", {"0.1 0.1"}), dir_.filePath("st.out"));
        W().BtnSOMlabel->click();
        QCOMPARE(W().StatusText(), QString("Labelling Successful"));
        // This text and the next mark outcomes known only while the test runs. The loop replaces
        // failed with the last message and kept with the status read just before the step.
        const QString failed = "<the engine's error>";
        const QString kept = "<the status before>";
        // The steps build on one another and must keep their order: Load Map reads the st.map that
        // Save As Map wrote, Save writes to the file named by the first step, and View Label shows
        // the label file saved before it.
        const struct {
            const char* name;
            std::optional<QString> answer;
            QAction* item;
            QString status;
        } steps[] = {
            {"Save As", dir_.filePath("st"), W().MnuSaveAs, "Kohonen Network Saved"},
            {"Save As Map", dir_.filePath("st"), W().MnuSaveAsMap, "Kohonen Map Saved"},
            {"Save As Label File", dir_.filePath("st"), W().MnuSaveAsLabel, "Kohonen Label File Saved"},
            {"Load Map", dir_.filePath("st.map"), W().MnuLoadMap, "Kohonen Map Loaded"},
            {"Save Output File", dir_.filePath("st2"), W().MnuSaveOutput, "Kohonen Recall Output Saved"},
            {"Save As cancelled", std::nullopt, W().MnuSaveAs, kept},
            {"Save", std::nullopt, W().MnuSave, "Kohonen Network Saved"},
            {"View Label", std::nullopt, W().MnuViewLabel, "Kohonen Label File Viewed"},
            {"Save Label File failed", dir_.filePath("no such dir/st"), W().MnuSaveLabel, failed},
            {"Load Map cancelled", std::nullopt, W().MnuLoadMap, kept},
            {"Save Map failed", dir_.filePath("no such dir/st"), W().MnuSaveMap, failed},
        };
        for (const auto& step : steps) {
            // A disabled item would ignore the trigger and leave the old status, which the steps
            // marked kept would take for success.
            QVERIFY2(step.item->isEnabled(), step.name);
            // Load Map takes its answer from the open dialogs and the other steps from the save
            // dialogs. Save and View Label open none; an answer queued for them would stay behind
            // and be taken by the next dialog. An empty optional is a cancel.
            if (step.item == W().MnuLoadMap)
                ui_.openAnswers.push_back(step.answer);
            else if (step.item != W().MnuSave && step.item != W().MnuViewLabel)
                ui_.saveAnswers.push_back(step.answer);
            // Must be read before the trigger, as it is the expected text for a cancelled dialog.
            const QString before = W().StatusText();
            step.item->trigger();
            const QString wanted = step.status == failed ? ui_.messages.last()
                                   : step.status == kept ? before
                                                         : step.status;
            QVERIFY2(W().StatusText() == wanted, qPrintable(QString(step.name) + ": " + W().StatusText()));
        }
    }

    // A viewer says what it showed, and says so when no program opened the file.
    void viewersTellWhetherAFileOpened() {
        CreateAndLoadTraining();
        ui_.saveAnswers.push_back(dir_.filePath("viewed"));
        W().MnuSaveAs->trigger();
        W().BtnViewNetwork->click();
        QCOMPARE(W().StatusText(), QString("Kohonen Network File Viewed"));
        // From here on the fake reports that no program opened the file. It still records the
        // name, so the test can tell a viewer that failed from one that was never called.
        ui_.viewOpens = false;
        W().BtnViewTrain->click();
        QCOMPARE(ui_.viewed.last(), trainFile_);
        QVERIFY2(W().StatusText().startsWith("Kohonen Training File NOT Viewed"), qPrintable(W().StatusText()));
    }

    // Every integer edit refuses an 11th digit and keeps the number it held.
    void integerEditsRefuseAnEleventhDigit() {
        const auto check = [](QLineEdit* edit) {
            edit->clear();
            // Typed key by key, so the edit sees ten digits accepted before the eleventh arrives.
            // The last 1 must be dropped without clearing the edit, as a letter would do.
            QTest::keyClicks(edit, "12345678901");
            QVERIFY2(edit->text() == "1234567890", qPrintable(edit->objectName() + ": " + edit->text()));
        };
        for (QLineEdit* edit : {W().EdtSominputs, W().EdtDim2x, W().EdtDim2y}) check(edit);
        // The radio button brings the 3-D edits into view before they are typed into; the other
        // one brings back the 2-D edits that Create fills.
        W().RdoDimensionN->setChecked(true);
        for (QLineEdit* edit : {W().EdtDimNx, W().EdtDimNy, W().EdtDimNz}) check(edit);
        W().RdoDimension2->setChecked(true);
        // Show has locked the training controls, so a network is made before the neighbourhood and
        // epoch edits are tried.
        Create("2", "3", "3");
        for (QLineEdit* edit : {W().EdtNeigbour1, W().EdtNeigbour2, W().EdtEpochs}) check(edit);
    }

    // The neighbourhood edits follow the map held: two for a 2-D map, also
    // after a 3-D map was made or loaded earlier.
    void neighbourhoodEditsFollowTheMap() {
        W().RdoDimensionN->setChecked(true);
        W().EdtSominputs->setText("2");
        W().EdtDimNx->setText("3");
        W().EdtDimNy->setText("3");
        W().EdtDimNz->setText("3");
        W().BtnCreate->click();
        // isHidden looks only at whether the edit itself was hidden, so it gives the right answer
        // even when its page is not in front.
        QVERIFY(!W().EdtNeigbour3->isHidden());
        ui_.saveAnswers.push_back(dir_.filePath("cube"));
        W().MnuSaveAs->trigger();

        W().MnuCloseAll->trigger();
        // Closing a 3-D map must take the third edit away, so that the check after the load shows
        // the effect of the load.
        QVERIFY(W().EdtNeigbour3->isHidden());
        ui_.openAnswers.push_back(dir_.filePath("cube.wgt"));
        W().MnuLoadNetwork->trigger();
        QCOMPARE(W().StatusText(), QString("Kohonen Network Loaded"));
        QVERIFY(!W().EdtNeigbour3->isHidden());

        W().MnuCloseAll->trigger();
        // The network before this one had three dimensions. The third radius must not stay for a
        // map that takes two.
        Create("2", "4", "4");
        QVERIFY(W().EdtNeigbour3->isHidden());
    }

    // Once a map and a recall output are held, Label is offered by its button
    // and its item alike, whether or not the output was saved, and labels.
    void labelOfferedByButtonAndItemOnceRecalled_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("button") << false;
        QTest::newRow("menu") << true;
    }
    void labelOfferedByButtonAndItemOnceRecalled() {
        QFETCH(bool, byMenu);
        CreateAndLoadTraining();
        W().BtnTrain->click();
        W().BtnKohonenMap->click();
        // The pairs are compared after mapping, after recall and after labelling, since each of
        // these steps changes what is offered.
        QCOMPARE(Disagreeing(), QString());
        ui_.openAnswers.push_back(WriteDataFile(dir_, "agree.rcl", 2, "0", {"0.1 0.1", "0.9 0.9"}));
        W().BtnOpenRecallFile->click();
        // The recall output is deliberately not saved here: holding it in the engine is enough for
        // Label.
        W().BtnSOMRecall->click();
        QCOMPARE(W().StatusText(), QString("Recall Successful"));
        QVERIFY(W().BtnSOMlabel->isEnabled());
        QVERIFY(W().MnuLabel->isEnabled());
        QCOMPARE(Disagreeing(), QString());
        if (byMenu)
            W().MnuLabel->trigger();
        else
            W().BtnSOMlabel->click();
        QCOMPARE(W().StatusText(), QString("Labelling Successful"));
        QVERIFY(Exists("TheKohonenOutput"));
        QCOMPARE(Disagreeing(), QString());
        // Plot has no action: it is never offered, by button or by item.
        QCOMPARE(FirstEnabled({W().BtnKohonenPlot}, {W().MnuPlot}), QString());
    }

    // A network, a training file and a map all loaded from files: the recall
    // file can be loaded from the page and from the menu alike.
    void recallFileOfferedByPageAndMenuAfterLoads_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Open...") << false;
        QTest::newRow("Load Recall File") << true;
    }
    void recallFileOfferedByPageAndMenuAfterLoads() {
        QFETCH(bool, byMenu);
        // Leaves som.wgt and som.map on disk and the window closed, so nothing below depends on
        // training or mapping done in the same session.
        SaveNetworkAndMap();
        ui_.openAnswers.push_back(dir_.filePath("som.wgt"));
        W().MnuLoadNetwork->trigger();
        ui_.openAnswers.push_back(trainFile_);
        W().MnuLoadTrain->trigger();
        ui_.openAnswers.push_back(dir_.filePath("som.map"));
        W().MnuLoadMap->trigger();
        QCOMPARE(W().StatusText(), QString("Kohonen Map Loaded"));
        // The map came from a file and no training has run since the network was loaded, yet the
        // recall step must be open.
        QVERIFY(W().BtnOpenRecallFile->isEnabled());
        QVERIFY(W().MnuLoadRecall->isEnabled());
        QCOMPARE(Disagreeing(), QString());
        ui_.openAnswers.push_back(WriteDataFile(dir_, "loads.rcl", 2, "0", {"0.1 0.1"}));
        if (byMenu)
            W().MnuLoadRecall->trigger();
        else
            W().BtnOpenRecallFile->click();
        QCOMPARE(W().StatusText(), QString("Kohonen Recall File Loaded"));
        QVERIFY(W().BtnSOMRecall->isEnabled());
    }

    // A cancelled training-file dialog changes nothing: the set the engine
    // holds still trains and maps, and its name and viewer stay.
    void cancelledTrainingLoadKeepsTheSet() {
        SaveNetworkAndMap();
        ui_.openAnswers.push_back(dir_.filePath("som.wgt"));
        W().MnuLoadNetwork->trigger();
        ui_.openAnswers.push_back(trainFile_);
        W().MnuLoadTrain->trigger();
        const QStringList offered = Offered();
        // The snapshot must contain these names. Two equal lists that both lacked them would
        // otherwise pass as unchanged.
        for (const char* name : {"BtnTrain", "BtnKohonenMap", "BtnViewTrain", "MnuTrain", "MnuMap"})
            QVERIFY2(offered.contains(name), name);

        engine_.Clear();
        W().MnuLoadTrain->trigger(); // cancelled
        QCOMPARE(Orders(engine_.commands), std::vector<std::string>{});
        QCOMPARE(Offered(), offered);
        QCOMPARE(W().LblTrainingFile->text(), trainFile_);
        QCOMPARE(W().StatusText(), QString("Kohonen Training File Loaded"));
        // Runs one epoch to show that the set is really still in the engine and not just named in
        // the window.
        W().EdtEpochs->setText("1");
        W().BtnTrain->click();
        QCOMPARE(W().StatusText(), QString("Kohonen Training Completed"));
    }

    // Every file dialog cancelled leaves the window as it was: the status
    // line keeps the last outcome, nothing is sent, nothing is offered or
    // taken back.
    void cancelledDialogsChangeNothing() {
        // Goes through all the steps, labels included, so that the actions listed below are
        // enabled and can open their dialogs.
        RecallAndSaveOutput(WriteDataFile(dir_, "cancel.rcl", 2, "0", {"0.1 0.1"}), dir_.filePath("cancel.out"));
        W().BtnSOMlabel->click();
        ui_.saveAnswers.push_back(dir_.filePath("cancel"));
        W().BtnOpenLabel->click();
        // Mapping again makes the status a text that no file action sets, so any file action that
        // writes to the line is noticed.
        W().BtnKohonenMap->click();
        QCOMPARE(W().StatusText(), QString("Kohonen Mapping was Successful"));
        const QStringList offered = Offered();
        const struct {
            const char* name;
            std::function<void()> use;
        } dialogs[] = {
            {"Save As", [this] { W().MnuSaveAs->trigger(); }},
            {"Load Network", [this] { W().MnuLoadNetwork->trigger(); }},
            {"Load Train", [this] { W().MnuLoadTrain->trigger(); }},
            {"Load Map", [this] { W().MnuLoadMap->trigger(); }},
            {"Save Map", [this] { W().MnuSaveMap->trigger(); }},
            {"Save As Map", [this] { W().MnuSaveAsMap->trigger(); }},
            {"recall Open...", [this] { W().BtnOpenRecallFile->click(); }},
            {"Load Recall File", [this] { W().MnuLoadRecall->trigger(); }},
            {"output Save...", [this] { W().BtnOpenOutput->click(); }},
            {"Save Output File", [this] { W().MnuSaveOutput->trigger(); }},
            {"Save As Output File", [this] { W().MnuSaveAsOutput->trigger(); }},
            {"label Save...", [this] { W().BtnOpenLabel->click(); }},
            {"Save Label File", [this] { W().MnuSaveLabel->trigger(); }},
        };
        for (const auto& dialog : dialogs) {
            engine_.Clear();
            // Open and save dialogs are counted together, so one check serves both kinds.
            const int asked = ui_.openFilters.size() + ui_.saveFilters.size();
            dialog.use();
            // Exactly one dialog must have opened. A disabled control would open none and then
            // pass the other checks without having been tested.
            QVERIFY2(ui_.openFilters.size() + ui_.saveFilters.size() == asked + 1, dialog.name);
            QVERIFY2(Orders(engine_.commands).empty(), dialog.name);
            QVERIFY2(W().StatusText() == "Kohonen Mapping was Successful", dialog.name);
            QVERIFY2(Offered() == offered, dialog.name);
        }
    }

    // A network, map, label file or recall output saved as kept is not
    // written again by the Save of that kind that follows Exit, Close All or
    // another network's load.
    void saveWritesOnlyTheFileHeld_data() { SaveRows({"map", "labels", "recall output"}); }

    void saveWritesOnlyTheFileHeld() {
        QFETCH(QString, kind);
        QFETCH(QString, between);
        // The last function joins the four file names that the window holds. The result is empty
        // only when all four are, so one comparison covers the network, the map, the recall output
        // and the labels.
        const auto close = Between(W(), between, [this] { Show(W()); }, [this] {
            return W().NetworkFileName() + W().MapFileName() + W().EdtRecallOutFile->text() + W().EdtLabelFile->text();
        });
        if (kind == "network") {
            CheckNetworkSaveWritesOnlyTheFileHeld(W(), ui_, dir_, "Kohonen", "inputs 2 dimensions 2 mapdim {4, 5}",
                                                  between, close, [this] { Create("2", "4", "5"); });
            return;
        }
        const QString recall = WriteDataFile(dir_, "held.rcl", 2, "0", {"0.1 0.1", "0.9 0.9"});
        // Each of these functions runs the one before it: labelled calls recalled, which calls
        // mapped. So each kind of file gets just the steps that it needs.
        const auto mapped = [this] {
            CreateAndLoadTraining();
            W().BtnTrain->click();
            W().BtnKohonenMap->click();
            QVERIFY(W().MapGenerated());
        };
        const auto recalled = [this, mapped, recall] {
            mapped();
            ui_.openAnswers.push_back(recall);
            W().BtnOpenRecallFile->click();
            W().BtnSOMRecall->click();
        };
        const auto labelled = [this, recalled] {
            recalled();
            W().BtnSOMlabel->click();
            QCOMPARE(W().StatusText(), QString("Labelling Successful"));
        };
        // For each kind: the extension of its file, then the steps that make the object and the
        // action that saves it.
        const std::map<QString, std::pair<QString, SaveRound>> rounds = {
            {"map", {".map", {mapped, [this] { W().MnuSaveMap->trigger(); }}}},
            {"labels", {".lbl", {labelled, [this] { W().MnuSaveLabel->trigger(); }}}},
            {"recall output", {".out", {recalled, [this] { W().MnuSaveOutput->trigger(); }}}}};
        // at() throws for a kind that is not in the table, so a new data row without an entry here
        // stops the test instead of checking nothing.
        const auto& [extension, round] = rounds.at(kind);
        // The same steps are used before and after the closing. The second save is of the same
        // kind as the first, which is where a file name kept too long would be written to again.
        CheckSaveWritesOnlyTheFileHeld(ui_, dir_, extension, round, close, round);
    }

    // Every file dialog refuses a name no engine command can carry.
    void unusableFileNamesAreRefused_data() {
        // Each row gives the control to use, whether its dialog opens a file (true) or saves one
        // (false), and the start of the status wanted. A file dialog added to the window needs a
        // row here to be covered.
        UnusableNameRows({{"MnuLoadNetwork", true, "Kohonen Network NOT Loaded"},
                          {"MnuSave", false, "Kohonen Network NOT Saved"},
                          {"MnuSaveAs", false, "Kohonen Network NOT Saved"},
                          {"MnuLoadTrain", true, "Kohonen Training File NOT Loaded"},
                          {"MnuLoadMap", true, "Kohonen Map NOT Loaded"},
                          {"MnuSaveMap", false, "Kohonen Map NOT Saved"},
                          {"MnuSaveAsMap", false, "Kohonen Map NOT Saved"},
                          {"BtnOpenRecallFile", true, "Kohonen Recall File NOT Loaded"},
                          {"MnuLoadRecall", true, "Kohonen Recall File NOT Loaded"},
                          {"BtnOpenOutput", false, "Kohonen Recall Output NOT Saved"},
                          {"MnuSaveOutput", false, "Kohonen Recall Output NOT Saved"},
                          {"MnuSaveAsOutput", false, "Kohonen Recall Output NOT Saved"},
                          {"BtnOpenLabel", false, "Kohonen Label File NOT Saved"},
                          {"MnuSaveLabel", false, "Kohonen Label File NOT Saved"},
                          {"MnuSaveAsLabel", false, "Kohonen Label File NOT Saved"}});
    }

    void unusableFileNamesAreRefused() {
        // Takes the window through recall and labelling, so that the load and save controls named
        // in the rows have something to work on.
        RecallAndSaveOutput(WriteDataFile(dir_, "refused.rcl", 2, "0", {"0.1 0.1"}), dir_.filePath("refused.out"));
        W().BtnSOMlabel->click();
        QCOMPARE(W().StatusText(), QString("Labelling Successful"));
        CheckUnusableNameRefused(W(), ui_, dir_);
    }

    // Unlike closingLeavesNoAlias, this closes with only the first objects made: no map, recall
    // data or labels. Exit must cope with aliases that do not exist.
    void exitLeavesNoAliasAndHides() {
        CreateAndLoadTraining();
        W().MnuExit->trigger();
        QVERIFY(!W().isVisible());
        for (const std::string& alias : kAliases) QVERIFY2(!Exists(alias), alias.c_str());
        QVERIFY(W().BtnCreate->isEnabled());
        // Shown again, the window makes a new network as after Close All.
        QVERIFY(!W().EdtSominputs->isReadOnly());
    }
};

// Creates the application object the widgets need and runs the private slots. The class is
// declared in this source file, so the output of moc has to be included below it.
QTEST_MAIN(KohonenWindowTest)
#include "KohonenWindowTest.moc"
