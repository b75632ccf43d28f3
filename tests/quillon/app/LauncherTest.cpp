// Start-up, the launcher, the shared forms and the desktop adapters, headless.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <stdexcept>

#include "quillon/adapters/FileNames.h"
#include "quillon/adapters/Guard.h"
#include "quillon/adapters/Hourglass.h"
#include "quillon/adapters/ModalRunner.h"
#include "quillon/adapters/QtUi.h"
#include "quillon/app/AboutBoxes.h"
#include "quillon/app/Launcher.h"
#include "quillon/app/Startup.h"
#include "quillon/app/Windows.h"
#include "quillon/client/NumberText.h"
#include "quillon/data/DataWindow.h"
#include "quillon/help/HelpPages.h"
#include "quillon/help/HelpWindow.h"
#include "support/FakeUi.h"
#include "support/RealEngine.h"
#include "support/WindowSnapshot.h"
#include "windows/WalkKit.h"
#include "windows/WindowTestKit.h"

using namespace quillon;
using quillon::test::FakeUi;
using quillon::test::RealEngine;

namespace {

// The Kohonen window opened by the launcher, a map of 3 by 3 units for two
// inputs made, and the labelled training file loaded.
void OpenSomWithTraining(Application& app, FakeUi& ui, const QString& trainFile) {
    Tsomfrm& w = *app.KohonenWindow();
    app.Launcher()->BtnSom()->click();
    w.EdtSominputs->setText("2");
    w.EdtDim2x->setText("3");
    w.EdtDim2y->setText("3");
    w.BtnCreate->click();
    // The load asks for its file while the menu item is being triggered, so the answer has to be
    // waiting beforehand.
    ui.openAnswers.push_back(trainFile);
    w.MnuLoadTrain->trigger();
}

// The training files of the tests of open windows, over an empty engine:
// plain has two inputs and one output, labelled two inputs and labels.
struct TrainingFiles {
    // The directory must stay the first member: the two files below are written into it while the
    // members are initialised in order.
    QTemporaryDir dir;
    QString plain = test::WriteDataFile(dir, "net.trn", 2, "1", {"0 0 0", "0 1 1", "1 0 1"});
    QString labelled = test::WriteDataFile(dir, "som.trn", 2, "Labels", {"0.1 0.2 [a]", "0.9 0.8 [b]"});
    // The engine is one instance shared by the tests, so whatever an earlier test left in it is
    // removed before a new one starts.
    TrainingFiles() { RealEngine::Instance().Send("purge"); }
};

// A network window opened by the launcher, with a network made and a
// training file that fits it loaded: what a test of its training uses.
struct ReadyToTrain {
    // The pointers are borrowed from the Application's windows and are good only as long as it
    // lives.
    QToolButton* button = nullptr;
    QWidget* window = nullptr;
    QAction* exit = nullptr;
    QLineEdit* epochs = nullptr;
    QAbstractButton* train = nullptr;
    QLabel* error = nullptr; // the error of the last epoch; null where none is shown
    QLineEdit* create = nullptr; // an edit of the Create page
    QAbstractButton* createButton = nullptr;
    QAction* save = nullptr;
    std::vector<std::string> aliases; // the network, its trainer and training set
    std::function<bool()> training;
};

// Opens the MLP, Nerix or Kohonen window so.
ReadyToTrain OpenReadyToTrain(Application& app, FakeUi& ui, const QString& window, const TrainingFiles& files) {
    ReadyToTrain r;
    if (window == "MLP") {
        Tfwrdfrm& m = *app.MLPWindow();
        // The values are matched to the fields of ReadyToTrain by position, so a field added or
        // moved there has to be followed in the three lists of this function.
        r = {app.Launcher()->ffwd(), &m, m.MnuExit, m.EdtEpochs, m.BtnTrain, m.LblRMSError, m.BPinputs, m.BtnCreate,
             m.MnuSave, {"TheMLP", "TheBPTrainer", "TrainingData"}, [&m] { return m.TrainingActive(); }};
        r.button->click();
        m.BPinputs->setText("2");
        m.layer1node->setText("3");
        m.BPoutputs->setText("1");
        m.BtnCreate->click();
        // The plain file has two inputs and one output, the sizes just given to the network; a
        // file of other sizes would not fit it.
        ui.openAnswers = {files.plain};
        m.MnuLoadTraining->trigger();
    } else if (window == "Nerix") {
        Tnerixfrm& n = *app.NerixWindow();
        r = {app.Launcher()->BtnNerix(), &n, n.MnuExit, n.EdtEpochsNerix, n.BtnTrain, n.LblRMSErrorNerix,
             n.EdtInputs, n.BtnCreate, n.MnuSave, {"TheNerix", "TheNerixBPTrainer", "NerixTrainingData"},
             [&n] { return n.TrainingActive(); }};
        r.button->click();
        n.EdtInputs->setText("2");
        n.EdtOutputs->setText("1");
        n.EdtMembers->setText("3");
        n.EdtActions->setText("2");
        n.EdtRules->setText("4");
        n.BtnCreate->click();
        ui.openAnswers = {files.plain};
        n.MnuLoadTraining->trigger();
    } else {
        Tsomfrm& k = *app.KohonenWindow();
        // This window shows no error of an epoch, so the error label stays null and a test must
        // not read it for Kohonen.
        r = {app.Launcher()->BtnSom(), &k, k.MnuExit, k.EdtEpochs, k.BtnTrain, nullptr, k.EdtSominputs, k.BtnCreate,
             k.MnuSave, {"TheKohonen", "TheKohonenTrainer", "TheKohonenTrainData"},
             [&k] { return k.TrainingActive(); }};
        OpenSomWithTraining(app, ui, files.labelled);
    }
    return r;
}

} // namespace

