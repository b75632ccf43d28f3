// The desktop's viewer tells whether a program was found to open the file, so
// a window can say when nothing was shown.
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "quillon/adapters/QtUi.h"

using namespace quillon;

// Stands for the program the desktop opens files with.
class Opener : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

class ViewFileTest : public QObject {
    Q_OBJECT

private slots:
    void saysWhetherAProgramOpenedTheFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("shown.wgt");
        QtUi ui;
        Opener opener;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "Open");
        const bool opened = ui.ViewFile(file);
        QVERIFY(opened);
        QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(file)});

        // An opener that cannot take the file: nothing is shown, and the viewer says so.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "NoSuchSlot");
        const bool shown = ui.ViewFile(file);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(!shown);
    }
};

QTEST_MAIN(ViewFileTest)
#include "ViewFileTest.moc"
