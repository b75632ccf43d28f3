#pragma once
// Shared by the network-window tests: data files written on the fly, the
// commands a step sent, and the engine's view of an alias.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QString>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "quillon/windows/ErrorPlot.h"
#include "support/FakeUi.h"
#include "support/RealEngine.h"
#include "support/WindowSnapshot.h"

namespace quillon::test {

// A data-set file of rows "inputs | outputs" (or "inputs | [label=w ...]").
inline QString WriteDataFile(const QTemporaryDir& dir, const QString& name, int inputs, const QString& outputs,
                             const std::vector<QString>& rows) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return QString();
    QTextStream out(&file);
    out << "[FormatVersion = 1.0]\n[DataSet]\n[Rows = " << rows.size() << "]\n[Inputs = " << inputs
        << "]\n[ExpectedOutputs = " << outputs << "]\n[GeneratedOutputs = 0]\n[Error = 0]\n[Data]\n";
    for (const QString& row : rows) out << row << "\n";
    out << "[~Data]\n[~DataSet]\n";
    return path;
}

// A network file of this kind ("MLP", "Nerix", "Kohonen") and shape (the
// create command's words after the alias), made in the engine and saved.
inline QString WriteNetworkFile(const QTemporaryDir& dir, const QString& name, const std::string& kind,
                                const std::string& shape) {
    RealEngine& engine = RealEngine::Instance();
    const QString path = dir.filePath(name);
    engine.Send("create " + kind + " alias NetworkSource " + shape);
    const bool saved =
        engine.Send("save " + kind + " alias NetworkSource filename (" + path.toStdString() + ")") >= 0;
    engine.Send("destroy NetworkSource");
    return saved ? path : QString();
}

// A rule file extracted from a fresh Nerix network of this shape ("inputs 2
// condition {3, 3} ..."); thresholds of 0 keep every link, so it holds rules,
// while thresholds above every link ("100") leave it without any.
inline QString WriteRuleFile(const QTemporaryDir& dir, const QString& name, const std::string& shape,
                             const std::string& threshold = "0") {
    RealEngine& engine = RealEngine::Instance();
    const QString path = dir.filePath(name);
    engine.Send("create Nerix alias RuleSource " + shape);
    engine.Send("labelnerix network RuleSource labels RuleLabels");
    engine.Send("renerix network RuleSource labels RuleLabels rules RuleSet ThresholdIn " + threshold +
                " ThresholdOut " + threshold);
    const bool saved = engine.Send("save FuzzyRules alias RuleSet filename (" + path.toStdString() + ")") >= 0;
    for (const char* alias : {"RuleSource", "RuleLabels", "RuleSet"}) engine.Send(std::string("destroy ") + alias);
    return saved ? path : QString();
}

// The plot holds no line: only its background within the red border.
inline bool PlotBlank(const ErrorPlot& plot) {
    for (int x = 1; x < plot.PlotWidth() - 1; ++x)
        for (int y = 1; y < plot.PlotHeight() - 1; ++y)
            if (plot.PixelAt(x, y) != ErrorPlot::Background()) return false;
    return true;
}

// The name of the first of these controls and menu items still enabled;
// empty when all are disabled.
inline QString FirstEnabled(std::initializer_list<QWidget*> controls, std::initializer_list<QAction*> items) {
    for (QWidget* control : controls)
        if (control->isEnabled()) return control->objectName();
    for (QAction* item : items)
        if (item->isEnabled()) return item->objectName();
    return QString();
}

// The name of the first of these controls and menu items not enabled; empty
// when all are.
inline QString FirstDisabled(std::initializer_list<QWidget*> controls, std::initializer_list<QAction*> items) {
    for (QWidget* control : controls)
        if (!control->isEnabled()) return control->objectName();
    for (QAction* item : items)
        if (!item->isEnabled()) return item->objectName();
    return QString();
}

inline bool Exists(const std::string& alias) {
    RealEngine& engine = RealEngine::Instance();
    return engine.Send("query aliasexists " + alias) > 0 && engine.Result() == "true";
}