// Qt Test runs these slots in the order declared, and a slot ending in _data supplies the rows for
// the one of the same name. Most tests build their own Application over a FakeUi, so the forms are
// fresh, but the engine behind them is shared and keeps its objects from one test to the next.
class LauncherTest : public QObject {
    Q_OBJECT

private slots:
    void startupCreatesFormsInOrder();
    void launcherLayout();
    void launcherButtonsOpenWindows();
    void dataButtonClearsAndLocksAgain();
    void buttonOnAnOpenWindowOnlyBringsItToTheFront_data();
    void buttonOnAnOpenWindowOnlyBringsItToTheFront();
    void somButtonDuringATrainingLetsItRun();
    void closeBoxEndsAWindowAsExit_data();
    void closeBoxEndsAWindowAsExit();
    void closeBoxDuringATrainingStopsIt_data();
    void closeBoxDuringATrainingStopsIt();
    void minimisedFormComesBack();
    void somWindowAfterExitMakesANewMap();
    void closingWindowsAndLauncher();
    void helpContentsFromEveryWindow();
    void aboutBoxesAndHelpPages();
    void helpWindowShowsContents();
    void guardShowsEscapingErrors();
    void extensionsCompleteNames_data();
    void extensionsCompleteNames();
    void qtFilters();
    void modalRunnerReturnsWhenClosed();
    void programRefusesToStartWithoutEngine();
    void programStartsWithEngine();
    void programWithoutDisplaySaysSo();
    void hourglasses();
};

void LauncherTest::startupCreatesFormsInOrder() {
    FakeUi ui;
    Application app(RealEngine::Instance().Client(), ui);
    const QStringList expected = {
        "Tnimbmain",     "Tfwrdfrm",     "TFrmData",     "Tsomfrm",       "TInputMinMax", "TOutputMinMax",
        "TDeNormOutputMinMax", "TDeNormInputMinMax", "TSomabout", "TBPabout", "TNerixAbout", "TFrmMlpHelp",
        "TFrmTrainFile", "TFrmCreating", "TFrmTraining", "TFrmRecalling", "TFrmLoad",     "Tnerixfrm",
        "TForm1"};
    // The whole list is compared, so a form that is added, dropped or moved at start-up fails
    // here.
    QCOMPARE(app.CreationOrder(), expected);
    QCOMPARE(kAppTitle, QStringLiteral("Nimbrel/3"));
    QCOMPARE(app.Launcher()->windowTitle(), kAppTitle);
    // The title has a slash, but the application name must not: Qt builds directory paths from it,
    // where a slash would add a level.
    QVERIFY(!QCoreApplication::applicationName().contains('/'));
    QCOMPARE(ui.HelpFile(), QStringLiteral("Nerixhelp.hlp"));
    QCOMPARE(app.Shared().main.data(), static_cast<QWidget*>(app.Launcher()));
    QVERIFY(app.Shared().bpAbout && app.Shared().nerixAbout && app.Shared().somAbout && app.Shared().dataAbout &&
            app.Shared().mlpHelp);
    // The editors made at start-up belong to the data window.
    QVERIFY(app.DataWindow()->InputEditor());
    // The editors are reached through the data window, which shows that the start-up code has
    // handed them over.
    QVERIFY(app.DataWindow()->DeNormOutputEditor());
    // Nothing is shown before the program shows the launcher.
    QVERIFY(!app.Launcher()->isVisible());
    QVERIFY(!app.DataWindow()->isVisible());
}

