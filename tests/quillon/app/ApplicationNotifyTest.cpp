// The application object shows what escapes an event handler and goes on.
#include <QPushButton>
#include <QtTest>
#include <stdexcept>

#include "quillon/app/QuillonApplication.h"
#include "support/FakeUi.h"

using namespace quillon;

// Throws for the User event alone and hands other events to QObject, so the object otherwise
// behaves normally while the test runs.
class Thrower : public QObject {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("escaped");
        return QObject::event(e);
    }
};

class ApplicationNotifyTest : public QObject {
    Q_OBJECT

private slots:
    void escapedErrorsAreShown() {
        test::FakeUi ui;
        // The cast holds because main below makes a QuillonApplication.
        auto* app = static_cast<QuillonApplication*>(QCoreApplication::instance());
        app->SetUi(&ui);
        Thrower thrower;
        QEvent event(QEvent::User);
        // An event whose handler threw counts as not handled, hence false.
        QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
        // A posted event must come from the heap, since the queue deletes it; the sent one may
        // live on the stack.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(ui.messages, (QStringList{"escaped", "escaped"}));
        // Without a desktop the message goes to the error stream; nothing ends.
        app->SetUi(nullptr);
        QCoreApplication::sendEvent(&thrower, &event);
        QCOMPARE(ui.messages.size(), 2);
    }
};

// QTEST_MAIN would make a plain Qt application, without the notify under test.
int main(int argc, char** argv) {
    QuillonApplication app(argc, argv);
    ApplicationNotifyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationNotifyTest.moc"
