// A seeded random walk over the data window, opened from the launcher as the
// program does: after every action, each control offered acts on a data set
// the engine holds and the window shows, each action that can run on it is
// offered by its button and its menu item alike (but for a group the user
// closed since the set was loaded), and no status or message box tells a
// success the engine did not have; a failed conversion is told once. The
// launcher's button is one of the actions: on the window open it changes
// nothing. So is the close box: the launcher then opens the window as Exit
// leaves it, naming no file.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "quillon/data/DataWindow.h"
#include "quillon/data/MinMaxEditors.h"
#include "windows/WalkKit.h"

using namespace quillon;
using namespace quillon::test;

// initTestCase() writes the data files once; then init() opens a stage, walk() draws from
// Actions() and judges the outcome with Check(), and cleanup() closes the stage, once for each
// seed. The two closed flags are the test's own record of what the user did, because Check() could
// not otherwise tell a group closed on purpose from one wrongly withheld.
class DataWalkTest : public QObject {
    Q_OBJECT

private:
    // Must stay the first member: the three references below bind to parts of it, and members are
    // initialised in the order of their declaration.
    WalkStage stage_{&Tnimbmain::BtnData};
    RealEngine& engine_ = stage_.engine;
    FakeUi& ui_ = stage_.ui;
    QTemporaryDir& dir_ = stage_.dir;
    // Paths filled in by initTestCase(), so Actions() must not be built before it has run.
    QString train_, recall_, broken_;
    // The entry typed into every editor shown next.
    QString editorEntry_;
    // The user closed shuffling, or normalisation, since the last load.
    bool shuffleClosed_ = false, normClosed_ = false;

    // Asks the application at each call instead of keeping a pointer. The result is dereferenced,
    // so the launcher must have opened the window first.
    TFrmData& W() { return *stage_.app->DataWindow(); }

    // The existence test comes first and short-circuits, so no shape is asked of a set that is
    // absent. The shape is meaningful only when this returns true.
    bool Held(DataStructure& shape) {
        return Exists(TFrmData::kSourceData) &&
               engine_.Client().QueryDataStructure(TFrmData::kSourceData, shape) == SUCCESS;
    }
    // The set is held and the window shows its shape.
    bool Shown() {
        DataStructure shape;
        // The counts are compared as text, so an empty field or one left from a set of another
        // shape does not count as shown.
        return Held(shape) && W().EdtInputs()->text() == QString::number(shape.inputs) &&
               W().EdtOutputs()->text() == QString::number(shape.outputs);
    }

    // Only queues the answer for the file dialog. It has to come before the menu item is chosen,
    // because the dialog takes its answer while it runs.
    void Open(const QString& file) { ui_.openAnswers.push_back(file); }
    void Close(QAction* item, bool& closed) {
        // Read before the item is chosen, since choosing it can change its state. A hidden window
        // or a disabled item gives the user nothing to close, so the flag then stays as it was.
        // This method never clears it; a load does that in Actions().
        if (W().isVisible() && item->isEnabled()) closed = true;
        Choose(&W(), item);
    }
    // Every entry of an editor built reads as a number.
    static bool Readable(MinMaxEditor* editor) {
        // An editor that was never built, or that has no entries, holds nothing unreadable and so
        // passes. Otherwise a single "x" or empty entry is enough to fail.
        if (!editor || !editor->HasEdits()) return true;
        for (const auto* list : {&editor->MinEdits(), &editor->MaxEdits()})
            for (QLineEdit* edit : *list) {
                bool ok = false;
                edit->text().toDouble(&ok);
                if (!ok) return false;
            }
        return true;
    }
    // Bounds that every rule accepts: both kinds wanted, integer defaults in
    // order, and editors whose entries read.
    bool NormalisationReady() {
        // Equal bounds pass, and so do 0 and 10. With 0 and -3 the order fails, and "x" or an
        // empty text fails the conversion.
        const auto bounds = [](QLineEdit* min, QLineEdit* max) {
            bool minOk = false, maxOk = false;
            const int low = min->text().toInt(&minOk);
            const int high = max->text().toInt(&maxOk);
            return minOk && maxOk && low <= high;
        };
        // This is a sufficient condition, used to demand that normalising is offered. The bounds
        // test in Check() is the weaker, necessary one, used to forbid offering it. Between the
        // two, as when only one box is ticked, the walk accepts either state, so tightening one
        // does not tighten the other.
        return Shown() && !normClosed_ && W().ChkInputsNorm()->isChecked() && W().ChkOutputsNorm()->isChecked() &&
               bounds(W().EdtDefaultInputMins(), W().EdtDefaultInputMax()) &&
               bounds(W().EdtDefaultOutputMins(), W().EdtDefaultOutputMax()) && Readable(W().InputEditor()) &&
               Readable(W().OutputEditor());
    }
    void Type(QLineEdit* edit, const QString& text) { Enter(&W(), edit, text); }
    void Toggle(QCheckBox* box) { Press(&W(), box); }