inline int Count(const std::vector<std::string>& commands, const std::string& prefix) {
    return static_cast<int>(std::count_if(commands.begin(), commands.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// The commands that changed something: every one but the questions ("query ...").
inline std::vector<std::string> Orders(const std::vector<std::string>& commands) {
    std::vector<std::string> orders;
    std::copy_if(commands.begin(), commands.end(), std::back_inserter(orders),
                 [](const std::string& c) { return c.rfind("query ", 0) != 0; });
    return orders;
}

inline bool Sent(const std::vector<std::string>& commands, const std::string& command) {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

inline QString FileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    return QString::fromUtf8(file.readAll());
}

// Its training controls locked (lock) during its second epoch of ten, the
// window keeps Train, so Esc on it stops the training there; once the training
// has ended, Train and its menu item are locked as asked.
template <typename Window>
void CheckLockDuringTraining(Window& w, FakeUi& ui, QLineEdit* epochs, QLabel* epochsDone,
                             const std::function<void()>& lock, const QString& interrupted) {
    epochs->setText("10");
    bool trainOffered = false;
    ui.onProcessMessages = [&] {
        if (ui.processed != 2) return;
        lock();
        trainOffered = w.BtnTrain->isEnabled();
        QTest::keyClick(w.BtnTrain, Qt::Key_Escape);
    };
    ui.messages.clear();
    w.BtnTrain->click();
    ui.onProcessMessages = nullptr;
    QVERIFY(trainOffered);
    QCOMPARE(epochsDone->text(), QString("2"));
    QCOMPARE(ui.messages, QStringList{interrupted});
    QVERIFY(!w.TrainingActive());
    QCOMPARE(FirstEnabled({w.BtnTrain}, {w.MnuBackPropagation}), QString());
}

// During its second epoch a back-propagation training leaves the viewers of
// the network and the training file offered (and the network's viewer shows
// networkFile), and Train for Esc, while nothing that would replace the
// network or the training set is (Create, Load Network, Load Training File,
// and the window's own `replacing` controls), nor what could only be refused
// while it runs (the genetic training, and the Train menu's items); once the
// training has ended, those are offered again.
template <typename Window>
void CheckTrainingHoldsWhatItUses(Window& w, FakeUi& ui, QLineEdit* epochs, const QString& networkFile,
                                  std::initializer_list<QWidget*> replacing = {}) {
    epochs->setText("3");
    QString viewerHeld = "no second epoch", replacerOffered = "no second epoch";
    int epoch = 0;
    ui.onProcessMessages = [&] {
        if (++epoch != 2) return;
        viewerHeld = FirstDisabled({w.BtnViewNetwork, w.BtnViewTrainingFile, w.BtnViewTraining, w.BtnTrain},
                                   {w.MnuViewNetwork, w.MnuViewTraining});
        replacerOffered = FirstEnabled(
            {w.BtnCreate, w.BtnGATrain},
            {w.MnuCreateNetwork, w.MnuLoadNetwork, w.MnuLoadTraining, w.MnuBackPropagation, w.MnuGeneticAlgorithm});
        for (QWidget* control : replacing)
            if (replacerOffered.isEmpty() && control->isEnabled()) replacerOffered = control->objectName();
        w.BtnViewNetwork->click();
    };
    w.BtnTrain->click();
    ui.onProcessMessages = nullptr;
    QCOMPARE(viewerHeld, QString());
    QCOMPARE(replacerOffered, QString());
    QVERIFY(!ui.viewed.isEmpty());
    QCOMPARE(ui.viewed.last(), networkFile);
    QVERIFY(!w.TrainingActive());
    QCOMPARE(FirstDisabled(replacing, {w.MnuLoadNetwork, w.MnuLoadTraining}), QString());
    QCOMPARE(FirstDisabled({w.BtnTrain, w.BtnGATrain}, {w.MnuBackPropagation, w.MnuGeneticAlgorithm}), QString());
}

// The columns of a table of edit checks for CheckComplaintGoes: the edit's
// name, a text typed wrong, one typed right, and the complaint.
inline void ComplaintColumns() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("complaint");
}

// Typed wrong, the edit's check puts its complaint on the status line;
// emptied and typed right again key by key, the complaint goes once the edit
// holds a valid value. The row is one of ComplaintColumns.
template <typename Window>
void CheckComplaintGoes(Window& w) {
    QFETCH(QString, edit);
    QFETCH(QString, wrong);
    QFETCH(QString, right);
    QFETCH(QString, complaint);
    auto* target = w.template findChild<QLineEdit*>(edit);
    QVERIFY(target);
    target->setText(wrong);
    QCOMPARE(w.StatusText(), complaint);
    target->clear();
    for (const QChar key : right) target->setText(target->text() + key);
    QCOMPARE(target->text(), right);
    QCOMPARE(w.StatusText(), QString());
}

// The ways of the recall journey, as rows of a _data function: the recall
// file opened by menu or by the page's Open..., Recall chosen by menu or
// button, and the recall file's inputs (the network has 2).
inline void RecallJourneyRows() {
    QTest::addColumn<bool>("loadByMenu");
    QTest::addColumn<bool>("recallByMenu");
    QTest::addColumn<int>("inputs");
    QTest::newRow("menu, menu") << true << true << 2;
    QTest::newRow("menu, button") << true << false << 2;
    QTest::newRow("button, menu") << false << true << 2;
    QTest::newRow("button, button") << false << false << 2;
    QTest::newRow("rows too wide, menu") << true << true << 3;
    QTest::newRow("rows too wide, button") << false << false << 3;
}

// Opens the recall file; Recall and Choose... are then offered, and Recall
// asks for the output file (answered output) instead of recalling; chosen
// again, it recalls, with the message boxes of that Recall left in ui.
template <typename Window>
void RecallAskingForTheOutput(Window& w, FakeUi& ui, const QString& recallFile, const QString& output,
                              bool loadByMenu, bool recallByMenu) {
    ui.openAnswers.push_back(recallFile);
    if (loadByMenu)
        w.MnuLoadRecall->trigger();
    else
        w.BtnOpenRecall->click();
    QCOMPARE(FirstDisabled({w.BtnRecall, w.BtnOpenOutput}, {w.MnuRecall}), QString());
    const auto recall = [&] {
        if (recallByMenu)
            w.MnuRecall->trigger();
        else
            w.BtnRecall->click();
    };
    ui.saveAnswers.push_back(output);
    recall();
    QVERIFY(ui.saveAnswers.empty());
    QVERIFY(!QFileInfo::exists(output + ".out"));
    ui.messages.clear();
    recall();
}

// What RecallAskingForTheOutput ended with: rows that fit were written to the
// output file, and done told in a message box and on the status line; rows
// too wide wrote nothing, and the engine's reason came first, then the
// window's own boxes (refused), with notDone on the status line.
template <typename Window>
void CheckRecallOutcome(Window& w, const FakeUi& ui, const QString& output, bool fits, const QString& done,
                        const QStringList& refused, const QString& notDone) {
    if (fits) {
        QCOMPARE(ui.messages, QStringList{done});
        QCOMPARE(w.StatusText(), done);
        QVERIFY(QFileInfo::exists(output + ".out"));
        return;
    }
    QCOMPARE(ui.messages.mid(1), refused);
    QVERIFY2(ui.messages.value(0).startsWith("Data set has 3 input columns but the network has 2 inputs"),
             qPrintable(ui.messages.value(0)));
    QCOMPARE(w.StatusText(), notDone);
    QVERIFY(!QFileInfo::exists(output + ".out"));
    QVERIFY(!Exists("OutputDataSet"));
}

// The ways a Create leaves the saved network behind, as rows of a _data
// function: column "fails".
inline void CreateAfterSaveRows() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("new network") << false;
    QTest::newRow("failed Create") << true;
}

// The window's network, saved as "earlier", is replaced by recreate(fails):
// no file is current then, so Save asks for a name ("later") and leaves
// earlier.wgt as it was.
template <typename Window>
void CheckCreateLeavesNoCurrentFile(Window& w, std::deque<std::optional<QString>>& saveAnswers,
                                    const QTemporaryDir& dir, const QString& bareCaption, bool fails,
                                    const std::function<void(bool fails)>& recreate) {
    saveAnswers.push_back(dir.filePath("earlier"));
    w.MnuSaveAs->trigger();
    const QString earlier = FileText(dir.filePath("earlier.wgt"));
    recreate(fails);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(w.NetworkFileName(), QString());
    QCOMPARE(w.windowTitle(), bareCaption);
    saveAnswers.push_back(dir.filePath("later"));
    w.MnuSave->trigger();
    QVERIFY(saveAnswers.empty());
    QVERIFY(QFileInfo::exists(dir.filePath("later.wgt")));
    QCOMPARE(FileText(dir.filePath("earlier.wgt")), earlier);
    QCOMPARE(w.NetworkFileName(), dir.filePath("later.wgt"));
}

// A file dialog of a window: the button or menu item (by name) that opens
// it, whether it opens a file (else it saves one), and the status the window
// leaves when the action does not happen.
struct FileDialogUse {
    const char* control;
    bool open;
    const char* notDone;
};

// The rows of a table for CheckUnusableNameRefused: each dialog answered with
// a name holding ")" ("x) y", which the engine would read as x) and with one
// holding a line break.
inline void UnusableNameRows(std::initializer_list<FileDialogUse> uses) {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("notDone");
    for (const FileDialogUse& use : uses) {
        QTest::addRow("%s, )", use.control)
            << QString(use.control) << use.open << "x) y" << "File names with ')' cannot be used" << use.notDone;
        QTest::addRow("%s, line break", use.control) << QString(use.control) << use.open << "x\ny"
                                                     << "File names with a line break cannot be used" << use.notDone;
    }
}

// The row's control, offered, opens its dialog, which gives the row's name in
// dir: the message box gives the reason, the status line says the action did
// not happen, no command but questions is sent, the user's file x is as it
// was, and nothing else the window shows changes.
template <typename Window>
void CheckUnusableNameRefused(Window& w, FakeUi& ui, const QTemporaryDir& dir) {
    QFETCH(QString, control);
    QFETCH(bool, open);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QFETCH(QString, notDone);
    const QString victim = dir.filePath("x");
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the user's own file\n");
    }
    auto* button = w.template findChild<QAbstractButton*>(control);
    auto* item = w.template findChild<QAction*>(control);
    QVERIFY2(button || item, qPrintable(control));
    QVERIFY2(button ? button->isEnabled() : item->isEnabled(), "not offered");
    QStringList expected = Snapshot(&w);
    for (QString& line : expected)
        if (line.startsWith("status ")) line = "status " + notDone;
    std::deque<std::optional<QString>>& answers = open ? ui.openAnswers : ui.saveAnswers;
    answers.push_back(dir.filePath(name));
    ui.messages.clear();
    RealEngine::Instance().Clear();
    if (button)
        button->click();
    else
        item->trigger();
    QVERIFY2(answers.empty(), "the dialog was not asked");
    QCOMPARE(ui.messages, QStringList{reason});
    const std::vector<std::string> sent = Orders(RealEngine::Instance().commands);
    QVERIFY2(sent.empty(), sent.empty() ? "" : sent.front().c_str());
    QCOMPARE(FileText(victim), QString("the user's own file\n"));
    QCOMPARE(FirstChange(expected, Snapshot(&w)), QString());
}

