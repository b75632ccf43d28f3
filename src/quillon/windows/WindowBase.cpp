/*
 * Holds the steps the network windows have in common: ending a window, checking edits, choosing,
 * loading and viewing files, and deciding again which controls are offered. The event filter turns
 * Esc and the closing of the main window into stopTraining_, which a training loop reads between
 * epochs. File names come through DialogMemory, so a refused name is turned away before the engine
 * is asked to load it.
 */
#include "quillon/windows/WindowBase.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>

#include "quillon/adapters/Text.h"
#include "quillon/windows/EpochLoop.h"
#include "quillon/windows/WindowKit.h"

namespace quillon {

WindowBase::WindowBase(Context& context, QWidget* parent) : QMainWindow(parent), context_(context) {
    statusBar()->setSizeGripEnabled(false);
    // Watching the main window lets its closing reach a training that runs in this one.
    if (context_.forms && context_.forms->main) context_.forms->main->installEventFilter(this);
}

bool WindowBase::eventFilter(QObject* watched, QEvent* event) {
    if (escapeButton_ && watched == escapeButton_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Returning true consumes the key, so the button does not handle Esc as well.
        stopTraining_ = true;
        return true;
    }
    // The close is noted and then passed on, so the main window still receives it.
    if (context_.forms && watched == context_.forms->main && event->type() == QEvent::Close) stopTraining_ = true;
    return QMainWindow::eventFilter(watched, event);
}

void WindowBase::closeEvent(QCloseEvent* event) {
    RunEvent([this] { EndWindow(); });
    event->accept();
}

void WindowBase::Exit() {
    EndWindow();
    // Hidden rather than closed: closing would end the window a second time.
    hide();
}

// Takes back its own text and no other: a status set meanwhile by another step stays when the edit
// becomes valid.
void WindowBase::Complain(bool wrong, const QString& status) {
    if (wrong)
        Status(status);
    else if (StatusText() == status)
        Status(QString());
}

void WindowBase::CheckIntegerEdit(QLineEdit* edit, const QString& status) {
    const bool wrong = !IsIntegerText(edit->text());
    // Emptied, the edit is checked again, and stays wrong.
    if (wrong) edit->clear();
    Complain(wrong, status);
}

void WindowBase::CheckRealEdit(QLineEdit* edit, const QString& status) {
    const QString text = edit->text();
    const bool valid = IsRealText(text);
    // A number still being typed ("-", "1e") is not wrong yet.
    if (!valid && !text.trimmed().isEmpty() && IsRealPrefix(text)) return;
    Complain(!valid, status);
}

void WindowBase::CheckMomentumEdit(QLineEdit* edit) {
    const QString text = edit->text();
    double value = 0.0;
    // For "0" and "0." nothing is parsed and value stays 0.0, which is in range. "1.5" is read,
    // found above 1 and replaced by 0.8.
    const bool real = StillTypingZero(text) || ReadReal(text, value);
    if (real && (value < 0.0 || value > 1.0)) {
        Message(QStringLiteral("Error! - Momentum must be between 0 and 1"));
        // Checked again as it changes.
        edit->setText(QStringLiteral("0.8"));
        return;
    }
    Complain(!real, QStringLiteral("Momentum should be a Floating Point"));
}

void WindowBase::StopTrainingOnEscape(QPushButton* button) {
    // One button at a time: eventFilter compares against this pointer, so a later call moves the
    // Esc handling to the new button.
    escapeButton_ = button;
    button->installEventFilter(this);
}

void WindowBase::ShowEngineError() { Message(FromStd(context_.engine.FetchErrorText())); }

std::optional<QString> WindowBase::ChooseFileToOpen(DialogMemory& dialog, const QString& filter,
                                                    const QString& notDone) {
    auto file = dialog.Open(context_.ui, this, filter);
    // An empty result can mean cancelled or refused; a cancelled dialog leaves the status line
    // alone.
    if (dialog.Refused()) Status(notDone);
    return file;
}

std::optional<QString> WindowBase::ChooseFileToSave(DialogMemory& dialog, const QString& filter,
                                                    const QString& notDone) {
    auto file = dialog.Save(context_.ui, this, filter);
    if (dialog.Refused()) Status(notDone);
    return file;
}

std::optional<QString> WindowBase::LoadDataFile(DialogMemory& dialog, const QString& filter, const char* alias,
                                                const QString& notDone, bool& refused) {
    refused = false;
    const auto file = ChooseFileToOpen(dialog, filter, notDone);
    if (!file) return std::nullopt;
    // The old set goes only after a file was chosen, so cancelling keeps it. From here on a failed
    // load leaves the alias without its former data, which is what refused tells the caller.
    DestroyIfExists(alias);
    if (context_.engine.LoadDataSet(alias, ToStd(*file)) < 0) {
        ShowEngineError();
        refused = true;
        return std::nullopt;
    }
    return file;
}

void WindowBase::View(const QString& file, const QString& status) {
    if (context_.ui.ViewFile(file)) {
        Status(status);
        return;
    }
    QString failed = status;
    // "Data Viewed" becomes "Data NOT Viewed", followed by the file name. A status without the
    // word "Viewed" just gets the ending.
    failed.replace(QStringLiteral("Viewed"), QStringLiteral("NOT Viewed"));
    Status(failed + QStringLiteral(": no program could open ") + file);
}

void WindowBase::OfferControls() {
    // Never inside itself (a message box shown meanwhile handles events).
    if (offering_) return;
    // A flag left set would turn away every later call, so it has to be reset however
    // TakeBackControls ends.
    offering_ = true;
    FlagReset done(offering_);
    TakeBackControls();
}

// Several calls may name the same control: a need that is met leaves it as it is, so it cannot
// undo what an earlier call disabled.
void WindowBase::TakeBack(std::initializer_list<QWidget*> controls, bool needsMet) {
    if (needsMet) return;
    for (QWidget* control : controls) control->setEnabled(false);
}

void WindowBase::TakeBack(std::initializer_list<QAction*> items, bool needsMet) {
    if (needsMet) return;
    for (QAction* item : items) item->setEnabled(false);
}

bool WindowBase::Viewable(bool condition, const QString& file) {
    // The disk is asked on each call, so a file deleted since, or a folder, is not offered.
    return condition && !file.isEmpty() && QFileInfo(file).isFile();
}

void WindowBase::ForgetNetworkFile(QString& file, const QString& caption) {
    // With no file current the title is left untouched.
    if (file.isEmpty()) return;
    file.clear();
    setWindowTitle(caption);
}

} // namespace quillon
