// The Nerix window on the real desktop: opened from the launcher, membership
// counts edited in their modal editor, a network created, trained, saved,
// recalled into a file, closed and loaded again, every file chosen in Qt's
// own dialogs and every message box closed as a user closes it.
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "display/DisplayKit.h"
#include "display/NetworkGone.h"
#include "quillon/app/Windows.h"
#include "windows/WindowTestKit.h"

using namespace quillon;
using namespace quillon::test;

// Takes the Nerix window through creation, training, recall, rules and refusals by way of its own
// controls and dialogs. The slots share one desktop, one temporary directory and the engine, and
// follow one pattern: Open, fill the counts, act through DRIVE with the expected dialogs, then
// compare what the window shows with what the engine holds or the files contain. Some slots also
// read the engine's recorded commands, or make files by sending commands to it directly. Since
// slots run in declared order on the same window, one that needs an empty start relies on Exit or
// Close All before it.
class NerixDisplayTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Desktop> desktop_;
    ModalDriver driver_;
    QTemporaryDir dir_;
    QString trainFile_, recallFile_;
    // Bound when the test object is built, before initTestCase runs. It gives the slots the
    // recorded commands, Send, and the client for structure queries.
    RealEngine& engine_ = RealEngine::Instance();

    QWidget* W() { return desktop_->App().NerixWindow(); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(W(), name); }
    QAbstractButton* Button(const char* name) { return Child<QAbstractButton>(W(), name); }
    QAction* Item(const char* name) { return Child<QAction>(W(), name); }
    // A label wins over an edit of the same name, and an unknown name comes back as text, so a
    // comparison fails with that name in its output.
    QString Text(const char* name) {
        if (auto* label = Child<QLabel>(W(), name)) return label->text();
        if (auto* edit = Edit(name)) return edit->text();
        return QStringLiteral("<no %1>").arg(QLatin1String(name));
    }

    void Open() { QVERIFY(OpenFromLauncher(desktop_->Launcher()->BtnNerix(), W())); }

    // The arguments are strings of one type, so the compiler does not catch a wrong order: members
    // come before actions, and rules are last. The member count applies to each input, so two
    // inputs with 3 members are sent to the engine as condition {3, 3}.
    void FillCounts(const QString& inputs, const QString& outputs, const QString& members, const QString& actions,
                    const QString& rules) {
        Type(Edit("EdtInputs"), inputs);
        Type(Edit("EdtOutputs"), outputs);
        Type(Edit("EdtMembers"), members);
        Type(Edit("EdtActions"), actions);
        Type(Edit("EdtRules"), rules);
    }

    // W() with its concrete type, for the plot and progress bar members that the checks read
    // directly.
    Tnerixfrm* Window() { return desktop_->App().NerixWindow(); }

    // Fixes the actions at 2, so its fourth argument is the rules, not the actions: Create("2",
    // "1", "3", "4") asks for 3 members and 4 rules. Only the message is checked here; slots that
    // care about the command or the status line press the button themselves.
    void Create(const QString& inputs, const QString& outputs, const QString& members, const QString& rules) {
        FillCounts(inputs, outputs, members, "2", rules);
        DRIVE(Press(Button("BtnCreate")), Message("Nerix Network Created Successfully, Remember to Save it"));
    }

    // Qualified with test:: because this member hides the free function of the same name.
    bool PlotBlank() { return test::PlotBlank(*Window()->ImgRMSErrorNerix); }

    void LoadTraining(const QString& file) {
        DRIVE(Choose(Item("MnuLoadTraining")), File(file));
        QCOMPARE(StatusOf(W()), QString("Nerix Training Data Loaded"));
        QCOMPARE(Text("LblTrainName"), file);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Five rows of two inputs and one output. The recall file has the two inputs alone, so it
        // fits a network with two inputs whatever its number of outputs, which the insertion test
        // depends on.
        trainFile_ = WriteDataFile(dir_, "nerix.trn", 2, "1",
                                   {"0.1 0.2 0.3", "0.5 0.9 0.7", "0.3 0.4 0.1", "0.8 0.1 0.9", "0.2 0.7 0.4"});
        recallFile_ = WriteDataFile(dir_, "nerix.rcl", 2, "0", {"0.1 0.2", "0.4 0.5"});
        engine_.Send("purge");
        desktop_ = std::make_unique<Desktop>();
        QVERIFY(QTest::qWaitForWindowExposed(desktop_->Launcher()));
    }

    // Done here and not left to the destructor, which would remove the temporary directory before
    // the windows that were using it.
    void cleanupTestCase() { desktop_.reset(); }

    void createTrainSaveRecallAndLoad() {
        Open();
        QCOMPARE(W()->windowTitle(), QString("Nerix"));
        FillCounts("2", "1", "3", "2", "10");

        // The input editor is a modal form of its own: the second input gets 4 members.
        DRIVE(Press(Button("BtnEditInputMFs")), Form([](QWidget* editor) {
                  QCOMPARE(editor->windowTitle(), QString("Input Membership Functions"));
                  auto* second = Child<QLineEdit>(editor, "Input2");
                  QVERIFY(second && second->text() == QString("3"));
                  Type(second, "4");
                  Press(Child<QAbstractButton>(editor, "BtnClose"));
              }));
        // The closed editor may be deleted or merely hidden; either will do, and the first half
        // keeps the second from using a null pointer.
        QVERIFY(!W()->findChild<QWidget*>(QStringLiteral("InMF")) ||
                !W()->findChild<QWidget*>(QStringLiteral("InMF"))->isVisible());

        // Empties the record just before Create, so that the command found afterwards is the one
        // this press sent. The edited count shows in it as condition {3, 4}.
        engine_.Clear();
        DRIVE(Press(Button("BtnCreate")), Message("Nerix Network Created Successfully, Remember to Save it"));
        QVERIFY(Sent(engine_.commands,
                     "create Nerix alias TheNerix inputs 2 condition {3, 4} rules 10 action {2} outputs 1"));
        QCOMPARE(StatusOf(W()), QString("Create Nerix successful"));
        // With a network in place the counts describe it and can no longer be typed over; the next
        // slot checks that they open up again.
        QVERIFY(Edit("EdtInputs")->isReadOnly());

        LoadTraining(trainFile_);
        Type(Edit("EdtEpochsNerix"), "3");
        DRIVE(Press(Button("BtnTrain")), Message("Nerix Training Successful"));
        QCOMPARE(Text("LblNumberEpochsNerix"), QString("3"));

        const QString network = dir_.filePath("fuzzy");
        DRIVE(Choose(Item("MnuSaveAs")), File(network));
        QVERIFY(QFileInfo::exists(network + ".wgt"));
        QCOMPARE(W()->windowTitle(), "Nerix " + network + ".wgt");

        DRIVE(Press(Button("BtnOpenRecall")), File(recallFile_));
        QCOMPARE(Text("EdtRecallNerix"), recallFile_);
        QCOMPARE(StatusOf(W()), QString("Nerix Recall File Loaded"));
        const QString output = dir_.filePath("res");
        DRIVE(Press(Button("BtnOpenOutput")), File(output));
        QCOMPARE(Text("EdtOutputNerix"), output);
        DRIVE(Press(Button("BtnRecall")), Message("Nerix Recall Successful"));
        const QString written = FileText(output + ".out");
        QVERIFY2(written.contains("[Rows = 2]"), qPrintable(written));
        // The edit still shows the name as chosen, without the .out that the written file has.
        QCOMPARE(Text("EdtOutputNerix"), output);
        QVERIFY(Screenshot(W(), "nerix-recall"));

        DRIVE(Choose(Item("MnuCloseAll")));
        QCOMPARE(W()->windowTitle(), QString("Nerix"));
        QCOMPARE(Text("EdtInputs"), QString());
        QCOMPARE(Text("LblTrainName"), QString("None"));
        // Close All has to clear the engine as well as the window: both the network and the
        // training data go.
        QVERIFY(!Exists("TheNerix"));
        QVERIFY(!Exists("NerixTrainingData"));

        DRIVE(Choose(Item("MnuLoadNetwork")), File(network + ".wgt"));
        QCOMPARE(StatusOf(W()), QString("Nerix Network Loaded"));
        QCOMPARE(W()->windowTitle(), "Nerix " + network + ".wgt");
        QCOMPARE(Text("EdtInputs"), QString("2"));
        QCOMPARE(Text("EdtOutputs"), QString("1"));
        QCOMPARE(Text("EdtRules"), QString("10"));
        // The saved network has condition {3, 4}, and the one Members field shows the 3.
        QCOMPARE(Text("EdtMembers"), QString("3"));
        QVERIFY(Screenshot(W(), "nerix-loaded"));

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
        // The network loaded above was never closed by hand, so this shows that Exit destroys it
        // too.
        QVERIFY(!Exists("TheNerix"));
    }
    // The window opened a second time starts afresh; a refused training file
    // after a good one takes the good one's name and Train away; the genetic
    // options unlock with their page; the engine's reason for a refused GA
    // trainer is shown; the recall edits show only the file recalled.
    void secondUseWithRefusals() {
        Open();
        QCOMPARE(W()->windowTitle(), QString("Nerix"));
        QCOMPARE(Text("EdtInputs"), QString());
        QVERIFY(!Edit("EdtInputs")->isReadOnly());
        FillCounts("2", "1", "3", "2", "5");
        DRIVE(Press(Button("BtnCreate")), Message("Nerix Network Created Successfully, Remember to Save it"));
        LoadTraining(trainFile_);

        for (const char* name : {"ChkFitnessNormalisation", "ChkElitism"}) {
            auto* box = Child<QCheckBox>(W(), name);
            QVERIFY2(box && box->isEnabled(), name);
            // The box is brought into view before the click, as a mouse click needs the widget on
            // screen. It lands near the left edge, on the mark, and the name is passed to QVERIFY2
            // so that a failure tells which box it was.
            Reveal(box);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            QVERIFY2(box->isChecked(), name);
        }
        // A population of 1 is one the engine refuses, while the two weights are ordinary values,
        // so the refusal has to be about the population.
        Type(Edit("EdtNerixPopSize"), "1");
        Type(Edit("EdtNerixMinWeight"), "-1");
        Type(Edit("EdtNerixMaxWeight"), "1");
        DRIVE(Press(Button("BtnGATrain")), AnyMessage());
        // The value call gives an empty string when no message was shown, so the check fails
        // plainly instead of reading past the end of the list.
        QVERIFY2(driver_.Texts().value(0).contains("population"), qPrintable(driver_.Texts().join('|')));
        QVERIFY(Screenshot(W(), "nerix-genetic"));

        // Three inputs and one output make four numbers a row, which cannot fit a network with two
        // inputs.
        const QString wrong = WriteDataFile(dir_, "three inputs.trn", 3, "1", {"0.1 0.2 0.3 0.4"});
        DRIVE(Choose(Item("MnuLoadTraining")), File(wrong), Message("Error - Training File is not for Nerix!!"));
        QCOMPARE(Text("LblTrainName"), QString("None"));
        QVERIFY(!Button("BtnTrain")->isEnabled());
        QVERIFY(!Button("BtnGATrain")->isEnabled());
        // The earlier, good data must be gone from the engine as well, or the window would say
        // None while the engine still held a training set.
        QVERIFY(!Exists("NerixTrainingData"));

        DRIVE(Press(Button("BtnOpenRecall")), File(recallFile_));
        // Four rows instead of two, so that the row count in the output tells which file was
        // recalled. The typed path must not appear in the edit, and the result must have 2 rows.
        const QString other = WriteDataFile(dir_, "four.rcl", 2, "0", {"0.1 0.1", "0.2 0.2", "0.3 0.3", "0.4 0.4"});
        Type(Edit("EdtRecallNerix"), other);
        QCOMPARE(Text("EdtRecallNerix"), recallFile_);
        // This name already ends in .out, and the file is read back under exactly that name, so
        // the extension must not be added twice.
        const QString output = dir_.filePath("again.out");
        DRIVE(Press(Button("BtnOpenOutput")), File(output));
        DRIVE(Press(Button("BtnRecall")), Message("Nerix Recall Successful"));
        QVERIFY2(FileText(output).contains("[Rows = 2]"), qPrintable(FileText(output)));

        DRIVE(Choose(Item("MnuCloseAll")));
        QVERIFY(!Exists("TheNerix"));
    }
    // Counts edited one by one for two inputs give way to the single count when
    // the inputs become three; Close All leaves no rule button, threshold or
    // status of the network behind, and neither does reopening the window.
    void editedCountsFollowAndCloseAllStartsAfresh() {
        Open();
        FillCounts("2", "1", "3", "2", "4");
        DRIVE(Press(Button("BtnEditInputMFs")), Form([](QWidget* editor) {
                  Type(Child<QLineEdit>(editor, "Input2"), "4");
                  Press(Child<QAbstractButton>(editor, "BtnClose"));
              }));
        // The change from two inputs to three is what drops the edited counts. The command must
        // then have the single count for each input, {3, 3, 3}, with no trace of the 4 typed in
        // the editor.
        Type(Edit("EdtInputs"), "3");
        engine_.Clear();
        DRIVE(Press(Button("BtnCreate")), Message("Nerix Network Created Successfully, Remember to Save it"));
        // The failure text is the last command sent; the empty test guards it, since back() on an
        // empty container is undefined.
        QVERIFY2(Sent(engine_.commands,
                      "create Nerix alias TheNerix inputs 3 condition {3, 3, 3} rules 4 action {2} outputs 1"),
                 engine_.commands.empty() ? "" : engine_.commands.back().c_str());

        // Labels come before extraction: the engine's renerix command, as sent in a later slot,
        // takes a label set along with the network.
        DRIVE(Press(Button("BtnLabelNerix")), Message("Label Successful"));
        // Thresholds of 0 keep every link: the rules extracted build a network.
        Type(Edit("EdtThresIn"), "0");
        Type(Edit("EdtThresOut"), "0");
        DRIVE(Press(Button("BtnExtractRules")), Message("Rule Extraction Successful"));
        // The base name is that of the network saved in the first slot; the extensions .rul and
        // .wgt keep the two files apart.
        const QString rules = dir_.filePath("fuzzy");
        DRIVE(Press(Button("BtnSaveRules")), File(rules));
        QVERIFY(QFileInfo::exists(rules + ".rul"));
        DRIVE(Press(Button("BtnLoadRules")), File(rules + ".rul"));
        QVERIFY(Button("BtnInsertRules")->isEnabled());
        // Leaves a bad value in the edit and an error on the status line, which gives Close All
        // both to clear. The edit must return to 1.0, not to the 0 typed before.
        Type(Edit("EdtThresOut"), "x");
        QCOMPARE(StatusOf(W()), QString("Threshold Out should be a Floating Point"));
        QVERIFY(Screenshot(W(), "nerix-rules"));

        DRIVE(Choose(Item("MnuCloseAll")));
        QCOMPARE(StatusOf(W()), QString());
        for (const char* name : {"BtnSaveRules", "BtnLoadRules", "BtnInsertRules", "BtnExtractRules"})
            QVERIFY2(!Button(name)->isEnabled(), name);
        QCOMPARE(Text("EdtThresOut"), QString("1.0"));
        QVERIFY(!Item("MnuSaveAsRule")->isEnabled());
        QVERIFY(!Exists("TheNerix"));

        // A network made afresh offers rules to load, none yet to save or insert.
        FillCounts("2", "1", "3", "2", "4");
        DRIVE(Press(Button("BtnCreate")), Message("Nerix Network Created Successfully, Remember to Save it"));
        QVERIFY(Button("BtnLoadRules")->isEnabled());
        QVERIFY(!Button("BtnSaveRules")->isEnabled());
        QVERIFY(!Button("BtnInsertRules")->isEnabled());

        DRIVE(Choose(Item("MnuCloseAll")));
        // Typed after Close All, so the stale text and its error are left for Exit and reopening
        // to remove.
        Type(Edit("EdtRules"), "x");
        QCOMPARE(StatusOf(W()), QString("Error - Number of Rules must be a positive integer"));
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
        Open();
        QCOMPARE(StatusOf(W()), QString());
        QCOMPARE(Text("EdtRules"), QString());
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
    // A network loaded from its file and a recall file opened from the Recall
    // menu: Recall > Recall asks for the output file, then recalls into it.
    void recallByMenuAfterLoadingANetwork() {
        Open();
        // Written without the window's help, so the load is the window's first contact with the
        // network and nothing of an earlier creation can fill in for it.
        const QString network =
            WriteNetworkFile(dir_, "menu.wgt", "Nerix", "inputs 2 condition {3, 3} rules 4 action {2} outputs 1");
        DRIVE(Choose(Item("MnuLoadNetwork")), File(network));
        QCOMPARE(StatusOf(W()), QString("Nerix Network Loaded"));
        DRIVE(Choose(Item("MnuLoadRecall")), File(recallFile_));
        QCOMPARE(StatusOf(W()), QString("Nerix Recall File Loaded"));
        QVERIFY(Button("BtnOpenOutput")->isEnabled());
        QVERIFY(Button("BtnRecall")->isEnabled());
        const QString output = dir_.filePath("by menu");
        // With no output chosen yet, Recall only asks for the file: the status says that it was
        // chosen and no success is reported. The second Recall, a few lines on, finds the name set
        // and does the work without asking again.
        DRIVE(Choose(Item("MnuRecall")), File(output));
        QCOMPARE(Text("EdtOutputNerix"), output);
        QCOMPARE(StatusOf(W()), QString("Nerix Output File Chosen"));
        DRIVE(Choose(Item("MnuRecall")), Message("Nerix Recall Successful"));
        QCOMPARE(StatusOf(W()), QString("Nerix Recall Successful"));
        const QString written = FileText(output + ".out");
        QVERIFY2(written.contains("[Rows = 2]"), qPrintable(written));
        // Brings the recall controls into view so that the screenshot shows them.
        Reveal(Button("BtnRecall"));
        QVERIFY(Screenshot(W(), "nerix-recall-by-menu"));
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // An output that cannot be saved is no successful recall.
    void recallIntoAMissingFolderReportsNoSuccess() {
        Open();
        FillCounts("2", "1", "3", "2", "4");
        DRIVE(Press(Button("BtnCreate")), Message("Nerix Network Created Successfully, Remember to Save it"));
        DRIVE(Press(Button("BtnOpenRecall")), File(recallFile_));
        DRIVE(Press(Button("BtnOpenOutput")), File(dir_.filePath("no such folder/res")));
        // The failed write brings a first box in any wording, then the window's own message that
        // the save did not succeed. The two checks after it make sure that no success shows in a
        // box or on the status line.
        DRIVE(Press(Button("BtnRecall")), AnyMessage(), Message("Save NOT Successful"));
        QVERIFY2(!driver_.Texts().contains("Nerix Recall Successful"), qPrintable(driver_.Texts().join('|')));
        QVERIFY(StatusOf(W()) != QString("Nerix Recall Successful"));
        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
    // After a good insertion, a rule file the engine refuses offers nothing
    // to insert or view, and rules that build no network are not offered for
    // insertion (the status gives the engine's reason): the window's own
    // network saves and trains as before.
    void refusedRulesLeaveTheNetwork() {
        Open();
        Create("2", "1", "3", "4");
        const QString good = WriteRuleFile(dir_, "good.rul", "inputs 2 condition {3, 3} rules 4 action {2} outputs 1");
        DRIVE(Press(Button("BtnLoadRules")), File(good));
        DRIVE(Press(Button("BtnInsertRules")), Message("Rule Insertion Successful"));
        const QString network = dir_.filePath("inserted");
        DRIVE(Choose(Item("MnuSaveAs")), File(network));
        // Kept as the reference for the end of the slot: after the rule files that follow, saving
        // again must give this same text.
        const QString inserted = FileText(network + ".wgt");
        QVERIFY(!inserted.isEmpty());

        const QString bare = dir_.filePath("bare.rul");
        {
            // The inner block closes the file, and so flushes it, before the window is asked to
            // read it.
            QFile file(bare);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[FuzzyRules]\n[RuleType = RENet]\n[RuleList]\n[~RuleList]\n[~FuzzyRules]\n");
        }
        // Two kinds of refusal: a file that holds no rules at all, and one with the rule headings
        // but an empty list. Each must switch off Insert and View, which the good file had
        // switched on, and leave the network alone.
        for (const QString& refused : {trainFile_, bare}) {
            DRIVE(Press(Button("BtnLoadRules")), File(refused), AnyMessage());
            QVERIFY2(!Button("BtnInsertRules")->isEnabled(), qPrintable(refused));
            QVERIFY2(!Button("ViewInRulesBtn")->isEnabled(), qPrintable(refused));
            QVERIFY(Exists("TheNerix"));
        }

        // Rules that load but build no network: Insert Rules is not offered, the network stays.
        engine_.Send("create Nerix alias Idle inputs 2 condition {3, 3} rules 4 action {2} outputs 1");
        engine_.Send("labelnerix network Idle labels IdleLabels");
        // Thresholds of 100 let no rule through, in contrast to the 0 used earlier to keep every
        // link. The set can still be saved, which gives a rule file that loads and yet has nothing
        // to build from.
        engine_.Send("renerix network Idle labels IdleLabels rules NoRules ThresholdIn 100 ThresholdOut 100");
        const QString none = dir_.filePath("none.rul");
        engine_.Send("save FuzzyRules alias NoRules filename (" + none.toStdString() + ")");
        // Destroyed once the file is written, so the window works from the file and not from
        // leftovers in the engine.
        for (const char* alias : {"Idle", "IdleLabels", "NoRules"}) engine_.Send(std::string("destroy ") + alias);
        // No message step here: this refusal is told on the status line alone, unlike the two
        // files above that bring up a box.
        DRIVE(Press(Button("BtnLoadRules")), File(none));
        QCOMPARE(StatusOf(W()), QString("Nerix Rules Loaded, but they cannot be inserted: Rule set has no rules "
                                        "Bad Rule Set TNetRule::InsertRENet"));
        QVERIFY(!Button("BtnInsertRules")->isEnabled());
        // These rules did load, so they can still be viewed; only insertion is withheld.
        QVERIFY(Button("ViewInRulesBtn")->isEnabled());
        // Nothing of this name may be left in the engine by the load.
        QVERIFY(!Exists("TheNerixInserted"));
        QVERIFY(Exists("TheNerix"));
        QCOMPARE(W()->windowTitle(), "Nerix " + network + ".wgt");
        // With the file removed, Save has to write it anew under the current name. Text equal to
        // the earlier copy shows that the refused rules changed nothing in the network.
        QVERIFY(QFile::remove(network + ".wgt"));
        DRIVE(Choose(Item("MnuSave")));
        QCOMPARE(FileText(network + ".wgt"), inserted);
        LoadTraining(trainFile_);
        Type(Edit("EdtEpochsNerix"), "2");
        DRIVE(Press(Button("BtnTrain")), Message("Nerix Training Successful"));

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // Rules that build a network of another shape: the Create page shows it,
    // the training file it cannot train on is dropped, the recall file it can
    // still recall stays.
    void insertionShowsTheNewShape() {
        Open();
        Create("2", "2", "3", "4");
        // Two inputs and two outputs make four numbers a row, which fits the network just created
        // but not the one with a single output that the rules build.
        const QString twoOutputs =
            WriteDataFile(dir_, "two outputs.trn", 2, "2", {"0.1 0.2 0.3 0.4", "0.5 0.6 0.7 0.8", "0.2 0.9 0.1 0.5"});
        LoadTraining(twoOutputs);
        DRIVE(Press(Button("BtnOpenRecall")), File(recallFile_));
        // The rules differ from the created network in three counts: 2 members per input instead
        // of 3, 3 rules instead of 4, and 1 output instead of 2.
        const QString rules = WriteRuleFile(dir_, "narrow.rul", "inputs 2 condition {2, 2} rules 3 action {2} outputs 1");
        DRIVE(Press(Button("BtnLoadRules")), File(rules));
        DRIVE(Press(Button("BtnInsertRules")), Message("Rule Insertion Successful"));

        NerixStructure shape;
        // The query returns 0 on success, so this must pass before the structure is worth reading.
        QCOMPARE(engine_.Client().QueryNerixStructure("TheNerix", shape), 0);
        QCOMPARE(shape.outputs, 1);
        QCOMPARE(Text("EdtInputs"), QString("2"));
        QCOMPARE(Text("EdtOutputs"), QString("1"));
        // Compared with the count the engine reports and not with a fixed number, so the page is
        // held to the network that was really built.
        QCOMPARE(Text("EdtRules"), QString::number(shape.rules));
        QCOMPARE(Text("EdtMembers"), QString("2"));
        QCOMPARE(Text("LblTrainName"), QString("None"));
        // With the training file dropped, training by button and by menu goes, and so does viewing
        // the file.
        for (const char* name : {"BtnTrain", "BtnGATrain", "BtnViewTrainingFile"})
            QVERIFY2(!Button(name)->isEnabled(), name);
        for (const char* name : {"MnuBackPropagation", "MnuGeneticAlgorithm"}) QVERIFY2(!Item(name)->isEnabled(), name);
        QVERIFY(!Exists("NerixTrainingData"));
        // The recall file has two inputs and no outputs, so the change from two outputs to one
        // does not affect it.
        QCOMPARE(Text("EdtRecallNerix"), recallFile_);
        QVERIFY(Screenshot(W(), "nerix-inserted"));

        // A training file of the new shape trains the new network.
        LoadTraining(trainFile_);
        Type(Edit("EdtEpochsNerix"), "2");
        DRIVE(Press(Button("BtnTrain")), Message("Nerix Training Successful"));

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // A loaded network shows none of the results of the network before it.
    void loadShowsNoResultsOfTheNetworkBefore() {
        Open();
        Create("2", "1", "3", "4");
        const QString network = dir_.filePath("untrained");
        // Saved before training, so the file gives back a network of the same shape without
        // results.
        DRIVE(Choose(Item("MnuSaveAs")), File(network));
        LoadTraining(trainFile_);
        Type(Edit("EdtEpochsNerix"), "3");
        DRIVE(Press(Button("BtnTrain")), Message("Nerix Training Successful"));
        Type(Edit("EdtNerixPopSize"), "6");
        Type(Edit("EdtNerixMinWeight"), "-1");
        Type(Edit("EdtNerixMaxWeight"), "1");
        Type(Edit("EdtNerixGenerations"), "2");
        DRIVE(Press(Button("BtnGATrain")), Message("Nerix GA Training Completed"));
        // These three checks make sure there is something to clear; without them the blank fields
        // after the load would prove nothing.
        QVERIFY(!Text("LblRMSErrorNerix").isEmpty());
        QVERIFY(Text("LblTrainingError") != QString("None"));
        QVERIFY(!PlotBlank());

        DRIVE(Choose(Item("MnuLoadNetwork")), File(network + ".wgt"));
        QCOMPARE(StatusOf(W()), QString("Nerix Network Loaded"));
        // Each display has its own cleared state: empty for the error, 0 for the epochs and the
        // progress bar, None for the GA error, and a blank plot.
        QCOMPARE(Text("LblRMSErrorNerix"), QString());
        QCOMPARE(Text("LblNumberEpochsNerix"), QString("0"));
        QCOMPARE(Text("LblTrainingError"), QString("None"));
        QCOMPARE(Window()->PrgRMSErrorNerix->value(), 0);
        QVERIFY(PlotBlank());

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }

    // Once the saved network is gone, closed or destroyed by a load that was
    // then refused, no file is current: Save of a new network asks for a name
    // and leaves the earlier network's file as it was.
    void saveAfterTheNetworkWentAsksForAName_data() { NetworkGoneRows(); }
    // Runs once for each row that NetworkGoneRows supplies, with closeAll choosing how the first
    // network goes. The shared helper calls back for the networks: first 2 inputs with 3 members
    // and 4 rules, later 3 inputs with 2 members and 5 rules, so that the two have different
    // shapes.
    void saveAfterTheNetworkWentAsksForAName() {
        QFETCH(bool, closeAll);
        Open();
        SaveAfterTheNetworkWentAsksForAName(driver_, W(), dir_, closeAll, trainFile_,
                                            {"TheNerix", "Nerix", "Nerix "}, [this](bool first) {
                                                if (first)
                                                    Create("2", "1", "3", "4");
                                                else
                                                    Create("3", "1", "2", "5");
                                            });
        // A failed check inside the helper returns only from the helper, so the slot stops here
        // itself.
        if (QTest::currentTestFailed()) return;

        DRIVE(Choose(Item("MnuExit")));
        QTRY_VERIFY(!W()->isVisible());
    }
};

// The moc include after this line must stay below the class, since a Q_OBJECT class declared in a
// .cpp gets its meta-object code from there.
QUILLON_DISPLAY_MAIN(NerixDisplayTest)
#include "NerixDisplayTest.moc"