    std::vector<WalkAction> Actions() {
        // The helper steps receive this pointer when the list is built, while the lambdas call W()
        // each time they run.
        TFrmData* w = &W();
        const QString dir = dir_.path();
        std::vector<WalkAction> actions = {
            Opening("open training file", ui_, w, train_, w->MnuOpen()),
            Opening("open recall file", ui_, w, recall_, w->MnuOpen()),
            Opening("open a file of no data set", ui_, w, broken_, w->MnuOpen()),
            Opening("open a missing file", ui_, w, dir + "/none.trn", w->MnuOpen()),
            Using("cancel open", w, w->MnuOpen()),
            Saving("save as", ui_, w, dir + "/saved.trn", w->MnuSaveAs()),
            Saving("save as into no folder", ui_, w, dir + "/no folder/x.trn", w->MnuSaveAs()),
            Using("save", w, w->MnuSave()),
            Using("shuffle", w, w->BtnShuffle()),
            Using("shuffle by menu", w, w->MnuShuffling()),
            {"close shuffle", [this] { Close(W().MnuShuffleClose(), shuffleClosed_); }},
            {"close normalisation", [this] { Close(W().MnuNormClose(), normClosed_); }},
            {"input bounds 0 10",
             [this] {
                 // Both bounds are typed in one step, so the pair is in order whatever an earlier
                 // step left there, such as a maximum of -3.
                 Type(W().EdtDefaultInputMins(), "0");
                 Type(W().EdtDefaultInputMax(), "10");
             }},
            {"output bounds 0 100",
             [this] {
                 Type(W().EdtDefaultOutputMins(), "0");
                 Type(W().EdtDefaultOutputMax(), "100");
             }},
            {"input maximum below its minimum", [this] { Type(W().EdtDefaultInputMax(), "-3"); }},
            {"input minimum x", [this] { Type(W().EdtDefaultInputMins(), "x"); }},
            {"output maximum emptied", [this] { Type(W().EdtDefaultOutputMax(), ""); }},
            {"de-normalisation bounds",
             [this] {
                 Type(W().EdtDefaultDenormInputMins(), "0");
                 Type(W().EdtDefaultDenormInputMax(), "10");
                 Type(W().EdtDefaultDenormOutputMins(), "0");
                 Type(W().EdtDefaultDenormOutputMax(), "100");
             }},
            {"de-normalisation input minimum x", [this] { Type(W().EdtDefaultDenormInputMins(), "x"); }},
            {"inputs box", [this] { Toggle(W().ChkInputsNorm()); }},
            {"outputs box", [this] { Toggle(W().ChkOutputsNorm()); }},
            {"de-normalisation inputs box", [this] { Toggle(W().ChkInputsDeNorm()); }},
            {"de-normalisation outputs box", [this] { Toggle(W().ChkOutputsDeNorm()); }},
            {"edit inputs", [this] { editorEntry_ = "7"; Press(&W(), W().BtnInputEdit()); }},
            {"edit inputs, x", [this] { editorEntry_ = "x"; Press(&W(), W().BtnInputEdit()); }},
            {"edit outputs", [this] { editorEntry_ = "50"; Press(&W(), W().BtnOutputEdit()); }},
            {"edit de-normalisation inputs", [this] { editorEntry_ = "3"; Press(&W(), W().BtnDeNormInputEdit()); }},
            {"edit de-normalisation outputs", [this] { editorEntry_ = "x"; Press(&W(), W().BtnDeNormOutputEdit()); }},
            Using("normalise", w, w->BtnNormalisation()),
            Using("normalise by menu", w, w->MnuNormalisation()),
            Using("de-normalise", w, w->BtnDeNormalisation()),
            Using("de-normalise by menu", w, w->MnuDeNormalisation()),
            Using("view file", w, w->ViewOutput1()),
            {"open, bounds, normalise",
             [this] {
                 // Single random steps seldom line up a load, four bounds and the button, so this
                 // step runs the whole path at once. The file must be queued before the menu item
                 // is chosen.
                 Open(train_);
                 Choose(&W(), W().MnuOpen());
                 Type(W().EdtDefaultInputMins(), "0");
                 Type(W().EdtDefaultInputMax(), "10");
                 Type(W().EdtDefaultOutputMins(), "0");
                 Type(W().EdtDefaultOutputMax(), "100");
                 Press(&W(), W().BtnNormalisation());
             }},
            {"open, bounds, de-normalise",
             [this] {
                 // The same path for the other direction, with the recall file and the separate
                 // set of de-normalisation bounds.
                 Open(recall_);
                 Choose(&W(), W().MnuOpen());
                 Type(W().EdtDefaultDenormInputMins(), "0");
                 Type(W().EdtDefaultDenormInputMax(), "10");
                 Type(W().EdtDefaultDenormOutputMins(), "0");
                 Type(W().EdtDefaultDenormOutputMax(), "100");
                 Press(&W(), W().BtnDeNormalisation());
             }},
            {"x in an input bound, both boxes, normalise",
             [this] {
                 // Earlier steps may have left the boxes either way, so only an unticked one is
                 // toggled. A blind toggle would switch off a box that was already on.
                 for (QCheckBox* box : {W().ChkInputsNorm(), W().ChkOutputsNorm()})
                     if (!box->isChecked()) Toggle(box);
                 // All four default bounds are made valid, which leaves the "x" typed into the
                 // editor as the one bad entry of this step.
                 Type(W().EdtDefaultInputMins(), "0");
                 Type(W().EdtDefaultInputMax(), "10");
                 Type(W().EdtDefaultOutputMins(), "0");
                 Type(W().EdtDefaultOutputMax(), "100");
                 // Has to be set before the button is pressed: the callback from init() reads it
                 // while the editor is on screen.
                 editorEntry_ = "x";
                 Press(&W(), W().BtnInputEdit());
                 Press(&W(), W().BtnNormalisation());
             }},
            Using("close all", w, w->MnuClose()),
            Using("exit", w, w->MnuExit()),
            CloseBoxStep(stage_.Launcher(), w, w->MnuExit()),
        };
        // The launcher steps join the list before it is wrapped, so their commands are watched for
        // a load as well.
        AddLauncherSteps(actions, stage_.Launcher(), &W(), 8);
        // The window has no status line: only its message boxes tell.
        MarkSteps(actions, ui_, [] { return QString(); }, stage_.marks);
        // A load reopens the groups the user closed: each step's commands tell.
        for (WalkAction& action : actions) {
            // The old function is moved into the capture before the new one is assigned, so the
            // wrapper calls the original step and not itself.
            action.run = [this, run = std::move(action.run)] {
                // Emptied before the step, so that the loop below sees only commands sent by this
                // step and not an earlier load.
                engine_.Clear();
                run();
                // rfind with position 0 matches only at the start of the command. The flags are
                // cleared once the step has finished, so a step that loads ends with both groups
                // counted as open.
                for (const std::string& command : engine_.commands)
                    if (command.rfind("load Data alias SourceData ", 0) == 0) shuffleClosed_ = normClosed_ = false;
            };
        }
        return actions;
    }

