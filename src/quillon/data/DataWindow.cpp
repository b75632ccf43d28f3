#include "quillon/data/DataWindow.h"
#include "quillon/data/MinMaxEditors.h"
namespace quillon {
TFrmData::TFrmData(Context context, QWidget* parent) : QMainWindow(parent), ctx_(context) {}
TFrmData::~TFrmData() = default;
void TFrmData::AdoptEditors(std::unique_ptr<TInputMinMax>, std::unique_ptr<TOutputMinMax>,
                            std::unique_ptr<TDeNormInputMinMax>, std::unique_ptr<TDeNormOutputMinMax>) {}
void TFrmData::ClearStatsControls() {}
void TFrmData::ClearNormControls() {}
void TFrmData::ClearDeNormControls() {}
void TFrmData::LockStatsControls() {}
void TFrmData::LockNormControls() {}
void TFrmData::LockDeNormControls() {}
void TFrmData::LockShuffleControls() {}
void TFrmData::closeEvent(QCloseEvent* e) { QMainWindow::closeEvent(e); }
} // namespace quillon
