#pragma once
// Shared by the real-display tests: Quillon's own application object on the X
// platform, the launcher and its windows made as the program makes them, and a
// driver that plays the user in the real modal dialogs and message boxes.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <clocale>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "quillon/adapters/QtUi.h"
#include "quillon/app/Launcher.h"
#include "quillon/app/QuillonApplication.h"
#include "quillon/app/Startup.h"
#include "support/RealEngine.h"

namespace quillon::test {

// Plays the user in every modal dialog or message box that opens while an
// action runs: each one that appears takes the next scripted step. A modal
// no step waits for, or of another kind than the step expects, is recorded
// and closed, so a fault shows as a failed check rather than a hung test.
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    ModalDriver() {
        Current() = this;
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
        timer_.start();
    }

    // A file dialog: the full name is typed into its file-name edit and the
    // dialog accepted with its button at once, before the dialog's background
    // listing of folders can complete or select anything.
    static Step File(const QString& path) {
        return [path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return Fail(modal, "a file dialog for " + path);
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit) return Fail(modal, "a file-name edit");
            Later(dialog, [dialog, edit, path] {
                // The dialog replaces the text of an edit without the focus by
                // its selection, and a busy desktop can take the focus away
                // while the name is typed: the name is typed with the focus
                // held, and again when the dialog put its selection instead.
                const auto focused = [dialog, edit] {
                    if (!dialog->isActiveWindow())
                        dialog->activateWindow();
                    else if (!edit->hasFocus())
                        edit->setFocus();
                    return dialog->isActiveWindow() && edit->hasFocus();
                };
                for (int attempt = 0; attempt < 3 && (attempt == 0 || edit->text() != path); ++attempt) {
                    if (!QTest::qWaitFor(focused, 3000)) {
                        Current()->problems_ << "the file dialog did not take the focus";
                        return dialog->reject();
                    }
                    edit->selectAll();
                    QTest::keyClicks(edit, path);
                }
                QAbstractButton* accept = nullptr;
                if (auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
                    for (QAbstractButton* b : box->buttons())
                        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) accept = b;
                if (!accept || !accept->isEnabled() || edit->text() != path) {
                    Current()->problems_ << "the file dialog does not take \"" + edit->text() + '"';
                    return dialog->reject();
                }
                QTest::mouseClick(accept, Qt::LeftButton);
            });
        };
    }

    // A message box showing exactly text, closed with its button.
    static Step Message(const QString& text) { return Answer(text, QMessageBox::Ok); }

    // A message box showing exactly text, answered with button.
    static Step Answer(const QString& text, QMessageBox::StandardButton button) {
        return [text, button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return Fail(modal, "the message \"" + text + '"');
            if (box->text() != text) Current()->problems_ << "message \"" + box->text() + "\" instead of \"" + text + '"';
            QAbstractButton* target = box->button(button);
            if (!target) return Fail(modal, "a message box with the wanted button");
            Later(box, [target] { target->click(); });
        };
    }

    // A message box whatever its text (an engine error text named in no rule);
    // the text is kept in Texts().
    static Step AnyMessage() {
        return [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return Fail(modal, "a message box");
            Later(box, [box] { box->button(QMessageBox::Ok)->click(); });
        };
    }

    // Any other modal form: do acts on it and must close it.
    static Step Form(std::function<void(QWidget*)> act) {
        return [act](QWidget* modal) {
            Later(modal, [act, modal] {
                act(modal);
                if (modal->isVisible()) Fail(modal, "the form closed by its steps");
            });
        };
    }

    // Runs action with these steps answering its modals; true when every step
    // was taken as scripted and no other modal appeared.
    bool Run(const std::function<void()>& action, std::vector<Step> steps) {
        steps_.assign(steps.begin(), steps.end());
        problems_.clear();
        texts_.clear();
        handled_ = nullptr;
        Current() = this;
        action();
        // Modals opened later (from queued events) are still answered.
        (void)QTest::qWaitFor([this] { return steps_.empty(); }, 5000);
        if (!steps_.empty()) problems_ << QString::number(steps_.size()) + " scripted step(s) not reached";
        return problems_.isEmpty();
    }

    QString Report() const { return problems_.join(QStringLiteral("; ")); }
    // The texts of the message boxes of the last Run, in order.
    const QStringList& Texts() const { return texts_; }

