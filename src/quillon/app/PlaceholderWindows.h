/*
 * Defines simple main windows that show only their caption, under the class names of the real
 * network windows. Each is compiled only if __has_include does not find the real header, which
 * avoids defining a class twice. Their lock and unlock methods do nothing and exist so that calls
 * to them compile.
 */
#pragma once
// Stand-ins for the network windows while their own headers are absent, so the
// launcher always has every window to create and show.
#include <QLabel>
#include <QMainWindow>

#include "quillon/adapters/Context.h"

namespace quillon {

class PlaceholderWindow : public QMainWindow {
public:
    PlaceholderWindow(const QString& caption, QWidget* parent) : QMainWindow(parent) {
        setWindowTitle(caption);
        // The main window takes ownership of its central widget, so the label needs no member.
        setCentralWidget(new QLabel(caption, this));
    }
};

#if !__has_include("quillon/windows/MLPWindow.h")
// The preprocessor decides for each window separately, so one build can mix real and placeholder
// windows.
class Tfwrdfrm : public PlaceholderWindow {
public:
    // The Context is accepted to match the real constructor's form and is not used.
    explicit Tfwrdfrm(Context, QWidget* parent = nullptr) : PlaceholderWindow(QStringLiteral("Feed Forward Network"), parent) {}
    void LockBPTrainControls() {}
    void LockGATrainControls() {}
    void LockRecallControls() {}
};
#endif

#if !__has_include("quillon/windows/NerixWindow.h")
class Tnerixfrm : public PlaceholderWindow {
public:
    explicit Tnerixfrm(Context, QWidget* parent = nullptr) : PlaceholderWindow(QStringLiteral("Nerix"), parent) {}
    void LockBPTrainControls() {}
    void LockGATrainControls() {}
    void LockRecallControls() {}
    void LockRulesControls() {}
    void UnlockCreateControls() {}
};
#endif

#if !__has_include("quillon/windows/KohonenWindow.h")
class Tsomfrm : public PlaceholderWindow {
public:
    explicit Tsomfrm(Context, QWidget* parent = nullptr) : PlaceholderWindow(QStringLiteral("Kohonen"), parent) {}
    void LockTrainControls() {}
    void LockMapControls() {}
    void LockLabelControls() {}
};
#endif

} // namespace quillon