// One round of saving a file of a kind: hold() makes the window hold it, and
// save() runs the window's Save of that kind.
struct SaveRound {
    std::function<void()> hold;
    std::function<void()> save;
};

// A file of one kind saved (first) with the name "kept" from its dialog, then
// removed; after between(), the window holds a file of that kind again and
// saves it (second): that Save writes the file the window now holds under
// its own name (held, when given) or asks for a name ("later"), and never
// writes kept again.
inline void CheckSaveWritesOnlyTheFileHeld(FakeUi& ui, const QTemporaryDir& dir, const QString& extension,
                                           const SaveRound& first, const std::function<void()>& between,
                                           const SaveRound& second, const QString& held = QString()) {
    const QString kept = dir.filePath("kept" + extension);
    const QString later = dir.filePath("later" + extension);
    first.hold();
    ui.saveAnswers.push_back(dir.filePath("kept"));
    first.save();
    QVERIFY2(ui.saveAnswers.empty(), "the first save asked no name");
    QVERIFY2(QFile::remove(kept), "the first save did not write kept");
    between();
    if (QTest::currentTestFailed()) return;
    second.hold();
    if (!held.isEmpty()) QVERIFY(QFile::remove(held));
    ui.saveAnswers.push_back(dir.filePath("later"));
    second.save();
    QVERIFY2(!QFile::exists(kept), "kept was written again");
    if (held.isEmpty()) {
        QVERIFY2(ui.saveAnswers.empty(), "the second save asked no name");
        QVERIFY(QFile::exists(later));
    } else {
        QVERIFY2(!ui.saveAnswers.empty(), "the second save asked a name");
        ui.saveAnswers.clear();
        QVERIFY(QFile::exists(held));
    }
    QFile::remove(later);
}