private:
    static ModalDriver*& Current() {
        static ModalDriver* driver = nullptr;
        return driver;
    }

    // Acts after the driver's timer event has returned, so a modal opened by the
    // act is answered by the next poll.
    template <typename F>
    static void Later(QObject* context, F act) {
        QMetaObject::invokeMethod(context, act, Qt::QueuedConnection);
    }

    static void Fail(QWidget* modal, const QString& wanted) {
        Current()->problems_ << "wanted " + wanted + ", got " + Describe(modal);
        Dismiss(modal);
    }

    static QString Describe(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) return "message \"" + box->text() + '"';
        return QString::fromLatin1(modal->metaObject()->className()) + " \"" + modal->windowTitle() + '"';
    }

    static void Dismiss(QWidget* modal) {
        Later(modal, [modal] {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
    }

    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != handled_) handled_ = nullptr;
        if (!modal || modal == handled_ || !modal->isVisible()) return;
        handled_ = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) texts_ << box->text();
        if (steps_.empty()) {
            problems_ << "unexpected " + Describe(modal);
            Dismiss(modal);
            return;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step(modal);
    }

    QTimer timer_;
    std::deque<Step> steps_;
    QStringList problems_, texts_;
    QPointer<QWidget> handled_;
};

// Runs action in driver_ with the steps given; fails the test with the report.
#define DRIVE(action, ...)                                                                          \
    do {                                                                                            \
        const bool driven_ = driver_.Run([&] { action; }, {__VA_ARGS__});                         \
        QVERIFY2(driven_, qPrintable(driver_.Report()));                                            \
        if (QTest::currentTestFailed()) return;                                                     \
    } while (0)

using Step = ModalDriver::Step;
inline Step File(const QString& path) { return ModalDriver::File(path); }
inline Step Message(const QString& text) { return ModalDriver::Message(text); }
inline Step AnyMessage() { return ModalDriver::AnyMessage(); }
inline Step Form(std::function<void(QWidget*)> act) { return ModalDriver::Form(std::move(act)); }

// The program's forms on the real desktop, made once per test program as the
// program makes them, the launcher shown.
class Desktop {
public:
    Desktop() : app_(RealEngine::Instance().Client(), ui_) {
        if (auto* application = dynamic_cast<QuillonApplication*>(QCoreApplication::instance()))
            application->SetUi(&ui_);
        app_.Launcher()->show();
    }
    ~Desktop() {
        if (auto* application = dynamic_cast<QuillonApplication*>(QCoreApplication::instance()))
            application->SetUi(nullptr);
    }
    Application& App() { return app_; }
    Tnimbmain* Launcher() { return app_.Launcher(); }

private:
    QtUi ui_;
    Application app_;
};

// A named child of a window; null when there is none.
template <typename T>
T* Child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

inline QString StatusOf(QWidget* window) {
    auto* bar = window->findChild<QStatusBar*>();
    return bar ? bar->currentMessage() : QString();
}

// Clicks a launcher button as the user does and waits for the window it opens.
inline bool OpenFromLauncher(QToolButton* button, QWidget* window) {
    QTest::mouseClick(button, Qt::LeftButton);
    return QTest::qWaitForWindowExposed(window);
}

// Brings the page holding control to the front of its notebook.
inline void Reveal(QWidget* control) {
    for (QWidget* w = control; w && w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
            if (tabs->indexOf(w) >= 0) tabs->setCurrentWidget(w);
}

// Clicks a button as the user does, on its page.
inline void Press(QAbstractButton* button) {
    QVERIFY(button);
    Reveal(button);
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName() + " is disabled"));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Chooses a menu item as the user does; it must be enabled.
inline void Choose(QAction* item) {
    QVERIFY(item);
    QVERIFY2(item->isEnabled(), qPrintable(item->objectName() + " is disabled"));
    item->trigger();
}

// Types text into an edit as the user does, replacing what it holds.
inline void Type(QLineEdit* edit, const QString& text) {
    QVERIFY(edit);
    Reveal(edit);
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// A picture of the window in <build>/display-shots/, for checking layouts by eye.
inline bool Screenshot(QWidget* window, const QString& name) {
    const QString dir = QStringLiteral(NIMBREL_BINARY_DIR "/display-shots");
    QDir().mkpath(dir);
    return window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace quillon::test

// The test program: Quillon's application object on the real X platform, with
// Qt's own dialogs (the desktop's native ones cannot be driven), numbers read
// and written with a point as the program does.
#define QUILLON_DISPLAY_MAIN(TestClass)                                                             \
    int main(int argc, char** argv) {                                                               \
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);                                \
        quillon::QuillonApplication app(argc, argv);                                                \
        std::setlocale(LC_NUMERIC, "C");                                                            \
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {                              \
            std::fprintf(stderr, "these tests need the X platform, not %s\n",                       \
                         qPrintable(QGuiApplication::platformName()));                               \
            return 1;                                                                               \
        }                                                                                           \
        TestClass test;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        return QTest::qExec(&test, argc, argv);                                                     \
    }
