#include "quillon/app/Startup.h"

#include <QCoreApplication>

#include "quillon/adapters/Guard.h"
#include "quillon/app/AboutBoxes.h"
#include "quillon/app/Launcher.h"
#include "quillon/app/Windows.h"
#include "quillon/data/DataWindow.h"
#include "quillon/data/MinMaxEditors.h"
#include "quillon/help/HelpPages.h"

namespace quillon {

// Destroyed in reverse order of creation: the launcher goes last.
struct Application::Forms {
    std::unique_ptr<Tnimbmain> nimbmain;
    std::unique_ptr<Tfwrdfrm> fwrdfrm;
    std::unique_ptr<TFrmData> frmData;
    std::unique_ptr<Tsomfrm> somfrm;
    std::unique_ptr<TSomabout> somabout;
    std::unique_ptr<TBPabout> bpabout;
    std::unique_ptr<TNerixAbout> nerixAbout;
    std::unique_ptr<TFrmMlpHelp> mlpHelp;
    std::unique_ptr<TFrmTrainFile> trainFile;
    std::unique_ptr<TFrmCreating> creating;
    std::unique_ptr<TFrmTraining> training;
    std::unique_ptr<TFrmRecalling> recalling;
    std::unique_ptr<TFrmLoad> load;
    std::unique_ptr<Tnerixfrm> nerixfrm;
    std::unique_ptr<TForm1> form1;
};

namespace {

template <typename Form, typename... Args>
std::unique_ptr<Form> Make(QStringList& order, const char* name, Args&&... args) {
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    order << QString::fromLatin1(name);
    return form;
}

} // namespace

Application::Application(NB3Lib& engine, Ui& ui) : context_{engine, ui, &shared_}, forms_(std::make_unique<Forms>()) {
    // The title "Nimbrel/3" captions the launcher and every message box; the
    // application's name stays free of a slash, as Qt builds file paths from it.
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    ui.SetHelpFile(QStringLiteral("Nerixhelp.hlp"));

    Forms& f = *forms_;
    f.nimbmain = Make<Tnimbmain>(order_, "Tnimbmain");
    shared_.main = f.nimbmain.get();
    f.fwrdfrm = Make<Tfwrdfrm>(order_, "Tfwrdfrm", context_);
    f.frmData = Make<TFrmData>(order_, "TFrmData", context_);
    f.somfrm = Make<Tsomfrm>(order_, "Tsomfrm", context_);
    // The editors start as the data window's; it makes fresh ones for each data set.
    auto inputMinMax = Make<TInputMinMax>(order_, "TInputMinMax", *f.frmData);
    auto outputMinMax = Make<TOutputMinMax>(order_, "TOutputMinMax", *f.frmData);
    auto deNormOutputMinMax = Make<TDeNormOutputMinMax>(order_, "TDeNormOutputMinMax", *f.frmData);
    auto deNormInputMinMax = Make<TDeNormInputMinMax>(order_, "TDeNormInputMinMax", *f.frmData);
    f.frmData->AdoptEditors(std::move(inputMinMax), std::move(outputMinMax), std::move(deNormInputMinMax),
                            std::move(deNormOutputMinMax));
    f.somabout = Make<TSomabout>(order_, "TSomabout");
    shared_.somAbout = f.somabout.get();
    f.bpabout = Make<TBPabout>(order_, "TBPabout");
    shared_.bpAbout = f.bpabout.get();
    f.nerixAbout = Make<TNerixAbout>(order_, "TNerixAbout");
    shared_.nerixAbout = f.nerixAbout.get();
    f.mlpHelp = Make<TFrmMlpHelp>(order_, "TFrmMlpHelp", ui);
    shared_.mlpHelp = f.mlpHelp.get();
    f.trainFile = Make<TFrmTrainFile>(order_, "TFrmTrainFile");
    f.creating = Make<TFrmCreating>(order_, "TFrmCreating");
    f.training = Make<TFrmTraining>(order_, "TFrmTraining");
    f.recalling = Make<TFrmRecalling>(order_, "TFrmRecalling");
    f.load = Make<TFrmLoad>(order_, "TFrmLoad");
    f.mlpHelp->SetPages(f.trainFile.get(), f.creating.get(), f.training.get(), f.recalling.get(), f.load.get());
    f.nerixfrm = Make<Tnerixfrm>(order_, "Tnerixfrm", context_);
    f.form1 = Make<TForm1>(order_, "TForm1");
    shared_.dataAbout = f.form1.get();

    f.nimbmain->SetActions(Guarded(ui, f.nimbmain.get(), [this] { OpenMLP(); }),
                           Guarded(ui, f.nimbmain.get(), [this] { OpenNerix(); }),
                           Guarded(ui, f.nimbmain.get(), [this] { OpenKohonen(); }),
                           Guarded(ui, f.nimbmain.get(), [this] { OpenData(); }));
}

Application::~Application() = default;

Tnimbmain* Application::Launcher() const { return forms_->nimbmain.get(); }
Tfwrdfrm* Application::MLPWindow() const { return forms_->fwrdfrm.get(); }
TFrmData* Application::DataWindow() const { return forms_->frmData.get(); }
Tsomfrm* Application::KohonenWindow() const { return forms_->somfrm.get(); }
Tnerixfrm* Application::NerixWindow() const { return forms_->nerixfrm.get(); }

namespace {

// Whether the launcher opens the window now: not while it is shown, nor
// while a training of its own still runs (pressed during an epoch, Exit or the
// close box hides the window at once, but the training stops only once that
// epoch has ended).
bool Opens(const QWidget& window, bool training = false) { return !window.isVisible() && !training; }

} // namespace

// A button on a window that is open only brings it to the front: what it
// shows and offers is what its engine objects allow. The locks apply as the
// window opens, the first time or after Exit or its close box.
void Application::OpenMLP() {
    Tfwrdfrm& w = *forms_->fwrdfrm;
    if (Opens(w, w.TrainingActive())) {
        w.LockBPTrainControls();
        w.LockGATrainControls();
        w.LockRecallControls();
        w.OfferControls();
    }
    context_.ui.ShowModeless(&w);
}

void Application::OpenNerix() {
    Tnerixfrm& w = *forms_->nerixfrm;
    if (Opens(w, w.TrainingActive())) {
        w.LockBPTrainControls();
        w.LockGATrainControls();
        w.LockRecallControls();
        w.LockRulesControls();
        w.UnlockCreateControls();
        w.OfferControls();
    }
    context_.ui.ShowModeless(&w);
}

void Application::OpenKohonen() {
    Tsomfrm& w = *forms_->somfrm;
    if (Opens(w, w.TrainingActive())) {
        w.LockTrainControls();
        w.DropTrainingFile();
        w.LockMapControls();
        w.LockLabelControls();
        w.OfferControls();
    }
    context_.ui.ShowModeless(&w);
}

void Application::OpenData() {
    TFrmData& w = *forms_->frmData;
    if (Opens(w)) {
        w.ClearStatsControls();
        w.ClearNormControls();
        w.ClearDeNormControls();
        w.LockStatsControls();
        w.LockNormControls();
        w.LockDeNormControls();
        w.LockShuffleControls();
        w.OfferControls();
    }
    context_.ui.ShowModeless(&w);
}

} // namespace quillon
