#pragma once
// The data-analysis window: loads one data-set file into the engine as
// SourceData (with its statistics as StatsAlias), shows its shape, shuffles,
// normalises and de-normalises it column by column, and saves it. A derived set
// is made under a temporary alias and copied back under SourceData.
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "quillon/adapters/Context.h"
#include "quillon/windows/WindowBase.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quillon {

class MinMaxEditor;
class TInputMinMax;
class TOutputMinMax;
class TDeNormInputMinMax;
class TDeNormOutputMinMax;

// It shares the network windows' way of offering controls: every event runs
// guarded and then OfferControls, which decides every button and item in
// TakeBackControls; the window has no status line.
class TFrmData : public WindowBase {
public:
    // Engine aliases of this window.
    static constexpr const char* kSourceData = "SourceData";
    static constexpr const char* kStatsAlias = "StatsAlias";

    explicit TFrmData(Context& context, QWidget* parent = nullptr);
    ~TFrmData() override;

    // The editors made at start-up; the window replaces them when it builds afresh.
    void AdoptEditors(std::unique_ptr<TInputMinMax> input, std::unique_ptr<TOutputMinMax> output,
                      std::unique_ptr<TDeNormInputMinMax> deNormInput, std::unique_ptr<TDeNormOutputMinMax> deNormOutput);

    // Helpers the launcher calls as it opens the window.
    void ClearStatsControls();
    void ClearNormControls();
    void ClearDeNormControls();
    void LockStatsControls();
    void LockNormControls();
    void LockDeNormControls();
    void LockShuffleControls();
    void UnlockNormControls();
    void UnlockDeNormControls();
    void UnlockShuffleControls();
    void UnlockStatsControls();

    // Operations (menu items and buttons run these).
    void LocalLoadData();
    void LocalSaveDATA();
    void LocalSaveDATAas();
    void MnuCloseClick();
    void MnuExitClick();
    void BtnShuffleClick();
    void BtnNormalisationClick();
    void BtnDeNormalisationClick();
    void BtnInputEditClick();
    void BtnOutputEditClick();
    void BtnDeInputEditClick();
    void BtnDeOutputEditClick();
    void BtnDeNormInputEditClick();
    void BtnDeNormOutputEditClick();

    // Marks set by the normalisation editors' close buttons.
    void SetInputLimitsEdited() { inputLimitsEdited_ = true; }
    void SetOutputLimitsEdited() { outputLimitsEdited_ = true; }
    bool InputLimitsEdited() const { return inputLimitsEdited_; }
    bool OutputLimitsEdited() const { return outputLimitsEdited_; }

