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

struct RecallPageSpec {
    // Object names of the two file edits, their captions, and the tip of the
    // open-recall button: each window has its own.
    const char* recallEdit;
    const char* outputEdit;
    QString recallCaption;
    QString outputCaption;
    QString openRecallTip;
};

class RecallPage : public QWidget {
public:
    explicit RecallPage(const RecallPageSpec& spec, QWidget* parent = nullptr);

    // The four file buttons and Recall disabled (the edits stay read-only).
    void Lock();
    void Clear();
    // The recall data set is gone: its name goes, and nothing recalls or views it.
    void ForgetRecallFile();
    // Both files named, and the recall data set holds rows with the network's inputs.
    bool Ready(NB3Lib& engine, const std::string& data, int inputs) const;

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
