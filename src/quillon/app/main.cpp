// Quillon: the windowed front end. It binds the engine library beside the
// program and refuses to start without it.
#include <QApplication>
#include <QMessageBox>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "nbcore/filehandler/StandardDescriptors.h"
#include "quillon/adapters/QtUi.h"
#include "quillon/app/Launcher.h"
#include "quillon/app/QuillonApplication.h"
#include "quillon/app/Startup.h"
#include "quillon/client/EngineLibrary.h"

namespace {

// Where no one can see a window (headless runs), the message goes to stderr only.
bool HasScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Qt aborts when it finds no display to connect to; say so plainly instead.
bool DisplayReachable(int argc, char** argv) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    nimbrel::OpenClosedStandardDescriptors();
    if (!DisplayReachable(argc, argv)) {
        std::fprintf(stderr, "Quillon needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set "
                             "(QT_QPA_PLATFORM=offscreen runs it without one).\n");
        return 1;
    }
    try {
        quillon::QuillonApplication app(argc, argv);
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
        app.SetUi(&ui);
        // The program ends when the launcher closes, whatever else is open.
        app.setQuitOnLastWindowClosed(false);
        quillon::Application quillonApp(engine, ui);
        quillonApp.Launcher()->SetOnClosed([] { QCoreApplication::quit(); });
        quillonApp.Launcher()->show();
        const int status = app.exec();
        app.SetUi(nullptr); // the desktop ends before the application object
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Quillon: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Quillon: unexpected error\n");
    }
    return 1;
}