// The rows of a table of CheckSaveWritesOnlyTheFileHeld in a network window:
// the network after another network's load, and the network and each of the
// window's other kinds of file after Exit and after Close All.
inline void SaveRows(std::initializer_list<const char*> kinds) {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("between");
    QTest::newRow("network, another network") << "network" << "another network";
    std::vector<const char*> all{"network"};
    all.insert(all.end(), kinds);
    for (const char* kind : all)
        for (const char* between : {"Exit", "Close All"}) QTest::addRow("%s, %s", kind, between) << kind << between;
}

// What a row of SaveRows does between its two saves: Exit (the window then
// shown again by show, as the launcher shows it), Close All, or nothing; after
// Exit and Close All the window keeps no file name (names() gives them all).
template <typename Window>
std::function<void()> Between(Window& w, const QString& between, const std::function<void()>& show,
                              const std::function<QString()>& names) {
    return [&w, between, show, names] {
        if (between == "Exit") {
            w.MnuExit->trigger();
            show();
        } else if (between == "Close All") {
            w.MnuCloseAll->trigger();
        } else {
            return;
        }
        QCOMPARE(names(), QString());
    };
}

// The network rows of SaveRows: a network of this kind ("MLP") and shape
// loaded and saved as kept; after between, another network loaded, whose
// file Save writes, or (after Exit and Close All) one made by create, for
// which Save asks a name.
template <typename Window>
void CheckNetworkSaveWritesOnlyTheFileHeld(Window& w, FakeUi& ui, const QTemporaryDir& dir, const std::string& kind,
                                           const std::string& shape, const QString& between,
                                           const std::function<void()>& close, const std::function<void()>& create) {
    const QString first = WriteNetworkFile(dir, "first.wgt", kind, shape);
    const QString other = WriteNetworkFile(dir, "other.wgt", kind, shape);
    const auto load = [&w, &ui, kind](const QString& file) {
        return [&w, &ui, kind, file] {
            ui.openAnswers.push_back(file);
            w.MnuLoadNetwork->trigger();
            QCOMPARE(w.StatusText(), QString::fromStdString(kind) + " Network Loaded");
        };
    };
    const bool loaded = between == "another network";
    CheckSaveWritesOnlyTheFileHeld(ui, dir, ".wgt", {load(first), [&w] { w.MnuSaveAs->trigger(); }}, close,
                                   {loaded ? load(other) : create, [&w] { w.MnuSave->trigger(); }},
                                   loaded ? other : QString());
}

} // namespace quillon::test
