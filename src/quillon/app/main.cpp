// Quillon: the windowed front end. It binds the engine library beside the
// program and refuses to start without it.
#include <QApplication>
#include <QMessageBox>
#include <clocale>
#include <cstdio>
#include <exception>

#include "quillon/adapters/QtUi.h"
#include "quillon/app/Launcher.h"
#include "quillon/app/Startup.h"
#include "quillon/client/EngineLibrary.h"

namespace {

// Where no one can see a window (headless runs), the message goes to stderr only.
bool HasScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

int main(int argc, char** argv) {
    try {
        QApplication app(argc, argv);
        // QApplication takes the user's locale for everything; the engine in this
        // process must read and write numbers with a point whatever it is.
        std::setlocale(LC_NUMERIC, "C");

        std::string error;
        auto library = quillon::EngineLibrary::Load(
            quillon::EngineLibrary::DefaultCandidates(QCoreApplication::applicationDirPath().toStdString()), error);
        if (!library) {
            const QString message =
                QStringLiteral("Quillon cannot start: the engine library libNB3.so was not found or is not usable.\n") +
                QString::fromStdString(error);
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            if (HasScreen()) QMessageBox::critical(nullptr, quillon::kAppTitle, message);
            return 1;
        }

        quillon::NB3Lib engine(library->Api());
        quillon::QtUi ui;
        // The program ends when the launcher closes, whatever else is open.
        app.setQuitOnLastWindowClosed(false);
        quillon::Application quillonApp(engine, ui);
        quillonApp.Launcher()->SetOnClosed([] { QCoreApplication::quit(); });
        quillonApp.Launcher()->show();
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Quillon: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Quillon: unexpected error\n");
    }
    return 1;
}
