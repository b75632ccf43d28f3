#pragma once
// What the windows ask of the desktop: message boxes, file dialogs, modal and
// modeless forms, the file viewer, help and message processing. Windows reach
// these only through Ui, so tests can put a scripted Ui in place of QtUi.
#include <QString>
#include <optional>

class QWidget;

namespace quillon {

// The application's title, the caption of every message box.
inline const QString kAppTitle = QStringLiteral("Nimbrel/3");

class Ui {
public:
    virtual ~Ui() = default;

    // A message box with an OK button; returns when the user has closed it.
    virtual void Message(QWidget* owner, const QString& text) = 0;
    // A yes/no question; true for yes.
    virtual bool Question(QWidget* owner, const QString& text) = 0;

    // File dialogs; filter in the form "Description (*.x)|*.x|All Files(*.*)|*.*".
    // Empty when cancelled. The save dialog adds no extension: callers complete
    // the name with the first kind's extension, WithExtension(name,
    // FirstExtension(filter)) (FileNames.h). Before that file is replaced the
    // user is asked, and a no gives the dialog back.
    virtual std::optional<QString> OpenFile(QWidget* owner, const QString& filter) = 0;
    virtual std::optional<QString> SaveFile(QWidget* owner, const QString& filter) = 0;
    // A save dialog for a caller that writes the name exactly as chosen: the
    // question is about that file.
    virtual std::optional<QString> SaveFileAsChosen(QWidget* owner, const QString& filter) {
        return SaveFile(owner, filter);
    }

    // Runs a form modally: returns when it has been closed.
    virtual void ShowModal(QWidget* form) = 0;
    // Shows a form without waiting; one already shown (or minimised) is
    // brought to the front.
    virtual void ShowModeless(QWidget* form) = 0;

    // Shows a file with the desktop's opener for its kind; false when no
    // program could be started to open it.
    virtual bool ViewFile(const QString& path) = 0;

    // The application's help file and its contents page.
    virtual void SetHelpFile(const QString& name) = 0;
    virtual QString HelpFile() const = 0;
    virtual void HelpContents() = 0;

    // Handles pending window events, so a long loop of engine commands (training
    // epoch by epoch) keeps the windows alive and lets Esc stop it.
    virtual void ProcessMessages() = 0;
};

} // namespace quillon
