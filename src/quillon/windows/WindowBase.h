#pragma once
// What the network windows share: the engine client and desktop of the
// context, the status bar, message boxes, and the aliases they own.
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <initializer_list>
#include <optional>
#include <string>

#include "quillon/adapters/Context.h"
#include "quillon/adapters/Guard.h"
#include "quillon/windows/WindowKit.h"

namespace quillon {

class WindowBase : public QMainWindow {
public:
    QString StatusText() const { return statusBar()->currentMessage(); }

    // The one place that decides which controls are offered. On top of what
    // the window's own steps enable, every control whose object the engine
    // does not hold, or that no longer belongs to what the window shows, is
    // taken back, every control the engine's state allows is offered, and
    // each menu item follows its button (but a Train item, withheld while
    // its training runs, as its button stays for Esc). Runs after every
    // event of the window (and so after every engine reply it handles); the
    // launcher runs it after it locked the window's controls.
    void OfferControls();

protected:
    WindowBase(Context& context, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The close box ends the window as Exit does (EndWindow), whether the
    // window manager or the program closes it.
    void closeEvent(QCloseEvent* event) override;

    // What Exit clears as it ends the window: the window's objects gone from
    // the engine, a training of its own told to stop, every page as the
    // window first opens. Exit and the close box both run it, so the launcher
    // opens the window again the same way after either.
    virtual void EndWindow() = 0;
    // Exit: the window ended, then hidden.
    void Exit();

    // The window's own part of OfferControls: take back what cannot work,
    // and offer what the engine holds and the window's steps allow.
    virtual void TakeBackControls() {}
    // Disables the controls when what they need is missing; never enables.
    static void TakeBack(std::initializer_list<QWidget*> controls, bool needsMet);
    static void TakeBack(std::initializer_list<QAction*> items, bool needsMet);
    // Decides the controls both ways: offered exactly when allowed. For the
    // controls whose every condition the window can read at this point, so
    // that no step of its own needs to enable them.
    static void Offer(std::initializer_list<QWidget*> controls, bool allowed) { SetEnabled(controls, allowed); }
    static void Offer(std::initializer_list<QAction*> items, bool allowed) { SetEnabled(items, allowed); }
    // A menu item offered exactly when the button it stands for is.
    static void Follow(QAction* item, const QWidget* button) { item->setEnabled(button->isEnabled()); }
    // A viewer can show something: its condition holds and the file is there.
    static bool Viewable(bool condition, const QString& file);
    // Esc on this button sets stopTraining_.
    void StopTrainingOnEscape(QPushButton* button);

    NB3Lib& Engine() const { return context_.engine; }
    Ui& Desktop() const { return context_.ui; }
    Context& Ctx() const { return context_; }

    void Status(const QString& text) { statusBar()->showMessage(text); }
    void Message(const QString& text) { context_.ui.Message(this, text); }
    // The engine's error text of the command that just failed, in a message box.
    void ShowEngineError();
    // Destroys the alias when it exists (query first, as the engine refuses
    // destroying a missing alias).
    void DestroyIfExists(const char* alias) { context_.engine.DestroyIfExists(alias); }
    // The window's file dialogs: the name chosen; nothing when the dialog was
    // cancelled, or when it gave a name no command can carry (DialogMemory),
    // which leaves notDone on the status line: the action did not happen.
    std::optional<QString> ChooseFileToOpen(DialogMemory& dialog, const QString& filter, const QString& notDone);
    std::optional<QString> ChooseFileToSave(DialogMemory& dialog, const QString& filter, const QString& notDone);
    // Asks for a data file and loads it into the alias, a leftover replaced.
    // The file once loaded; nothing when the dialog was cancelled or its name
    // refused (as ChooseFileToOpen, the set held kept), or when the engine
    // refused the file (its error shown; refused is then set, as the data set
    // the alias held before is gone).
    std::optional<QString> LoadDataFile(DialogMemory& dialog, const QString& filter, const char* alias,
                                        const QString& notDone, bool& refused);
    // The file viewer; the status text follows the viewing, and says so when
    // no program could open the file ("Viewed" becomes "NOT Viewed").
    void View(const QString& file, const QString& status);
    // The window's network is gone: the file it came from or went to is no
    // longer current, so the next Save asks for a name rather than overwrite
    // a file the user did not name. A caption that named it is set back.
    void ForgetNetworkFile(QString& file, const QString& caption);

    // What an edit check says: the status while the edit's text is wrong,
    // taken back once it holds a valid value again.
    void Complain(bool wrong, const QString& status);
    // The edit check of an integer: a text that is not one is emptied, and
    // the status says so until the edit holds an integer again.
    void CheckIntegerEdit(QLineEdit* edit, const QString& status);
    // The edit checks of a real: the text stays as typed, so a real can be
    // finished; the status says what is wrong.
    void CheckRealEdit(QLineEdit* edit, const QString& status);
    // Momentum is a real from 0 to 1; a value outside goes back to 0.8.
    void CheckMomentumEdit(QLineEdit* edit);

    // Slots run inside the event guard, so nothing escapes into the event loop.
    template <typename Button, typename Action>
    void Click(Button* button, Action action);
    template <typename Action>
    void Trigger(QAction* item, Action action);
    template <typename Action>
    void Changed(QLineEdit* edit, Action action);
    // An event of the window's own (such as its close box): guarded, then offered.
    template <typename Action>
    void RunEvent(Action action) {
        RunGuarded(context_.ui, this, ThenOffer(std::move(action)));
    }

    // A training loop reads this between epochs: Esc on the Train button, or
    // the launcher closing (the program ends), stops it after its current
    // epoch instead of leaving it running unseen.
    bool stopTraining_ = false;

private:
    // Runs the action, then OfferControls, however the action ended.
    template <typename Action>
    auto ThenOffer(Action action) {
        return ThenAlways(context_.ui, this, std::move(action), [this] { OfferControls(); });
    }

    Context& context_;
    QPushButton* escapeButton_ = nullptr;
    bool offering_ = false;
};

template <typename Button, typename Action>
void WindowBase::Click(Button* button, Action action) {
    OnClick(button, context_.ui, this, ThenOffer(std::move(action)));
}

template <typename Action>
void WindowBase::Trigger(QAction* item, Action action) {
    OnTriggered(item, context_.ui, this, ThenOffer(std::move(action)));
}

template <typename Action>
void WindowBase::Changed(QLineEdit* edit, Action action) {
    OnChange(edit, context_.ui, this, ThenOffer(std::move(action)));
}

} // namespace quillon
