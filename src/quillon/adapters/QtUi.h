#pragma once
// The desktop's Ui: Qt message boxes and file dialogs, the desktop opener for
// viewing files, and Quillon's own help window.
#include <QPointer>
#include <functional>
#include <memory>

#include "quillon/adapters/Ui.h"

namespace quillon {

class HelpWindow;

class QtUi : public Ui {
public:
    QtUi();
    ~QtUi() override;

    void Message(QWidget* owner, const QString& text) override;
    bool Question(QWidget* owner, const QString& text) override;
    std::optional<QString> OpenFile(QWidget* owner, const QString& filter) override;
    std::optional<QString> SaveFile(QWidget* owner, const QString& filter) override;
    std::optional<QString> SaveFileAsChosen(QWidget* owner, const QString& filter) override;
    void ShowModal(QWidget* form) override;
    void ShowModeless(QWidget* form) override;
    bool ViewFile(const QString& path) override;
    void SetHelpFile(const QString& name) override;
    QString HelpFile() const override;
    void HelpContents() override;
    void ProcessMessages() override;

private:
    QString helpFile_;
    std::unique_ptr<HelpWindow> helpWindow_;
};

// "Train File (*.trn)|*.trn|All Files(*.*)|*.*" as a Qt name filter list.
QString ToQtFilter(const QString& filter);

// Runs dialog until it gives a name whose file (the name completed with
// extension) does not exist yet or may be replaced (replace asked with that
// file); empty when the dialog was cancelled.
std::optional<QString> ChooseSaveName(const std::function<std::optional<QString>()>& dialog,
                                      const std::function<bool(const QString& file)>& replace,
                                      const QString& extension);
// The question asked before a file is replaced.
QString ReplaceQuestion(const QString& file);

} // namespace quillon
