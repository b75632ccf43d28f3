/*
 * Carries out the Ui requests with Qt's dialogs and desktop services. File requests pass their
 * filter through ToQtFilter, and an empty name from Qt becomes an empty optional. Both save
 * requests go through AskSaveName, which hands ChooseSaveName a dialog and a replace question as
 * callbacks, so the retry loop itself knows no windows. The help window is made at the first
 * request and then kept, and it is shown through ShowModeless like other forms.
 */
#include "quillon/adapters/QtUi.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "quillon/adapters/FileNames.h"
#include "quillon/adapters/ModalRunner.h"
#include "quillon/help/HelpWindow.h"

namespace quillon {

QString ToQtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Testing i + 1 drops a last name without patterns and keeps parts[i + 1] in range; an empty
    // filter gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses of each entry.
        filters << (name.contains(QLatin1Char('(')) ? name : name + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QtUi::QtUi() = default;
QtUi::~QtUi() = default;

void QtUi::Message(QWidget* owner, const QString& text) {
    QMessageBox::information(owner, kAppTitle, text);
}

bool QtUi::Question(QWidget* owner, const QString& text) {
    return QMessageBox::question(owner, kAppTitle, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtUi::OpenFile(QWidget* owner, const QString& filter) {
    const QString name = QFileDialog::getOpenFileName(owner, QString(), QString(), ToQtFilter(filter));
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> ChooseSaveName(const std::function<std::optional<QString>()>& dialog,
                                      const std::function<bool(const QString& file)>& replace,
                                      const QString& extension) {
    // Leaves the loop on a cancel, a name whose file does not exist, or a yes from replace. A no
    // opens the dialog again.
    for (;;) {
        const std::optional<QString> name = dialog();
        if (!name) return std::nullopt;
        // The question is about the file the save writes, which is not always
        // the name typed ("run1" saves "run1.wgt").
        const QString file = extension.isEmpty() ? *name : WithExtension(*name, extension);
        // replace is asked only when the file exists. The result is the name as typed, not file,
        // so the caller still has to complete it with the same extension.
        if (!QFileInfo::exists(file) || replace(file)) return name;
    }
}

QString ReplaceQuestion(const QString& file) {
    return QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(file));
}

namespace {

std::optional<QString> AskSaveName(QWidget* owner, const QString& filter, const QString& extension) {
    // filter is captured by reference, which holds because ChooseSaveName calls the lambda only
    // before AskSaveName returns.
    const auto dialog = [owner, &filter]() -> std::optional<QString> {
        // The dialog's own overwrite question would judge the name typed, not
        // the file written: ChooseSaveName asks instead.
        const QString name = QFileDialog::getSaveFileName(owner, QString(), QString(), ToQtFilter(filter), nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
        if (name.isEmpty()) return std::nullopt;
        return name;
    };
    const auto replace = [owner](const QString& file) {
        // No is the default button, so pressing Enter by reflex does not replace a file.
        return QMessageBox::warning(owner, kAppTitle, ReplaceQuestion(file), QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    };
    return ChooseSaveName(dialog, replace, extension);
}

} // namespace

std::optional<QString> QtUi::SaveFile(QWidget* owner, const QString& filter) {
    return AskSaveName(owner, filter, FirstExtension(filter));
}

std::optional<QString> QtUi::SaveFileAsChosen(QWidget* owner, const QString& filter) {
    // With an empty extension ChooseSaveName checks the chosen name unchanged.
    return AskSaveName(owner, filter, QString());
}

void QtUi::ShowModal(QWidget* form) { RunModal(form); }

void QtUi::ShowModeless(QWidget* form) {
    if (!form) return;
    // Brought to the front also from the task bar: a minimised form comes back.
    if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
    form->raise();
    form->activateWindow();
}

// fromLocalFile builds a proper file URL, so characters such as # or % in the path are not read as
// URL syntax.
bool QtUi::ViewFile(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void QtUi::SetHelpFile(const QString& name) { helpFile_ = name; }

QString QtUi::HelpFile() const { return helpFile_; }

void QtUi::HelpContents() {
    if (!helpWindow_) helpWindow_ = std::make_unique<HelpWindow>();
    // The current helpFile_ is passed at each request, so a later SetHelpFile also reaches a
    // window that already exists.
    helpWindow_->ShowContents(helpFile_);
    ShowModeless(helpWindow_.get());
}

// Handlers run inside this call, user input included, so the caller's state may have changed when
// it returns.
void QtUi::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

} // namespace quillon