    // Controls, by their names.
    QLineEdit* EdtInputs() const { return edtInputs_; }
    QLineEdit* EdtOutputs() const { return edtOutputs_; }
    QLineEdit* EdtDataRows() const { return edtDataRows_; }
    QLineEdit* EdtDefaultInputMins() const { return defaults_[kNormInMin]; }
    QLineEdit* EdtDefaultInputMax() const { return defaults_[kNormInMax]; }
    QLineEdit* EdtDefaultOutputMins() const { return defaults_[kNormOutMin]; }
    QLineEdit* EdtDefaultOutputMax() const { return defaults_[kNormOutMax]; }
    QLineEdit* EdtDefaultDenormInputMins() const { return defaults_[kDeInMin]; }
    QLineEdit* EdtDefaultDenormInputMax() const { return defaults_[kDeInMax]; }
    QLineEdit* EdtDefaultDenormOutputMins() const { return defaults_[kDeOutMin]; }
    QLineEdit* EdtDefaultDenormOutputMax() const { return defaults_[kDeOutMax]; }
    QCheckBox* ChkInputsNorm() const { return chkInputsNorm_; }
    QCheckBox* ChkOutputsNorm() const { return chkOutputsNorm_; }
    QCheckBox* ChkInputsDeNorm() const { return chkInputsDeNorm_; }
    QCheckBox* ChkOutputsDeNorm() const { return chkOutputsDeNorm_; }
    QPushButton* BtnShuffle() const { return btnShuffle_; }
    QPushButton* BtnInputEdit() const { return btnInputEdit_; }
    QPushButton* BtnOutputEdit() const { return btnOutputEdit_; }
    QPushButton* BtnNormalisation() const { return btnNormalisation_; }
    QPushButton* BtnDeNormInputEdit() const { return btnDeNormInputEdit_; }
    QPushButton* BtnDeNormOutputEdit() const { return btnDeNormOutputEdit_; }
    QPushButton* BtnDeNormalisation() const { return btnDeNormalisation_; }
    QAction* MnuOpen() const { return mnuOpen_; }
    QAction* ViewOutput1() const { return viewOutput1_; }
    QAction* MnuSave() const { return mnuSave_; }
    QAction* MnuSaveAs() const { return mnuSaveAs_; }
    QAction* MnuClose() const { return mnuClose_; }
    QAction* MnuExit() const { return mnuExit_; }
    QAction* MnuNormalisation() const { return mnuNormalisation_; }
    QAction* MnuDeNormalisation() const { return mnuDeNormalisation_; }
    QAction* MnuShuffling() const { return mnuShuffling_; }
    QAction* MnuNormClose() const { return mnuNormClose_; }
    QAction* MnuDeNormClose() const { return mnuDeNormClose_; }
    QAction* MnuShuffleClose() const { return mnuShuffleClose_; }

    // The editor of each operation (null before AdoptEditors).
    MinMaxEditor* InputEditor() const;
    MinMaxEditor* OutputEditor() const;
    MinMaxEditor* DeNormInputEditor() const;
    MinMaxEditor* DeNormOutputEditor() const;

    // The bounds as last read from the editors.
    const std::vector<double>& InputMinima() const { return slots_[kNormIn].minima; }
    const std::vector<double>& InputMaxima() const { return slots_[kNormIn].maxima; }
    const std::vector<double>& OutputMinima() const { return slots_[kNormOut].minima; }
    const std::vector<double>& OutputMaxima() const { return slots_[kNormOut].maxima; }
    const std::vector<double>& DeNormInputMinima() const { return slots_[kDeIn].minima; }
    const std::vector<double>& DeNormInputMaxima() const { return slots_[kDeIn].maxima; }
    const std::vector<double>& DeNormOutputMinima() const { return slots_[kDeOut].minima; }
    const std::vector<double>& DeNormOutputMaxima() const { return slots_[kDeOut].maxima; }
    // The column statistics fetched at load (kept, not shown).
    const std::vector<double>& InputMaximaStats() const { return stats_[0]; }

    bool DefaultValid(int edit) const { return valid_[edit]; }
    const QString& SavedFileName() const { return savedFileName_; }

    // Indexes of the eight default edits.
    enum DefaultEdit { kNormInMin, kNormInMax, kNormOutMin, kNormOutMax, kDeInMin, kDeInMax, kDeOutMin, kDeOutMax };

protected:
    void showEvent(QShowEvent* event) override;
    // What Exit clears, the close box too: the set and its statistics go, and
    // the window shows none of them.
    void EndWindow() override;
    // A normalisation bound edit left for another control of this window.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The one place that decides every button, check box and item, after
    // every event of the window and whenever it is shown or closed: what the
    // enabling rules below left each at, where the data set it acts on is
    // held and shown and the bounds an operation would send are there; an
    // item without an action is never offered.
    void TakeBackControls() override;

private:
    enum Slot { kNormIn, kNormOut, kDeIn, kDeOut };
    struct EditorSlot {
        std::unique_ptr<MinMaxEditor> editor;
        bool built = false;
        bool readable = false; // the last reading converted every entry
        int columns = 0;
        std::vector<double> minima;
        std::vector<double> maxima;
    };

