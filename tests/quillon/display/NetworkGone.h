#pragma once
// What the network windows share on the real desktop once their saved network
// is gone: closed by Close All, or destroyed by a load that was then refused.
// No file is current then, so Save of a new network asks for a name and
// leaves the earlier network's file as it was.
#include <QTemporaryDir>
#include <functional>

#include "display/DisplayKit.h"
#include "windows/WindowTestKit.h"

namespace quillon::test {

// The ways the network goes, as rows of a _data function: column "closeAll".
inline void NetworkGoneRows() {
    QTest::addColumn<bool>("closeAll");
    QTest::newRow("Close All") << true;
    QTest::newRow("refused load") << false;
}

// The window's own words: its network's alias, its caption once a refused
// load left no network, and what a caption names a file after.
struct NetworkWindowWords {
    const char* alias;
    QString bareCaption;
    QString captionPrefix;
};

// create(true) makes the network that is saved and then goes, create(false)
// the next one, of another shape; refusedFile is no network file. The
// parameter's name is the one DRIVE expects.
inline void SaveAfterTheNetworkWentAsksForAName(ModalDriver& driver_, QWidget* window, const QTemporaryDir& dir,
                                                bool closeAll, const QString& refusedFile,
                                                const NetworkWindowWords& words,
                                                const std::function<void(bool first)>& create) {
    const QString tag = closeAll ? QStringLiteral("closed") : QStringLiteral("refused");
    create(true);
    if (QTest::currentTestFailed()) return;
    const QString first = dir.filePath(tag);
    DRIVE(Choose(Child<QAction>(window, "MnuSaveAs")), File(first));
    const QString earlier = FileText(first + ".wgt");
    if (closeAll) {
        DRIVE(Choose(Child<QAction>(window, "MnuCloseAll")));
    } else {
        DRIVE(Choose(Child<QAction>(window, "MnuLoadNetwork")), File(refusedFile), AnyMessage());
        QVERIFY(!Exists(words.alias));
        QCOMPARE(window->windowTitle(), words.bareCaption);
    }

    create(false);
    if (QTest::currentTestFailed()) return;
    const QString second = dir.filePath(tag + "-named");
    DRIVE(Choose(Child<QAction>(window, "MnuSave")), File(second));
    QVERIFY(QFileInfo::exists(second + ".wgt"));
    QCOMPARE(FileText(first + ".wgt"), earlier);
    QCOMPARE(window->windowTitle(), words.captionPrefix + second + ".wgt");
}

} // namespace quillon::test