void LauncherTest::launcherLayout() {
    Tnimbmain launcher;
    QCOMPARE(launcher.windowTitle(), QStringLiteral("Nimbrel/3"));
    QCOMPARE(launcher.size(), QSize(160, 47));
    const struct {
        QToolButton* button;
        int left;
        const char* hint;
    } buttons[] = {
        {launcher.ffwd(), 0, "Open Feed Forward Network"},
        {launcher.BtnNerix(), 40, "Open Nerix Network"},
        {launcher.BtnSom(), 80, "Open SOM Kohonen Network"},
        {launcher.BtnData(), 120, "Open Data "},
    };
    // Four buttons of 36 pixels stand 40 apart, which leaves gaps of 4; the last ends at 120 + 36
    // = 156, inside the width of 160.
    for (const auto& b : buttons) {
        QCOMPARE(b.button->geometry(), QRect(b.left, 8, 36, 36));
        QCOMPARE(b.button->toolTip(), QString::fromLatin1(b.hint));
    }
    // The launcher can be minimised but not maximised, as its size is fixed to the row of buttons.
    QVERIFY(launcher.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(launcher.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void LauncherTest::launcherButtonsOpenWindows() {
    FakeUi ui;
    Application app(RealEngine::Instance().Client(), ui);
    app.Launcher()->ffwd()->click();
    app.Launcher()->BtnNerix()->click();
    app.Launcher()->BtnSom()->click();
    app.Launcher()->BtnData()->click();
    const QList<QWidget*> expected = {app.MLPWindow(), app.NerixWindow(), app.KohonenWindow(), app.DataWindow()};
    // Comparing the full list checks the order and also that a click shows its window once, not
    // twice.
    QCOMPARE(ui.shownModeless, expected);
    for (QWidget* w : expected) QVERIFY(w->isVisible());
    // Opening again shows the same window once more, without making another.
    app.Launcher()->BtnNerix()->click();
    QCOMPARE(ui.shownModeless.last(), static_cast<QWidget*>(app.NerixWindow()));
    QVERIFY(ui.messages.isEmpty());
}

void LauncherTest::dataButtonClearsAndLocksAgain() {
    FakeUi ui;
    Application app(RealEngine::Instance().Client(), ui);
    TFrmData* data = app.DataWindow();
    // The controls are first unlocked and filled, so that the click has something to undo. The
    // window is still closed here: on an open one the same button leaves the contents alone, as
    // the next test checks.
    data->UnlockNormControls();
    data->UnlockShuffleControls();
    data->EdtDefaultInputMins()->setText("3");
    data->EdtInputs()->setText("2");
    data->ChkInputsNorm()->setChecked(false);
    app.Launcher()->BtnData()->click();
    QVERIFY(data->EdtDefaultInputMins()->text().isEmpty());
    QVERIFY(data->EdtInputs()->text().isEmpty());
    // The box is ticked again and locked as well: the reset gives back the initial value, not just
    // the initial state of the control.
    QVERIFY(data->ChkInputsNorm()->isChecked());
    QVERIFY(!data->ChkInputsNorm()->isEnabled());
    QVERIFY(!data->BtnNormalisation()->isEnabled());
    QVERIFY(!data->BtnShuffle()->isEnabled());
    QVERIFY(!data->MnuShuffling()->isEnabled());
    QVERIFY(data->EdtDefaultInputMins()->isReadOnly());
    QVERIFY(data->EdtDefaultDenormInputMins()->isReadOnly());
}

// The launcher's button on a window that is open brings it to the front and
// changes nothing else, whatever the window holds: no engine command is sent,
// and every control, text and menu item stays as it was.
void LauncherTest::buttonOnAnOpenWindowOnlyBringsItToTheFront_data() {
    QTest::addColumn<QString>("window");
    for (const char* window : {"MLP", "Nerix", "Kohonen", "Data"}) QTest::newRow(window) << QString(window);
}

void LauncherTest::buttonOnAnOpenWindowOnlyBringsItToTheFront() {
    QFETCH(QString, window);
    const TrainingFiles files;
    // Two inputs and no outputs: a recall file carries no targets.
    const QString recall = test::WriteDataFile(files.dir, "net.rcl", 2, "0", {"0 1"});
    RealEngine& engine = RealEngine::Instance();
    FakeUi ui;
    Application app(engine.Client(), ui);
    QToolButton* button = nullptr;
    QWidget* w = nullptr;
    // What the window's work offers: all of it must stay offered.
    std::vector<QWidget*> work;
    std::vector<QAction*> items;
    // The data window trains nothing and so has no entry in OpenReadyToTrain; its branch below
    // sets it up by itself.
    if (window != "Data") {
        const ReadyToTrain r = OpenReadyToTrain(app, ui, window, files);
        button = r.button;
        w = r.window;
    }
    if (window == "MLP") {
        Tfwrdfrm& m = *app.MLPWindow();
        ui.openAnswers = {recall};
        m.BtnOpenRecall->click();
        work = {m.BtnTrain, m.BtnGATrain, m.BtnOpenRecall, m.BtnRecall};
        items = {m.MnuLoadRecall, m.MnuRecall, m.MnuBackPropagation, m.MnuGeneticAlgorithm};
    } else if (window == "Nerix") {
        Tnerixfrm& n = *app.NerixWindow();
        n.BtnLabelNerix->click();
        work = {n.BtnTrain, n.BtnGATrain, n.BtnLabelNerix, n.BtnLoadRules, n.BtnExtractRules, n.BtnOpenRecall};
        items = {n.MnuBackPropagation, n.MnuGeneticAlgorithm, n.MnuLoadRecall, n.MnuLoadLabel};
    } else if (window == "Kohonen") {
        Tsomfrm& k = *app.KohonenWindow();
        ui.openAnswers = {recall};
        // The map and the recall build on a trained network, so the training comes first; by the
        // end the controls in the list below are on offer.
        k.BtnTrain->click();
        k.BtnKohonenMap->click();
        k.BtnOpenRecallFile->click();
        k.BtnSOMRecall->click();
        work = {k.BtnTrain, k.BtnKohonenMap, k.BtnSOMRecall, k.BtnSOMlabel};
        items = {k.MnuTrain, k.MnuMap, k.MnuLabel};
    } else {
        TFrmData& d = *app.DataWindow();
        button = app.Launcher()->BtnData();
        button->click();
        ui.openAnswers = {files.plain};
        d.MnuOpen()->trigger();
        // These are fields the button would empty if it treated the open window as a closed one,
        // so filling them makes such a mistake visible.
        d.EdtDefaultInputMins()->setText("0");
        d.EdtDefaultInputMax()->setText("10");
        w = &d;
        work = {d.BtnShuffle(), d.BtnInputEdit(), d.ChkInputsNorm()};
        items = {d.MnuShuffling(), d.MnuNormClose()};
    }
    // Gives the name of the first disabled control or menu item, or an empty string when the work
    // is fully on offer; comparing with the empty string makes a failure name the culprit.
    const auto offered = [&] {
        for (QWidget* control : work)
            if (!control->isEnabled()) return control->objectName() + " is not offered";
        for (QAction* item : items)
            if (!item->isEnabled()) return item->objectName() + " is not offered";
        return QString();
    };
    // Checked before the click as well, so that a disabled control found afterwards can be put
    // down to the click and not to the set-up.
    QCOMPARE(offered(), QString());
    const QStringList seen = test::Snapshot(w);
    // Both records are emptied after the set-up, which sent commands and showed the window itself;
    // what they hold later comes from the click alone.
    engine.Clear();
    ui.shownModeless.clear();
    button->click();
    QCOMPARE(ui.shownModeless, QList<QWidget*>{w});
    QVERIFY(w->isVisible());
    // The snapshots are taken on both sides of the click, and an empty result means they are the
    // same.
    QCOMPARE(test::FirstChange(seen, test::Snapshot(w)), QString());
    QCOMPARE(engine.commands, std::vector<std::string>());
    QCOMPARE(offered(), QString());
}

// Pressed while the Kohonen window trains, its button takes nothing away:
// the training runs all its epochs on the file it loaded.
void LauncherTest::somButtonDuringATrainingLetsItRun() {
    QTemporaryDir dir;
    const QString trainFile = test::WriteDataFile(dir, "som.trn", 2, "Labels", {"0.1 0.2 [a]", "0.9 0.8 [b]"});
    FakeUi ui;
    Application app(RealEngine::Instance().Client(), ui);
    Tsomfrm& w = *app.KohonenWindow();
    OpenSomWithTraining(app, ui, trainFile);
    w.EdtEpochs->setText("5");
    // This value stays if the handler below does not get to its second call, so a training that
    // was not interrupted cannot pass for one that was left unchanged.
    QString changed = "not pressed";
    // The window lets the desktop handle its messages while it trains, and this handler runs at
    // that point, with the training still in progress. Acting at count 2 puts the click well
    // inside the five epochs.
    ui.onProcessMessages = [&] {
        if (ui.processed != 2) return;
        const QStringList seen = test::Snapshot(&w);
        app.Launcher()->BtnSom()->click();
        changed = test::FirstChange(seen, test::Snapshot(&w));
    };
    // Creating the map and loading the file have left messages; without them the list can be
    // compared whole.
    ui.messages.clear();
    w.BtnTrain->click();
    // The handler refers to local variables of this test, so it is taken away as soon as the
    // training is over.
    ui.onProcessMessages = nullptr;
    QCOMPARE(changed, QString());
    QCOMPARE(ui.messages, QStringList{"Training Complete"});
    // Five of five epochs done shows that the click did not shorten the training.
    QCOMPARE(w.LblEpochscomplete->text(), QString("5"));
    QCOMPARE(w.LblTrainingFile->text(), trainFile);
    QCOMPARE(test::FirstDisabled({w.BtnTrain, w.BtnKohonenMap}, {w.MnuTrain, w.MnuMap}), QString());
    w.MnuCloseAll->trigger();
}

// Opened again after its close box, every window is as Exit leaves it: Exit
// then changes nothing and sends no order. The MLP window makes a network
// again after one was loaded and shows no error of one trained before, the
// Kohonen window holds no map and makes the next, and the data window's
// caption names no file.
void LauncherTest::closeBoxEndsAWindowAsExit_data() {
    QTest::addColumn<QString>("work");
    for (const char* work : {"MLP loaded", "MLP trained", "Nerix trained", "Kohonen loaded", "Data opened"})
        QTest::newRow(work) << QString(work);
}

void LauncherTest::closeBoxEndsAWindowAsExit() {
    QFETCH(QString, work);
    const TrainingFiles files;
    const QTemporaryDir& dir = files.dir;
    FakeUi ui;
    Application app(RealEngine::Instance().Client(), ui);
    QToolButton* button = nullptr;
    QWidget* w = nullptr;
    QAction* exit = nullptr;
    // What the window shows once opened again.
    std::function<void()> reopened;
    if (work == "MLP loaded") {
        Tfwrdfrm& m = *app.MLPWindow();
        button = app.Launcher()->ffwd();
        w = &m;
        exit = m.MnuExit;
        button->click();
        ui.openAnswers = {
            test::WriteNetworkFile(dir, "mlp.wgt", "MLP", "layers 3 inputs 2 hidden {3} outputs 1 bias off")};
        m.MnuLoadNetwork->trigger();
        // Makes sure there is something to clear away: a window that had loaded nothing would pass
        // the checks after closing for the wrong reason.
        QCOMPARE(m.StatusText(), QString("MLP Network Loaded"));
        QVERIFY(m.BPinputs->isReadOnly());
        // Run later, once the window has been closed and shown again. The window is captured by
        // reference, which is fine because app owns it and outlives this function object.
        reopened = [&m] {
            QVERIFY(!test::Exists("TheMLP"));
            QVERIFY(!m.BPinputs->isReadOnly());
            QVERIFY(m.BtnCreate->isEnabled());
            QVERIFY(m.MnuCreateNetwork->isEnabled());
        };
    } else if (work.endsWith("trained")) {
        // The first word of the row's name is the window: "MLP trained" gives "MLP".
        const ReadyToTrain r = OpenReadyToTrain(app, ui, work.section(' ', 0, 0), files);
        button = r.button;
        w = r.window;
        exit = r.exit;
        // Two epochs are enough to put an error on the page, which the reopened window must no
        // longer show.
        r.epochs->setText("2");
        r.train->click();
        QVERIFY(!r.error->text().isEmpty());
        // r is copied, since it goes out of scope at the end of this branch while the function is
        // called after it.
        reopened = [r] {
            QCOMPARE(r.error->text(), QString());
            for (const std::string& alias : r.aliases) QVERIFY2(!test::Exists(alias), alias.c_str());
            QVERIFY(!r.create->isReadOnly());
        };
    } else if (work == "Kohonen loaded") {
        Tsomfrm& k = *app.KohonenWindow();
        button = app.Launcher()->BtnSom();
        w = &k;
        exit = k.MnuExit;
        button->click();
        ui.openAnswers = {test::WriteNetworkFile(dir, "som.wgt", "Kohonen", "inputs 2 dimensions 2 mapdim {3, 3}")};
        k.MnuLoadNetwork->trigger();
        QCOMPARE(k.StatusText(), QString("Kohonen Network Loaded"));
        reopened = [&k] {
            QVERIFY(!test::Exists("TheKohonen"));
            QVERIFY(!k.MnuLoadTrain->isEnabled());
            // A loaded network locks its size fields; they have to take input again before another
            // map can be made.
            for (QLineEdit* edit : {k.EdtSominputs, k.EdtDim2x, k.EdtDim2y})
                QVERIFY2(!edit->isReadOnly(), qPrintable(edit->objectName()));
            QVERIFY(k.BtnCreate->isEnabled());
        };
    } else {
        TFrmData& d = *app.DataWindow();
        button = app.Launcher()->BtnData();
        w = &d;
        exit = d.MnuExit();
        button->click();
        ui.openAnswers = {files.plain};
        d.MnuOpen()->trigger();
        QCOMPARE(d.windowTitle(), "Data Analysis Tools " + files.plain);
        reopened = [&d] {
            QVERIFY(!test::Exists(TFrmData::kSourceData));
            QCOMPARE(d.windowTitle(), QString("Data Analysis Tools"));
            QCOMPARE(d.EdtInputs()->text(), QString());
        };
    }
    // A failed check inside a called function or lambda returns from that function alone, so the
    // test has to ask for the failure and stop by itself.
    if (QTest::currentTestFailed()) return;

    w->close();
    QVERIFY(!w->isVisible());
    button->click();
    QVERIFY(w->isVisible());
    reopened();
    if (QTest::currentTestFailed()) return;
    // Exit is tried on the reopened window and should find nothing left to do; the result
    // describes the first difference and is empty when there is none.
    QCOMPARE(test::WhatExitStillChanges(button, w, exit), QString());
}

// The close box pressed during a training ends the window as Exit does: the
// training stops once its current epoch is done, and nothing of it is left in
// the engine. The launcher pressed at once, while that epoch ends, only shows
// the window; opened then or later, the window makes the next network.
void LauncherTest::closeBoxDuringATrainingStopsIt_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("launcherAtOnce");
    for (const char* window : {"MLP", "Nerix", "Kohonen"}) {
        // The same training is run with the launcher pressed after it has ended and from within
        // it, since the second case shows the window while the training is still unwinding.
        QTest::addRow("%s, launcher later", window) << QString(window) << false;
        QTest::addRow("%s, launcher at once", window) << QString(window) << true;
    }
}

void LauncherTest::closeBoxDuringATrainingStopsIt() {
    QFETCH(QString, window);
    QFETCH(bool, launcherAtOnce);
    const TrainingFiles files;
    RealEngine& engine = RealEngine::Instance();
    FakeUi ui;
    Application app(engine.Client(), ui);
    const ReadyToTrain r = OpenReadyToTrain(app, ui, window, files);
    QVERIFY(r.train->isEnabled());
    r.epochs->setText("10");
    // Emptied after the set-up, so the count of train commands below covers this training alone.
    engine.Clear();
    int epochs = 0;
    // Ten epochs are asked for and the window is closed at the second call. The first and second
    // epoch have then been ordered, and a third must not follow, which is why two train commands
    // are expected below.
    ui.onProcessMessages = [&] {
        if (++epochs != 2) return;
        r.window->close();
        // The click comes while the training is still on the call stack: the window has to
        // reappear without giving the stopped training leave to go on.
        if (launcherAtOnce) r.button->click();
    };
    // This returns only when the training has ended, so the handler above has done its work before
    // the checks start.
    r.train->click();
    ui.onProcessMessages = nullptr;
    QCOMPARE(test::Count(engine.commands, "train "), 2);
    QVERIFY(!r.training());
    // The window stays hidden unless the launcher was pressed: the end of the training must
    // neither bring it back nor hide it again.
    QCOMPARE(r.window->isVisible(), launcherAtOnce);
    // The objects must be gone in both variants, also when the window was shown again before the
    // training had finished.
    for (const std::string& alias : r.aliases) QVERIFY2(!test::Exists(alias), alias.c_str());

    if (!launcherAtOnce) r.button->click();
    QVERIFY(r.window->isVisible());
    QVERIFY(!r.create->isReadOnly());
    QVERIFY(r.createButton->isEnabled());
    // With no network in the engine there is nothing to train or to save, while creating one is on
    // offer.
    QVERIFY(!r.train->isEnabled());
    QVERIFY(!r.save->isEnabled());
}

// Brought to the front, a minimised form comes back.
void LauncherTest::minimisedFormComesBack() {
    QtUi ui;
    // A bare window and the real QtUi are used here, since the fake desktop could not show whether
    // the window state is really changed.
    QWidget form(nullptr, Qt::Window);
    form.show();
    form.setWindowState(Qt::WindowMinimized);
    QVERIFY(form.isMinimized());
    ui.ShowModeless(&form);
    QVERIFY(!form.isMinimized());
    QVERIFY(form.isVisible());
}

// After Exit the Kohonen window shown again by the launcher makes a new map
// as after Close All: its Create page takes sizes and Create works.
void LauncherTest::somWindowAfterExitMakesANewMap() {
    FakeUi ui;
    Application app(RealEngine::Instance().Client(), ui);
    Tsomfrm& w = *app.KohonenWindow();
    const auto create = [&](const QString& inputs, const QString& x, const QString& y) {
        w.EdtSominputs->setText(inputs);
        w.EdtDim2x->setText(x);
        w.EdtDim2y->setText(y);
        w.BtnCreate->click();
    };
    app.Launcher()->BtnSom()->click();
    create("2", "3", "3");
    QCOMPARE(ui.messages.last(), QString("Kohonen Network Created Successfully"));
    w.MnuExit->trigger();
    QVERIFY(!w.isVisible());

    app.Launcher()->BtnSom()->click();
    QVERIFY(w.isVisible());
    for (QLineEdit* edit : {w.EdtSominputs, w.EdtDim2x, w.EdtDim2y})
        QVERIFY2(!edit->isReadOnly(), qPrintable(edit->objectName()));
    QVERIFY(w.RdoDimension2->isEnabled());
    QVERIFY(w.BtnCreate->isEnabled());
    QVERIFY(w.MnuCreateNetwork->isEnabled());
    // The second map has other sizes than the first, 3 inputs and 4 by 2 units, so the fields must
    // take new values and not just repeat the old ones.
    create("3", "4", "2");
    QCOMPARE(ui.messages.last(), QString("Kohonen Network Created Successfully"));
    // The message alone could be shown for nothing; this asks the engine whether the map exists.
    QVERIFY(test::Exists("TheKohonen"));
    w.MnuCloseAll->trigger();
}

void LauncherTest::closingWindowsAndLauncher() {
    FakeUi ui;
    Application app(RealEngine::Instance().Client(), ui);
    int launcherClosed = 0;
    // The callback is counted, not just noted, so that a close reported twice would fail as well.
    app.Launcher()->SetOnClosed([&] { ++launcherClosed; });
    app.Launcher()->show();
    app.Launcher()->ffwd()->click();
    app.Launcher()->BtnData()->click();
    app.MLPWindow()->close();
    app.DataWindow()->close();
    // Closing other windows must not be reported as the end of the launcher, which is what the
    // program goes by.
    QCOMPARE(launcherClosed, 0);
    QVERIFY(app.Launcher()->isVisible());
    // Closing another window only hides it; it can be shown again.
    app.Launcher()->BtnData()->click();
    QVERIFY(app.DataWindow()->isVisible());
    app.Launcher()->close();
    QCOMPARE(launcherClosed, 1);
}

void LauncherTest::helpContentsFromEveryWindow() {
    FakeUi ui;
    Application app(RealEngine::Instance().Client(), ui);
    QCOMPARE(ui.helpFile, QStringLiteral("Nerixhelp.hlp"));
    // The item is found by its object name, so renaming it in the window breaks this look-up,
    // caught by the check that follows.
    QAction* contents = app.DataWindow()->findChild<QAction*>("Contents1");
    QVERIFY(contents);
    contents->trigger();
    QCOMPARE(ui.helpContentsShown, 1);
    // Asking for the contents from the data window switches the help file from the one set at
    // start-up, and the second request finds it unchanged.
    QCOMPARE(ui.helpFile, QStringLiteral("Nb3help.hlp"));
    contents->trigger();
    QCOMPARE(ui.helpContentsShown, 2);
    QCOMPARE(ui.helpFile, QStringLiteral("Nb3help.hlp"));

    // Help > About of the data window shows its about box, without waiting.
    app.DataWindow()->findChild<QAction*>("About1")->trigger();
    QCOMPARE(ui.shownModeless.last(), app.Shared().dataAbout.data());
    QCOMPARE(app.Shared().dataAbout->windowTitle(), QStringLiteral("About Data Ana;ysis"));
}

void LauncherTest::aboutBoxesAndHelpPages() {
    const struct {
        AboutBox* box;
        const char* caption;
        const char* name;
    } boxes[] = {
        {new TBPabout, "About BackPropagation", "Multi-Layer Perceptron"},
        {new TNerixAbout, "About Nerix", "Nerix"},
        {new TSomabout, "About Kohonen", "Kohonen"},
        {new TForm1, "About Data Ana;ysis", "Data Analysis Tools"},
    };
    for (const auto& b : boxes) {
        QCOMPARE(b.box->windowTitle(), QString::fromLatin1(b.caption));
        QCOMPARE(b.box->TitleLabel()->text(), QStringLiteral("Nimbrel/3.1"));
        QCOMPARE(b.box->NameLabel()->text(), QString::fromLatin1(b.name));
        QVERIFY(b.box->Credits()->count() > 0);
        // The box is shown first, so that being hidden afterwards can be credited to the OK
        // button.
        b.box->show();
        b.box->OkButton()->click();
        QVERIFY(!b.box->isVisible());
        delete b.box;
    }

    FakeUi ui;
    TFrmMlpHelp index(ui);
    TFrmTrainFile trainFile;
    TFrmCreating creating;
    TFrmTraining training;
    TFrmRecalling recalling;
    TFrmLoad load;
    // The pages are told apart by their position in this call: file format, creating, training,
    // recalling, loading.
    index.SetPages(&trainFile, &creating, &training, &recalling, &load);
    QCOMPARE(index.windowTitle(), QStringLiteral("MLP Help"));
    // Two of the five buttons are disabled, so the index opens three pages; the other two are
    // tested directly in the table below.
    QVERIFY(!index.CreateButton()->isEnabled());
    QVERIFY(!index.LoadButton()->isEnabled());
    QCOMPARE(index.TrainingButton()->text(), QStringLiteral("BtnTraining"));
    index.FileFormatButton()->click();
    index.TrainingButton()->click();
    index.RecallButton()->click();
    // The list shows that a button opens its own page and that the pages come up in the order of
    // the clicks.
    QCOMPARE(ui.shownModeless, (QList<QWidget*>{&trainFile, &training, &recalling}));

    const struct {
        HelpPage* page;
        const char* caption;
        const char* title;
    } pages[] = {
        {&trainFile, "Training File", "Training File Format"},
        {&creating, "Creating A MLP", "Creating A Network"},
        {&training, "Training an MLP", "Training A Network"},
        {&recalling, "Recal an MLP", "Recalling an MLP Network"},
        {&load, "Loading an MLP", "Loading an MLP Network"},
    };
    for (const auto& p : pages) {
        QCOMPARE(p.page->windowTitle(), QString::fromLatin1(p.caption));
        QCOMPARE(p.page->TitleLabel()->text(), QString::fromLatin1(p.title));
        p.page->show();
        p.page->OkButton()->click();
        QVERIFY(!p.page->isVisible());
    }
    QCOMPARE(trainFile.Lines()->count(), 32);
    QCOMPARE(load.Lines()->count(), 1);
}

void LauncherTest::helpWindowShowsContents() {
    HelpWindow help;
    help.ShowContents("Nb3help.hlp");
    QCOMPARE(help.CurrentTitle(), QStringLiteral("Contents"));
    QVERIFY(help.CurrentText().contains("Nimbrel/3"));
    QVERIFY(HelpTopics("Nb3help.hlp").size() >= 5);
}

void LauncherTest::guardShowsEscapingErrors() {
    FakeUi ui;
    // Four cases in turn: a conversion error and a standard exception show their own text, a
    // thrown number has no text and gets a general one, and a function that returns normally shows
    // nothing. That makes three messages for four calls.
    RunGuarded(ui, nullptr, [] { throw ConversionError("'x' is not a valid integer value"); });
    RunGuarded(ui, nullptr, [] { throw std::runtime_error("Internal parsing error"); });
    RunGuarded(ui, nullptr, [] { throw 42; });
    RunGuarded(ui, nullptr, [] {});
    QCOMPARE(ui.messages, (QStringList{"'x' is not a valid integer value", "Internal parsing error",
                                       "Unexpected error"}));
    // Through a connection, as the windows make them.
    QWidget owner;
    // The button is declared after its owner and so destroyed before it; the other way round, the
    // owner would try to delete a child that lives on the stack.
    QPushButton button(&owner);
    OnClick(&button, ui, &owner, [] { throw ConversionError("bad"); });
    button.click();
    QCOMPARE(ui.messages.last(), QStringLiteral("bad"));
    QLineEdit edit(&owner);
    int changes = 0;
    OnChange(&edit, ui, &owner, [&] { ++changes; });
    edit.setText("a");      // a change made by the program counts
    edit.setText("a");      // no change, no check
    QCOMPARE(changes, 1);
}

void LauncherTest::extensionsCompleteNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "net" << ".wgt" << "net.wgt";
    QTest::newRow("has it") << "net.wgt" << ".wgt" << "net.wgt";
    // The extension counts as present wherever it stands in the name, so nothing is added to
    // "a.wgt.bak".
    QTest::newRow("anywhere") << "a.wgt.bak" << ".wgt" << "a.wgt.bak";
    // Upper and lower case differ, so ".WGT" is not taken for ".wgt" and the name gets a second
    // extension.
    QTest::newRow("case counts") << "net.WGT" << ".wgt" << "net.WGT.wgt";
    QTest::newRow("output") << "res" << ".out" << "res.out";
    QTest::newRow("blanks") << "/tmp/my dir/res" << ".out" << "/tmp/my dir/res.out";
}

void LauncherTest::extensionsCompleteNames() {
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(WithExtension(name, extension), expected);
}

void LauncherTest::qtFilters() {
    // The pairs of text and pattern become one entry each, separated by two semicolons. A text
    // that already shows its pattern in brackets is used as it is, because Qt reads the pattern
    // from there.
    QCOMPARE(ToQtFilter("Train File (*.trn)|*.trn|Recall File (*.rcl)|*.rcl|All Files(*.*)|*.*"),
             QStringLiteral("Train File (*.trn);;Recall File (*.rcl);;All Files(*.*)"));
    // Here the text has no brackets, so they are added, with blanks between the patterns in place
    // of the semicolon.
    QCOMPARE(ToQtFilter("Networks|*.wgt;*.net"), QStringLiteral("Networks (*.wgt *.net)"));
    QCOMPARE(ToQtFilter(""), QString());
}

void LauncherTest::modalRunnerReturnsWhenClosed() {
    QWidget form(nullptr, Qt::Window);
    // The timer is started first because RunModal does not return until the form is closed; the
    // checks and the close run from inside its event loop.
    QTimer::singleShot(50, &form, [&] {
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowModality(), Qt::ApplicationModal);
        form.close();
    });
    RunModal(&form);
    QVERIFY(!form.isVisible());
    // The modality set for the run is taken back, so the form can later be shown without blocking
    // the others.
    QCOMPARE(form.windowModality(), Qt::NonModal);

    // A dialog brings its own way of running modally, so it is tried apart from the plain window.
    QDialog dialog;
    QTimer::singleShot(50, &dialog, [&] { dialog.close(); });
    RunModal(&dialog);
    QVERIFY(!dialog.isVisible());
}

