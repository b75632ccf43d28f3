// Every about box shows its credit lines whole.
#include <QListWidget>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "quillon/app/AboutBoxes.h"

using namespace quillon;

// Checks the laid-out width of the credit lists on real, shown boxes, since clipping depends on
// the font and the final size of the list.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void creditLinesAreNotClipped() {
        std::unique_ptr<AboutBox> boxes[] = {std::make_unique<TBPabout>(), std::make_unique<TNerixAbout>(),
                                             std::make_unique<TSomabout>(), std::make_unique<TForm1>()};
        for (const auto& box : boxes) {
            box->show();
            // The viewport has its final width only once the window is laid out and shown, so
            // measuring earlier would compare against a provisional size.
            QVERIFY(QTest::qWaitForWindowExposed(box.get()));
            QListWidget* credits = box->Credits();
            QVERIFY(credits->count() > 0);
            const int viewport = credits->viewport()->width();
            for (int i = 0; i < credits->count(); ++i) {
                // The size hint is the width the line wants, the viewport the width it gets: a
                // line of 210 pixels in a viewport of 200 fails.
                const int needed = credits->sizeHintForIndex(credits->model()->index(i, 0)).width();
                QVERIFY2(needed <= viewport, qPrintable(QStringLiteral("%1: \"%2\" needs %3 pixels, has %4")
                                                            .arg(box->windowTitle(), credits->item(i)->text())
                                                            .arg(needed)
                                                            .arg(viewport)));
            }
            box->close();
        }
    }
};

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
