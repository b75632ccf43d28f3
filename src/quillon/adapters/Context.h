#pragma once
// What every window is made with: the engine client, the desktop, and the
// forms made once at start-up that windows show (about boxes, help index).
#include <QPointer>
#include <QWidget>

#include "quillon/adapters/Ui.h"
#include "quillon/client/NB3Lib.h"

namespace quillon {

// Filled by the start-up as it makes the forms; any may be null (in tests).
struct SharedForms {
    QPointer<QWidget> main;       // the launcher
    QPointer<QWidget> bpAbout;    // TBPabout, MLP window's Help > About
    QPointer<QWidget> nerixAbout; // Nerix window's Help > About
    QPointer<QWidget> somAbout;   // TSomabout, Kohonen window's Help > About
    QPointer<QWidget> dataAbout;  // TForm1, data-analysis window's Help > About
    QPointer<QWidget> mlpHelp;    // TFrmMlpHelp, the MLP help index
};

struct Context {
    NB3Lib& engine;
    Ui& ui;
    SharedForms* forms = nullptr;

    // Shows a shared form without waiting; nothing when it was not made.
    void Show(QPointer<QWidget> SharedForms::*form) const {
        if (forms && (forms->*form)) ui.ShowModeless(forms->*form);
    }
    // Help > Contents of every window: the help file becomes "Nb3help.hlp" for good.
    void HelpContents() const {
        ui.SetHelpFile(QStringLiteral("Nb3help.hlp"));
        ui.HelpContents();
    }
};

} // namespace quillon
