#pragma once
// Quillon's start-up: sets the title and help file and creates every form once,
// in a fixed order, the launcher first. The forms live until this object ends.
#include <QStringList>
#include <memory>

#include "quillon/adapters/Context.h"

namespace quillon {

class Tnimbmain;
class Tfwrdfrm;
class TFrmData;
class Tsomfrm;
class Tnerixfrm;
class TInputMinMax;
class TOutputMinMax;
class TDeNormInputMinMax;
class TDeNormOutputMinMax;
class TSomabout;
class TBPabout;
class TNerixAbout;
class TFrmMlpHelp;
class TFrmTrainFile;
class TFrmCreating;
class TFrmTraining;
class TFrmRecalling;
class TFrmLoad;
class TForm1;

class Application {
public:
    Application(NB3Lib& engine, Ui& ui);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The class names of the forms in the order they were created.
    const QStringList& CreationOrder() const { return order_; }

    Tnimbmain* Launcher() const;
    Tfwrdfrm* MLPWindow() const;
    TFrmData* DataWindow() const;
    Tsomfrm* KohonenWindow() const;
    Tnerixfrm* NerixWindow() const;
    const SharedForms& Shared() const { return shared_; }

    // What the launcher's four buttons do.
    void OpenMLP();
    void OpenNerix();
    void OpenKohonen();
    void OpenData();

private:
    struct Forms;

    Context context_;
    SharedForms shared_;
    QStringList order_;
    std::unique_ptr<Forms> forms_;
};

} // namespace quillon
