#pragma once
// Shared by the seeded walks over the network windows: what each offered
// control needs in the engine, what each success a window tells needs, and
// the user's ways to act (a disabled control does nothing, as for a user).
#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quillon/app/Launcher.h"
#include "quillon/app/Startup.h"
#include "support/ControlWalk.h"
#include "support/FakeUi.h"
#include "support/WindowSnapshot.h"
#include "windows/WindowTestKit.h"

namespace quillon::test {

// A control offered only when met() holds.
struct Need {
    QString name;
    std::function<bool()> offered;
    std::function<bool()> met;
};

inline Need NeedOf(QWidget* control, std::function<bool()> met) {
    return {control->objectName(), [control] { return control->isEnabled(); }, std::move(met)};
}

inline Need NeedOf(QAction* item, std::function<bool()> met) {
    return {item->objectName(), [item] { return item->isEnabled(); }, std::move(met)};
}

// Every control offered has what it needs, and every menu item is offered
// exactly when its button is; the first that does not, named.
inline QString Unmet(const std::vector<Need>& needs, const std::vector<std::pair<QAction*, QWidget*>>& follows) {
    for (const Need& need : needs)
        if (need.offered() && !need.met()) return need.name + " is offered without what it needs";
    for (const auto& [item, button] : follows)
        if (item->isEnabled() != button->isEnabled())
            return item->objectName() + " does not follow " + button->objectName();
    return QString();
}

// The other half: every control that what is held allows is offered; the
// first that is not, named. Here met() says the action is allowed now.
inline QString Withheld(const std::vector<Need>& dues) {
    for (const Need& due : dues)
        if (due.met() && !due.offered()) return due.name + " is not offered though what it needs is held";
    return QString();
}

// What a success told on the status line or in a message box needs to be true.
using Claims = std::map<QString, std::function<bool()>>;

// The status line and this step's message boxes claim nothing the engine
// does not hold.
inline QString FalseClaim(const Claims& claims, const QString& status, const QStringList& messages) {
    const auto claimed = [&](const QString& text) -> QString {
        const auto found = claims.find(text);
        if (found != claims.end() && !found->second()) return '"' + text + "\" without its object";
        return QString();
    };
    QString wrong = claimed(status);
    for (const QString& message : messages)
        if (wrong.isEmpty()) wrong = claimed(message);
    return wrong;
}

inline bool FileThere(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The data set has rows with these counts (outputs ignored when negative).
inline bool DataHolds(NB3Lib& engine, const std::string& alias, int inputs, int outputs = -1) {
    DataStructure shape;
    return engine.QueryDataStructure(alias, shape) == SUCCESS && shape.datarows > 0 && shape.inputs == inputs &&
           (outputs < 0 || shape.outputs == outputs);
}

// A network window's network in the engine (asked by the query for its
// kind), and its training and recall sets held with rows that fit it.
template <typename Shape>
class NetworkInEngine {
public:
    using Query = int (NB3Lib::*)(const std::string&, Shape&);

    NetworkInEngine(Query query, std::string network, std::string training, std::string recall)
        : query_(query), network_(std::move(network)), training_(std::move(training)), recall_(std::move(recall)) {}

    bool Held(Shape& shape) const { return (Client().*query_)(network_, shape) == SUCCESS; }
    bool Held() const {
        Shape shape;
        return Held(shape);
    }
    bool TrainingFits() const {
        Shape shape;
        return Held(shape) && DataHolds(Client(), training_, shape.inputs, shape.outputs);
    }
    bool RecallFits() const {
        Shape shape;
        return Held(shape) && DataHolds(Client(), recall_, shape.inputs);
    }
    // A recall set held beside the network, whatever its rows: Recall then
    // runs, or shows the engine's reason.
    bool RecallHeld() const { return Held() && Exists(recall_); }

private:
    static NB3Lib& Client() { return RealEngine::Instance().Client(); }

    Query query_;
    std::string network_, training_, recall_;
};

// The rows of a walk's _data function: two seeds, or the one NIMBREL_WALK_SEED names.
inline void WalkSeeds(unsigned first, unsigned second) {
    QTest::addColumn<unsigned>("seed");
    QTest::newRow("first") << WalkSeed(first);
    QTest::newRow("second") << WalkSeed(second);
}

// The user's ways: a click or a choice on a control that is not offered, or
// on a window that is not shown, does nothing.
inline void Press(QWidget* window, QAbstractButton* button) {
    if (window->isVisible() && button->isEnabled()) button->click();
}

inline void Choose(QWidget* window, QAction* item) {
    if (window->isVisible() && item->isEnabled()) item->trigger();
}

inline void Use(QWidget* window, QAbstractButton* button) { Press(window, button); }
inline void Use(QWidget* window, QAction* item) { Choose(window, item); }

// Typed into an edit that takes typing.
inline void Enter(QWidget* window, QLineEdit* edit, const QString& text) {
    if (window->isVisible() && edit->isEnabled() && !edit->isReadOnly()) edit->setText(text);
}

// A step that uses a control; one whose open (save) dialog is answered with file.
template <typename Control>
WalkAction Using(const QString& name, QWidget* window, Control* control) {
    return {name, [window, control] { Use(window, control); }};
}

template <typename Control>
WalkAction Opening(const QString& name, FakeUi& ui, QWidget* window, const QString& file, Control* control) {
    return {name, [&ui, window, file, control] {
                ui.openAnswers.push_back(file);
                Use(window, control);
            }};
}

template <typename Control>
WalkAction Saving(const QString& name, FakeUi& ui, QWidget* window, const QString& file, Control* control) {
    return {name, [&ui, window, file, control] {
                ui.saveAnswers.push_back(file);
                Use(window, control);
            }};
}

// The status line before a step and the message boxes shown before it.
struct StepMarks {
    QString status;
    int messages = 0;
};

// Every step starts with no dialog answers left over from one that used
// none, and marks where it started for the check.
inline void MarkSteps(std::vector<WalkAction>& actions, FakeUi& ui, const std::function<QString()>& status,
                      StepMarks& marks) {
    for (WalkAction& action : actions) {
        action.run = [&ui, status, &marks, run = std::move(action.run)] {
            ui.openAnswers.clear();
            ui.saveAnswers.clear();
            marks = {status(), static_cast<int>(ui.messages.size())};
            run();
        };
    }
}

// The status line and this step's message boxes claim nothing the engine does
// not hold, and a file is told shown only when a program opened it.
inline QString ToldWrongly(const Claims& claims, const QString& status, const FakeUi& ui, const StepMarks& marks) {
    const QString wrong = FalseClaim(claims, status, ui.messages.mid(marks.messages));
    if (!wrong.isEmpty()) return wrong;
    if (status != marks.status && status.endsWith(QLatin1String(" Viewed")) && !ui.viewOpens)
        return '"' + status + "\" though no program opened the file";
    return QString();
}

// What a window's walk works with: the engine, the user's answers, the
// program whose launcher shows the window, a folder for the walk's files, and
// where the current step began.
struct WalkStage {
    using LauncherButton = QToolButton* (Tnimbmain::*)() const;

    explicit WalkStage(LauncherButton button) : button_(button) {}

    RealEngine& engine = RealEngine::Instance();
    FakeUi ui;
    std::unique_ptr<Application> app;
    QTemporaryDir dir;
    StepMarks marks;

    // An empty engine and a new program, its launcher showing the window;
    // prepare readies the user's answers before the program starts.
    void Open(const std::function<void(FakeUi&)>& prepare = {}) {
        engine.Send("purge");
        ui = FakeUi();
        if (prepare) prepare(ui);
        app = std::make_unique<Application>(engine.Client(), ui);
        Launcher()->click();
    }

    void Close() { app.reset(); }

    // The launcher's button for the window.
    QToolButton* Launcher() const { return (app->Launcher()->*button_)(); }

private:
    LauncherButton button_;
};

// The launcher's button for the window. On the window shown it only brings
// that to the front: no engine command is sent and everything the user sees
// stays as it was. A window hidden by Exit or its close box is opened, with
// the launcher's locks; the walk's oracles then judge what it offers.
inline void PressLauncher(QAbstractButton* launcher, QWidget* window) {
    if (!window->isVisible()) {
        launcher->click();
        QVERIFY2(window->isVisible(), "the launcher did not show the window");
        return;
    }
    std::vector<std::string>& sent = RealEngine::Instance().commands;
    const size_t before = sent.size();
    const QStringList seen = Snapshot(window);
    launcher->click();
    QVERIFY2(window->isVisible(), "the launcher hid the window");
    const QString changed = FirstChange(seen, Snapshot(window));
    QVERIFY2(changed.isEmpty(), qPrintable("the launcher changed an open window: " + changed));
    if (sent.size() != before) QFAIL(("the launcher sent \"" + sent[before] + "\" for an open window").c_str());
}

// Opened again after its close box, the window is as Exit leaves it: Exit
// chosen now, and the launcher's button pressed again, send no order to the
// engine and change nothing the user sees. Empty when so; otherwise the first
// thing Exit still changed.
inline QString WhatExitStillChanges(QAbstractButton* launcher, QWidget* window, QAction* exit) {
    const QStringList reopened = Snapshot(window);
    std::vector<std::string>& sent = RealEngine::Instance().commands;
    const auto before = std::ssize(sent);
    exit->trigger();
    launcher->click();
    const std::vector<std::string> orders = Orders({sent.begin() + before, sent.end()});
    if (!orders.empty()) return "Exit sent \"" + QString::fromStdString(orders.front()) + '"';
    return FirstChange(reopened, Snapshot(window));
}

// The close box of a shown window, then the launcher's button: the window
// opens again as Exit leaves it.
inline void CloseBoxThenLauncher(QAbstractButton* launcher, QWidget* window, QAction* exit) {
    if (!window->isVisible()) return;
    window->close();
    QVERIFY2(!window->isVisible(), "the close box left the window shown");
    PressLauncher(launcher, window);
    if (QTest::currentTestFailed()) return;
    const QString changed = WhatExitStillChanges(launcher, window, exit);
    QVERIFY2(changed.isEmpty(), qPrintable("after the close box Exit still changed: " + changed));
}

// The close box and then the launcher as one step of a walk.
inline WalkAction CloseBoxStep(QAbstractButton* launcher, QWidget* window, QAction* exit) {
    return {"close box, then the launcher", [launcher, window, exit] { CloseBoxThenLauncher(launcher, window, exit); }};
}

// The launcher pressed among the other steps, often enough (copies) that a
// hidden window is soon opened again and the walk goes on inside it.
inline void AddLauncherSteps(std::vector<WalkAction>& steps, QAbstractButton* launcher, QWidget* window,
                             int copies) {
    for (int copy = 0; copy < copies; ++copy)
        steps.push_back({"press the launcher", [launcher, window] { PressLauncher(launcher, window); }});
}

// A training of many epochs during which the launcher's button is pressed:
// that changes nothing (the training runs on, Train stays offered), and Esc
// on Train then stops the training at once.
inline void TrainThroughTheLauncher(FakeUi& ui, QWidget* window, QLineEdit* epochs, QAbstractButton* train,
                                    QAbstractButton* launcher, QLabel* epochsDone) {
    if (!window->isVisible() || !train->isEnabled()) return;
    Enter(window, epochs, "50");
    bool pressed = false;
    ui.onProcessMessages = [&] {
        if (pressed) return;
        pressed = true;
        PressLauncher(launcher, window);
        QTest::keyClick(train, Qt::Key_Escape);
    };
    train->click();
    ui.onProcessMessages = nullptr;
    if (pressed) QVERIFY2(epochsDone->text().toInt() <= 1, "Esc did not stop the training");
}

// The files a network window's walk opens: of the window's kind fitting
// each other or not, of another kind, and the folder saves go to.
struct NetworkWalkFiles {
    QString folder;
    QString network, wideNetwork, otherKind;
    QString training, wideTraining;
    QString recall, wideRecall;
};

// The edits a network window's walk fills: epochs, and the genetic
// algorithm's population, weight bounds and generations.
struct NetworkWalkEdits {
    QLineEdit* epochs;
    QLabel* epochsDone;
    QLineEdit* population;
    QLineEdit* minWeight;
    QLineEdit* maxWeight;
    QLineEdit* generations;
};

// The steps the MLP and Nerix windows share, through their controls of the
// same names: networks, training files and both trainings, recall, saves,
// viewers, closing (the close box too), and the launcher showing the window
// again.
template <typename Window>
std::vector<WalkAction> NetworkWindowSteps(FakeUi& ui, Window* w, const NetworkWalkFiles& f,
                                           const NetworkWalkEdits& e, QAbstractButton* launcher) {
    const QString& dir = f.folder;
    std::vector<WalkAction> steps = {
        Opening("load a network", ui, w, f.network, w->MnuLoadNetwork),
        Opening("load a wider network", ui, w, f.wideNetwork, w->MnuLoadNetwork),
        Opening("load a network of another kind", ui, w, f.otherKind, w->MnuLoadNetwork),
        Opening("load a missing network", ui, w, dir + "/none.wgt", w->MnuLoadNetwork),
        Using("cancel a network load", w, w->MnuLoadNetwork),
        Opening("training file", ui, w, f.training, w->MnuLoadTraining),
        Opening("wider training file", ui, w, f.wideTraining, w->MnuLoadTraining),
        Opening("missing training file", ui, w, dir + "/none.trn", w->MnuLoadTraining),
        {"train",
         [w, e] {
             Enter(w, e.epochs, "2");
             Press(w, w->BtnTrain);
         }},
        Using("train by menu", w, w->MnuBackPropagation),
        {"training file, then train",
         [&ui, w, e, f] {
             ui.openAnswers.push_back(f.training);
             Choose(w, w->MnuLoadTraining);
             Enter(w, e.epochs, "1");
             Press(w, w->BtnTrain);
         }},
        {"train, launcher, Esc",
         [&ui, w, e, launcher] { TrainThroughTheLauncher(ui, w, e.epochs, w->BtnTrain, launcher, e.epochsDone); }},
        {"GA train",
         [w, e] {
             Enter(w, e.population, "4");
             Enter(w, e.minWeight, "-1");
             Enter(w, e.maxWeight, "1");
             Enter(w, e.generations, "1");
             Press(w, w->BtnGATrain);
         }},
        Using("GA train by menu", w, w->MnuGeneticAlgorithm),
        Opening("recall file", ui, w, f.recall, w->BtnOpenRecall),
        Opening("wider recall file by menu", ui, w, f.wideRecall, w->MnuLoadRecall),
        Opening("missing recall file", ui, w, dir + "/none.rcl", w->BtnOpenRecall),
        Saving("output file", ui, w, dir + "/res", w->BtnOpenOutput),
        Saving("output file in no folder", ui, w, dir + "/no folder/res", w->BtnOpenOutput),
        Using("recall", w, w->BtnRecall),
        Using("recall by menu", w, w->MnuRecall),
        {"recall file, output file, recall",
         [&ui, w, f] {
             ui.openAnswers.push_back(f.recall);
             Press(w, w->BtnOpenRecall);
             ui.saveAnswers.push_back(f.folder + "/out2");
             Press(w, w->BtnOpenOutput);
             Press(w, w->BtnRecall);
         }},
        Saving("save as", ui, w, dir + "/net", w->MnuSaveAs),
        Saving("save as into no folder", ui, w, dir + "/no folder/net", w->MnuSaveAs),
        Saving("save", ui, w, dir + "/named", w->MnuSave),
        Using("view network", w, w->BtnViewNetwork),
        Using("view network by menu", w, w->MnuViewNetwork),
        Using("view training file", w, w->BtnViewTrainingFile),
        Using("view training by menu", w, w->MnuViewTraining),
        Using("view training on GA page", w, w->BtnViewTraining),
        Using("view recall", w, w->BtnViewRecall),
        Using("view output", w, w->BtnViewOutput),
        Using("view output by menu", w, w->MnuViewOutput),
        {"no program opens files", [&ui] { ui.viewOpens = !ui.viewOpens; }},
        Using("close all", w, w->MnuCloseAll),
        Using("exit", w, w->MnuExit),
        CloseBoxStep(launcher, w, w->MnuExit),
    };
    AddLauncherSteps(steps, launcher, w, 4);
    return steps;
}

// Shown with no network held and no training running, the window's Create
// page is where the next network is made: its edits take typing and Create
// is offered. Empty when so.
template <typename Window, typename Shape>
QString CreatePageClosed(Window* w, const NetworkInEngine<Shape>& engine, QLineEdit* create) {
    if (!w->isVisible() || w->TrainingActive() || engine.Held()) return QString();
    if (!create->isReadOnly() && w->BtnCreate->isEnabled()) return QString();
    return "no network is held and the Create page cannot make one";
}

// What the controls the MLP and Nerix windows share need: the network the
// caption names (kind is its first word), training and recall sets that fit
// it, an output file named for a recall, and the files the viewers open.
template <typename Window, typename Shape>
std::vector<Need> NetworkWindowNeeds(Window* w, const QString& kind, const NetworkInEngine<Shape>& engine,
                                     std::function<QString()> trainingFile, std::function<QString()> outputFile) {
    const auto network = [&engine] { return engine.Held(); };
    const auto training = [&engine] { return engine.TrainingFits(); };
    const auto viewTraining = [trainingFile] { return FileThere(trainingFile()); };
    return {
        NeedOf(w->MnuSave, network),
        NeedOf(w->MnuSaveAs, network),
        NeedOf(w->MnuLoadTraining, network),
        NeedOf(w->BtnGATrain, training),
        NeedOf(w->BtnRecall, [&engine] { return engine.RecallHeld(); }),
        NeedOf(w->BtnViewNetwork,
               [w, kind] {
                   return FileThere(w->NetworkFileName()) && w->windowTitle() == kind + " " + w->NetworkFileName();
               }),
        NeedOf(w->BtnViewTrainingFile, viewTraining),
        NeedOf(w->BtnViewTraining, viewTraining),
        NeedOf(w->BtnViewOutput, [outputFile] { return FileThere(outputFile()); }),
    };
}

// The pages of a network window as their edits show them: a page whose
// edits take no typing is locked (by the launcher, or until a network or
// training file opens it), and offers nothing.
struct NetworkWindowPages {
    QLineEdit* create;     // an edit of the Create page
    QLineEdit* training;   // one of the back-propagation page
    QLineEdit* genetic;    // one of the genetic algorithm's page
    QLabel* trainingFile;  // the training file shown, or "None"
};

// What the MLP and Nerix windows must offer with what the engine holds: no
// network or training set is replaced while a training runs, but otherwise a
// network is created or loaded on an open Create page, saved, given a training
// file, trained from the training file shown that fits it, and recalled on a
// recall file held (asking for the output file when none is chosen); its
// viewers are offered whenever their files are there.
template <typename Window, typename Shape>
std::vector<Need> NetworkWindowDues(Window* w, const QString& kind, const NetworkInEngine<Shape>& engine,
                                    const NetworkWindowPages& pages, QLineEdit* recall,
                                    std::function<QString()> outputFile) {
    const auto idle = [w] { return !w->TrainingActive(); };
    const auto network = [&engine] { return engine.Held(); };
    const auto shown = [pages] { return pages.trainingFile->text() != QLatin1String("None"); };
    const auto training = [idle, shown, &engine] { return idle() && shown() && engine.TrainingFits(); };
    const auto viewTraining = [shown, pages] { return shown() && FileThere(pages.trainingFile->text()); };
    // The recall page is open while its open-recall button is offered.
    const auto recallOpen = [w] { return w->BtnOpenRecall->isEnabled(); };
    const auto recalls = [recallOpen, recall, &engine] {
        return recallOpen() && !recall->text().isEmpty() && engine.RecallHeld();
    };
    return {
        NeedOf(w->MnuLoadNetwork, idle),
        NeedOf(w->BtnCreate, [idle, pages] { return idle() && !pages.create->isReadOnly(); }),
        NeedOf(w->MnuSave, network),
        NeedOf(w->MnuSaveAs, network),
        NeedOf(w->MnuLoadTraining, [idle, network] { return idle() && network(); }),
        NeedOf(w->BtnViewNetwork,
               [w, kind] {
                   return FileThere(w->NetworkFileName()) && w->windowTitle() == kind + " " + w->NetworkFileName();
               }),
        NeedOf(w->BtnGATrain, [training, pages] { return !pages.genetic->isReadOnly() && training(); }),
        NeedOf(w->BtnViewTrainingFile, [viewTraining, pages] { return !pages.training->isReadOnly() && viewTraining(); }),
        NeedOf(w->BtnViewTraining, [viewTraining, pages] { return !pages.genetic->isReadOnly() && viewTraining(); }),
        NeedOf(w->BtnRecall, recalls),
        NeedOf(w->BtnViewOutput,
               [recallOpen, outputFile] { return recallOpen() && FileThere(outputFile()); }),
    };
}

// The menu items of those windows that follow their buttons.
template <typename Window>
std::vector<std::pair<QAction*, QWidget*>> NetworkWindowFollows(Window* w) {
    return {{w->MnuCreateNetwork, w->BtnCreate},        {w->MnuViewNetwork, w->BtnViewNetwork},
            {w->MnuBackPropagation, w->BtnTrain},       {w->MnuGeneticAlgorithm, w->BtnGATrain},
            {w->MnuViewTraining, w->BtnViewTrainingFile}, {w->MnuLoadRecall, w->BtnOpenRecall},
            {w->MnuRecall, w->BtnRecall},               {w->MnuViewRecall, w->BtnViewRecall},
            {w->MnuViewOutput, w->BtnViewOutput}};
}

} // namespace quillon::test
