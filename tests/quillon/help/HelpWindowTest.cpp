// The help window closes as a dialog does: with its Close button and with Esc.
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "quillon/help/HelpWindow.h"

using namespace quillon;

// Shows one help window twice and closes it by a different road each time, checking after each
// that it is hidden.
class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void closesWithItsButtonAndEscape() {
        HelpWindow window;
        const struct {
            const char* name;
            std::function<void()> close;
        } roads[] = {
            {"Close button", [&] { QTest::mouseClick(window.CloseButton(), Qt::LeftButton); }},
            {"Esc", [&] { QTest::keyClick(&window, Qt::Key_Escape); }},
        };
        // Both roads use the same window, so the second round also needs it to open again after
        // being closed.
        for (const auto& road : roads) {
            window.ShowContents(QStringLiteral("Nb3help.hlp"));
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QCOMPARE(window.CloseButton()->text(), QStringLiteral("Close"));
            road.close();
            // The road's name goes into the failure text, and a failed first road ends the test
            // before Esc is tried.
            QVERIFY2(!window.isVisible(), road.name);
        }
    }
};

QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