void LauncherTest::programRefusesToStartWithoutEngine() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath("bin")));
    const QString copy = dir.filePath("bin/Quillon");
    // The program is copied into an otherwise empty directory tree, where no engine library lies
    // near it. With the library path removed as well, the search for the engine has to fail.
    QVERIFY(QFile::copy(QUILLON_PROGRAM, copy));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LD_LIBRARY_PATH");
    // The offscreen platform needs no display, so a refusal can only be about the engine and not
    // about the screen.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(copy, {});
    QVERIFY(process.waitForFinished(20000));
    // Exit code and exit status are checked separately: the program has to end by itself with 1,
    // not crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(error.contains("engine library libNB3.so"), qPrintable(error));
}

void LauncherTest::programStartsWithEngine() {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(QUILLON_PROGRAM, {});
    QVERIFY(process.waitForStarted(10000));
    // Still running after a while: it found the engine and runs its message loop.
    QVERIFY2(!process.waitForFinished(1500), qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
    // The program would go on running without its user, so it is ended by force and then waited
    // for.
    process.kill();
    process.waitForFinished(5000);
}

void LauncherTest::programWithoutDisplaySaysSo() {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three variables can give Qt a platform to run on, so a single one left over from the
    // surroundings could let the program start.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
    process.setProcessEnvironment(env);
    process.start(QUILLON_PROGRAM, {});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(QString::fromLocal8Bit(process.readAllStandardError()).contains("needs a display"));
}

void LauncherTest::hourglasses() {
    // An override cursor left by an earlier test would make the check inside the block pass
    // without the hourglass, so there must be none at the start.
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        Hourglass wait;
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QVERIFY(!QGuiApplication::overrideCursor());

    QWidget form;
    // One button has no cursor of its own and the other has one, since putting things back means
    // something different for the two.
    QPushButton plain(&form), pointing(&form);
    pointing.setCursor(Qt::PointingHandCursor);
    {
        ControlHourglass a(&plain);
        ControlHourglass b(&pointing);
        QCOMPARE(plain.cursor().shape(), Qt::WaitCursor);
        QCOMPARE(pointing.cursor().shape(), Qt::WaitCursor);
    }
    // Without an own cursor before, the button must have none again; setting it to an arrow would
    // look the same but stop it from following its parent.
    QVERIFY(!plain.testAttribute(Qt::WA_SetCursor));
    QCOMPARE(pointing.cursor().shape(), Qt::PointingHandCursor);
    // A control gone before the hourglass ends is left alone.
    auto* gone = new QPushButton;
    {
        // The hourglass ends at the closing brace, after the button has been deleted, so it must
        // notice this and not touch the dead pointer.
        ControlHourglass c(gone);
        delete gone;
    }
}

QTEST_MAIN(LauncherTest)
#include "LauncherTest.moc"
