// Save dialogs ask before a file is replaced: about the file the save writes,
// which is the name chosen completed with the first kind's extension, or the
// name itself for a window that writes it as chosen.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>

#include "quillon/adapters/FileNames.h"
#include "quillon/adapters/QtUi.h"

using namespace quillon;

// Tests the pieces of a save without opening a dialog: the extension taken from a filter, the loop
// of dialog and question, and the question's wording. ChooseSaveName gets both the dialog and the
// question as functions, which is what lets scripted answers stand in for a user.
class SaveQuestionTest : public QObject {
    Q_OBJECT

private slots:
    // Only the first kind of the filter counts, and it must be one pattern with one plain
    // extension. A wildcard extension, two patterns or two dots give an empty result, which means
    // the name is written as chosen. A blank before the pattern is ignored.
    void firstExtension_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("extension");
        QTest::newRow("network") << "Network File(*.wgt)|*.wgt|All Files(*.*)|*.*" << ".wgt";
        QTest::newRow("blank before") << "Output Files (*.out)| *.out|All Files (*.*)|*.*" << ".out";
        QTest::newRow("only kind") << "Label File(*.lbl)|*.lbl" << ".lbl";
        QTest::newRow("all files") << "All Files(*.*)|*.*" << "";
        QTest::newRow("two patterns") << "Data|*.trn;*.rcl|All|*.*" << "";
        QTest::newRow("two dots") << "Archive|*.tar.gz" << "";
        QTest::newRow("no pattern") << "Network File" << "";
    }

    void firstExtension() {
        QFETCH(QString, filter);
        QFETCH(QString, extension);
        QCOMPARE(FirstExtension(filter), extension);
    }

    void asksAboutTheFileWritten() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // These two files really exist in the directory, so a question is due for them and for no
        // other name in the table.
        for (const char* name : {"run1.wgt", "train.trn"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Take "run1" with ".wgt": run1.wgt exists, so it is asked about, and after a yes the
        // result is still "run1". Completing the name is left to the caller. After a no the dialog
        // comes back and takes the next typed answer.
        const struct {
            const char* name;
            QStringList typed;      // the dialog's answers in turn; "" cancels
            QString extension;      // what the caller completes the name with
            QList<bool> answers;    // to the replace questions in turn
            QStringList asked;      // the files asked about
            QString chosen;         // "" for none
        } cases[] = {
            {"new file", {"net"}, ".wgt", {}, {}, "net"},
            {"completed name exists, replaced", {"run1"}, ".wgt", {true}, {"run1.wgt"}, "run1"},
            {"typed with its extension", {"run1.wgt"}, ".wgt", {true}, {"run1.wgt"}, "run1.wgt"},
            {"no gives the dialog back", {"run1", "run2"}, ".wgt", {false}, {"run1.wgt"}, "run2"},
            {"no, then cancelled", {"run1", ""}, ".wgt", {false}, {"run1.wgt"}, ""},
            {"as chosen, exists", {"train.trn"}, "", {true}, {"train.trn"}, "train.trn"},
            {"as chosen, only the completed one exists", {"train"}, "", {}, {}, "train"},
            {"cancelled", {""}, ".wgt", {}, {}, ""},
        };
        for (const auto& c : cases) {
            std::deque<QString> typed(c.typed.begin(), c.typed.end());
            std::deque<bool> answers(c.answers.begin(), c.answers.end());
            QStringList asked;
            // No value means cancelled, both for an empty answer and when the script has run out;
            // the latter also keeps a loop that asks too often from going on for ever.
            const auto dialog = [&]() -> std::optional<QString> {
                if (typed.empty()) return std::nullopt;
                const QString name = typed.front();
                typed.pop_front();
                if (name.isEmpty()) return std::nullopt;
                return dir.filePath(name);
            };
            // The file is noted before the answer is looked up, so an unplanned question shows in
            // asked even though it is answered with no.
            const auto replace = [&](const QString& file) {
                asked << QFileInfo(file).fileName();
                if (answers.empty()) return false;
                const bool yes = answers.front();
                answers.pop_front();
                return yes;
            };
            const auto chosen = ChooseSaveName(dialog, replace, c.extension);
            QVERIFY2(asked == c.asked, qPrintable(QString(c.name) + ": asked " + asked.join(',')));
            // A cancelled dialog and an expected "" both become a null string here; other names
            // are compared with their full path.
            QVERIFY2(chosen.value_or(QString()) == (c.chosen.isEmpty() ? QString() : dir.filePath(c.chosen)), c.name);
            // An answer left over means the dialog came up fewer times than the case plans.
            QVERIFY2(typed.empty(), c.name);
        }
    }

    void questionNamesTheFile() {
        const QString question = ReplaceQuestion(QStringLiteral("/data/run1.wgt"));
        QVERIFY2(question.contains(QStringLiteral("run1.wgt")) && question.contains(QStringLiteral("replace")),
                 qPrintable(question));
    }
};

QTEST_MAIN(SaveQuestionTest)
#include "SaveQuestionTest.moc"
