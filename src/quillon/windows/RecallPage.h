#pragma once
// The recall page the MLP and Nerix windows share: the recall file and the
// output file, each with its open and view buttons, and Recall. The file
// edits only show what the dialogs chose, so the name shown is the file used.
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "quillon/client/NB3Lib.h"

namespace quillon {

// The texts each window gives its recall page: the object names of the two
// file edits, their captions, and the tip of the open-recall button.
struct RecallPageTexts {
    const char* recallEdit;
    const char* outputEdit;
    QString recallCaption;
    QString outputCaption;
    QString openRecallTip;
};

class RecallPage : public QWidget {
public:
    explicit RecallPage(const RecallPageTexts& texts, QWidget* parent = nullptr);

    // The four file buttons and Recall disabled (the edits stay read-only).
    void Lock();
    void Clear();
    // The recall data set is gone: its name goes with it.
    void ForgetRecallFile();
    // The page is open (its open-recall button offered), a recall file named
    // and its data set held: Recall can run, asking first for an output file
    // when none is named. Whether the rows fit the network is the engine's to
    // say, as Recall shows its reason.
    bool Loaded(NB3Lib& engine, const std::string& data) const;

    QLineEdit* EdtRecall;
    QLineEdit* EdtOutput;
    QPushButton* BtnOpenRecall;
    QPushButton* BtnViewRecall;
    QPushButton* BtnOpenOutput;
    QPushButton* BtnViewOutput;
    QPushButton* BtnRecall;
};

enum class RecallOutcome { NotRecalled, NotSaved, Saved };

// Recalls the network on the data into the output alias and saves that in the
// file (".out" added unless the name holds it); the alias is replaced first
// and gone afterwards. The first failing command calls showError.
RecallOutcome RecallIntoFile(NB3Lib& engine, const std::string& network, const std::string& data,
                             const std::string& output, const QString& file, const std::function<void()>& showError);

} // namespace quillon