    // Where the lock and unlock helpers and the enabling rules leave each
    // group and button; only TakeBackControls sets the controls from them.
    struct Rules {
        bool shuffling = false, normalisation = false, deNormalisation = false; // groups unlocked
        bool inputEdit = false, outputEdit = false, normalise = false;
        bool deInputEdit = false, deOutputEdit = false, deNormalise = false;
    };

    void BuildForm();
    // Bounds for every kind checked in the group: an editor built for them
    // whose entries all read, or both default edits filled; and at least one
    // kind checked.
    bool BoundsReady(bool normalisation) const;
    void CopyBack(const char* temporary);
    void DestroySourceAndStats();
    void FetchStructureAndStats();

    // Bounds editing.
    void BuildEditor(Slot slot);
    void ReadEditor(Slot slot);
    void EditBounds(Slot slot);
    void NormaliseOrDenormalise(bool normalise);
    void DiscardEditorLists(Slot slot);

    // Enabling rules of the default edits and check boxes.
    void NormDefaultChanged(int edit);
    // The minimum edit of a normalisation default edit's pair.
    static int MinEditOf(int edit) { return edit <= kNormInMax ? kNormInMin : kNormOutMin; }
    // A bound edit left: a maximum below its minimum is refused ("Mins > Max").
    void NormBoundsLeft(int minEdit);
    bool BoundsOutOfOrder(int minEdit) const;
    // After a load: the validity of the kept default edits and the buttons they enable.
    void RefreshDefaults();
    void DeNormDefaultChanged(int edit);
    void CheckBoxClicked(bool normalisation, bool inputs);

    Rules rules_;
    // The name of the file the window holds: the one it was opened as, or the
    // last that Save As gave it; Save writes there. Empty while none is held.
    QString savedFileName_;
    DialogMemory openDialog_;
    DialogMemory saveDialog_;
    std::array<bool, 8> valid_{};
    std::array<QString, 2> refusedBounds_; // the inputs' and outputs' bounds last refused
    bool normaliseInputs_ = false, normaliseOutputs_ = false;
    bool deNormaliseInputs_ = false, deNormaliseOutputs_ = false;
    bool inputLimitsEdited_ = false, outputLimitsEdited_ = false, editorOpened_ = false;
    std::array<EditorSlot, 4> slots_;
    std::array<std::vector<double>, 6> stats_;

    QLineEdit* edtInputs_ = nullptr;
    QLineEdit* edtOutputs_ = nullptr;
    QLineEdit* edtDataRows_ = nullptr;
    std::array<QLineEdit*, 8> defaults_{};
    QCheckBox* chkInputsNorm_ = nullptr;
    QCheckBox* chkOutputsNorm_ = nullptr;
    QCheckBox* chkInputsDeNorm_ = nullptr;
    QCheckBox* chkOutputsDeNorm_ = nullptr;
    QPushButton* btnShuffle_ = nullptr;
    QPushButton* btnInputEdit_ = nullptr;
    QPushButton* btnOutputEdit_ = nullptr;
    QPushButton* btnNormalisation_ = nullptr;
    QPushButton* btnDeNormInputEdit_ = nullptr;
    QPushButton* btnDeNormOutputEdit_ = nullptr;
    QPushButton* btnDeNormalisation_ = nullptr;
    QAction* mnuOpen_ = nullptr;
    QAction* viewOutput1_ = nullptr;
    QAction* mnuSave_ = nullptr;
    QAction* mnuSaveAs_ = nullptr;
    QAction* mnuClose_ = nullptr;
    QAction* mnuExit_ = nullptr;
    QAction* mnuNormalisation_ = nullptr;
    QAction* mnuDeNormalisation_ = nullptr;
    QAction* mnuShuffling_ = nullptr;
    QAction* mnuNormClose_ = nullptr;
    QAction* mnuDeNormClose_ = nullptr;
    QAction* mnuShuffleClose_ = nullptr;
};

} // namespace quillon