    // Returns an empty text when all rules hold, otherwise the first complaint. Controls offered
    // without their need are looked for first, then controls withheld despite it, then false
    // messages, captions and repeated boxes.
    QString Check() {
        // Gives the need the form without arguments that NeedOf takes; the shape itself is of no
        // interest here.
        const auto held = [this] {
            DataStructure shape;
            return Held(shape);
        };
        const auto shown = [this] { return Shown(); };
        // An operation has bounds for each kind it is asked to change.
        const auto bounds = [this](QCheckBox* in, QCheckBox* out, MinMaxEditor* inEditor, MinMaxEditor* outEditor,
                                   QLineEdit* inMin, QLineEdit* outMin, QLineEdit* inMax, QLineEdit* outMax) {
            // An editor with entries is enough, whatever they say. Without one, both default texts
            // must be filled, but they need not be numbers: "x" counts as a bound here, since the
            // button may be offered and the operation then fail.
            const auto ready = [](MinMaxEditor* editor, QLineEdit* min, QLineEdit* max) {
                return (editor && editor->HasEdits()) || (!min->text().isEmpty() && !max->text().isEmpty());
            };
            // Only ticked kinds need bounds. With inputs ticked and 0 and 10 typed, empty output
            // bounds do not matter; with neither box ticked there is nothing to do, so the result
            // is false.
            return Shown() && (in->isChecked() || out->isChecked()) &&
                   (!in->isChecked() || ready(inEditor, inMin, inMax)) &&
                   (!out->isChecked() || ready(outEditor, outMin, outMax));
        };
        // Marks controls that must not be offered in any state. The walk still tries two of them,
        // "view file" and "de-normalise by menu".
        const auto never = [] { return false; };
        // The second list pairs each menu item with the button that must agree with it. Closing
        // the shuffle group is tied to the shuffle button too.
        const QString unmet = Unmet(
            {
                NeedOf(W().ViewOutput1(), never),
                NeedOf(W().MnuDeNormalisation(), never),
                NeedOf(W().MnuDeNormClose(), never),
                NeedOf(W().MnuSaveAs(), held),
                NeedOf(W().MnuSave(), [this, held] { return held() && !W().SavedFileName().isEmpty(); }),
                NeedOf(W().BtnShuffle(), shown),
                NeedOf(W().MnuShuffling(), shown),
                NeedOf(W().MnuShuffleClose(), shown),
                NeedOf(W().MnuNormClose(), shown),
                NeedOf(W().ChkInputsNorm(), shown),
                NeedOf(W().ChkOutputsNorm(), shown),
                NeedOf(W().ChkInputsDeNorm(), shown),
                NeedOf(W().ChkOutputsDeNorm(), shown),
                NeedOf(W().BtnInputEdit(), shown),
                NeedOf(W().BtnOutputEdit(), shown),
                NeedOf(W().BtnDeNormInputEdit(), shown),
                NeedOf(W().BtnDeNormOutputEdit(), shown),
                NeedOf(W().BtnNormalisation(),
                       [this, bounds] {
                           // The order is both minimums, then both maximums, inputs before
                           // outputs. All four have the same type, so a swapped pair would compile
                           // and test the wrong fields.
                           return bounds(W().ChkInputsNorm(), W().ChkOutputsNorm(), W().InputEditor(),
                                         W().OutputEditor(), W().EdtDefaultInputMins(), W().EdtDefaultOutputMins(),
                                         W().EdtDefaultInputMax(), W().EdtDefaultOutputMax());
                       }),
                NeedOf(W().BtnDeNormalisation(),
                       [this, bounds] {
                           // De-normalising has its own boxes, editors and bounds, so nothing set
                           // for normalising can satisfy this need.
                           return bounds(W().ChkInputsDeNorm(), W().ChkOutputsDeNorm(), W().DeNormInputEditor(),
                                         W().DeNormOutputEditor(), W().EdtDefaultDenormInputMins(),
                                         W().EdtDefaultDenormOutputMins(), W().EdtDefaultDenormInputMax(),
                                         W().EdtDefaultDenormOutputMax());
                       }),
            },
            {{W().MnuNormalisation(), W().BtnNormalisation()},
             {W().MnuShuffling(), W().BtnShuffle()},
             {W().MnuShuffleClose(), W().BtnShuffle()}});
        if (!unmet.isEmpty()) return unmet;
        const auto always = [] { return true; };
        // A closed group is excused only in this second check. The first one asks just for a shown
        // set, so a control still enabled after closing is no complaint there.
        const auto shuffling = [this] { return Shown() && !shuffleClosed_; };
        const auto normalisation = [this] { return Shown() && !normClosed_; };
        const auto normalise = [this] { return NormalisationReady(); };
        // A hidden window offers nothing, so it is not asked to. The de-normalise button and the
        // four edit buttons are missing from this list: the walk checks when they must not be
        // offered, not when they must.
        const QString withheld = !W().isVisible() ? QString()
                                                  : Withheld({
                                                        NeedOf(W().MnuOpen(), always),
                                                        NeedOf(W().MnuClose(), always),
                                                        NeedOf(W().MnuExit(), always),
                                                        NeedOf(W().MnuSaveAs(), held),
                                                        NeedOf(W().MnuSave(),
                                                               [this, held] {
                                                                   return held() && !W().SavedFileName().isEmpty();
                                                               }),
                                                        NeedOf(W().BtnShuffle(), shuffling),
                                                        NeedOf(W().MnuShuffling(), shuffling),
                                                        NeedOf(W().MnuShuffleClose(), shuffling),
                                                        NeedOf(W().ChkInputsNorm(), normalisation),
                                                        NeedOf(W().ChkOutputsNorm(), normalisation),
                                                        NeedOf(W().MnuNormClose(), normalisation),
                                                        NeedOf(W().ChkInputsDeNorm(), shown),
                                                        NeedOf(W().ChkOutputsDeNorm(), shown),
                                                        NeedOf(W().BtnNormalisation(), normalise),
                                                        NeedOf(W().MnuNormalisation(), normalise),
                                                    });
        if (!withheld.isEmpty()) return withheld;

        // Takes only the messages since the mark. Older ones would be judged against the present
        // state, and a success told before "close all" would then look false.
        const QStringList messages = ui_.messages.mid(stage_.marks.messages);
        Claims claims = {{"shuffle successful", held}};
        // Builds six texts, from "Normalisation Successful" to "DeNormalisation Outputs
        // Successful". Each is accepted only while the engine holds the set.
        for (const char* prefix : {"Normalisation", "DeNormalisation"})
            for (const char* what : {"", " Inputs", " Outputs"})
                claims[QString(prefix) + what + " Successful"] = held;
        // The empty text stands for the status line, which this window does not have.
        const QString wrong = FalseClaim(claims, QString(), messages);
        if (!wrong.isEmpty()) return wrong;
        // A file named in the caption was saved there, or opened as the set held.
        if (W().windowTitle().startsWith("DATA ") && !FileThere(W().windowTitle().mid(5)))
            return "the caption names a file that was not saved";
        // The comparison is case-sensitive, so this caption does not also match the "DATA " test
        // above, whose five characters mid(5) cuts off before the file name.
        if (W().windowTitle().startsWith("Data Analysis Tools ") && !held())
            return "the caption names a file though no set is held";
        // One box for one failure.
        for (int i = 1; i < messages.size(); ++i)
            if (messages[i] == messages[i - 1]) return "\"" + messages[i] + "\" shown twice";
        return QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        train_ = WriteDataFile(dir_, "six.trn", 2, "1", {"1 10 100", "2 20 200", "3 30 300", "4 40 400"});
        recall_ = WriteDataFile(dir_, "two.rcl", 2, "0", {"1 2", "3 4"});
        broken_ = dir_.filePath("broken.txt");
        // The file is closed, and its text written out, when this object goes out of scope at the
        // end of the function, before a walk opens it.
        QFile file(broken_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a data set\n");
    }

    void init() {
        // The user types the entry into the first bound of each editor shown, then closes it.
        stage_.Open([this](FakeUi& ui) {
            // Capturing this, not the entry, lets the callback use the text that the current step
            // has just set.
            ui.onModal = [this](QWidget* form) {
                // The cast gives null for other modal forms, which are left alone.
                auto* editor = qobject_cast<MinMaxEditor*>(form);
                if (!editor) return;
                if (!editor->MinEdits().isEmpty()) editor->MinEdits()[0]->setText(editorEntry_);
                // The click ends the modal editor; it goes to the first push button found among
                // its children.
                if (auto* close = editor->findChild<QPushButton*>()) close->click();
            };
        });
    }

    // Qt Test calls init() and cleanup() around each data row, so the second seed does not
    // continue in the window of the first.
    void cleanup() { stage_.Close(); }

    // Each seed becomes one data row and so one run of walk(). A fixed seed makes a failing walk
    // repeatable.
    void walk_data() { WalkSeeds(30301u, 30302u); }

    void walk() {
        QFETCH(unsigned, seed);
        // The list is built here because Actions() needs the window that init() has opened.
        RandomWalk(Actions(), [this] { return Check(); }, seed, 400);
    }
};

// Supplies main(). The include after it is needed because a Q_OBJECT class declared in a .cpp file
// has its generated code compiled in that same file.
QTEST_MAIN(DataWalkTest)
#include "DataWalkTest.moc"
