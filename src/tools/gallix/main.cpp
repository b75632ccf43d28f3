// Gallix: learning with forgetting of a Nerix network on a data set.
#include <iostream>

#include "nbcore/data/Data.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/training/TNerixLWF.h"
#include "tools/common/ToolMain.h"
#include "tools/common/TrainerTool.h"

using namespace nimbrel;

namespace {

int Job(int argc, char** argv) {
    TTrainerSettings settings;
    if (int status = StartTrainerTool(TTrainerTool::Gallix, argc, argv, settings); status >= 0) return status;
    TTrainingJob job = LoadTrainingJob(settings);
    std::unique_ptr<TKQstructure> record = GallixRecord(settings);

    TNerixLWF trainer(*job.network);
    for (int32_t i = 1; i <= settings.epochs; ++i) {
        const double error = trainer.TrainEpoch(*job.data, *record);
        std::cout << i << ' ' << error << '\n';
    }
    // The loop ends its lines without flushing, so they are pushed out here, before a failing save
    // can report its error.
    std::cout.flush();

    // The trained network is fetched from the trainer as a separate owned object; that one is
    // saved, not job.network.
    std::unique_ptr<TNerix> trained = trainer.GetTrained();
    SaveNetwork(settings.destinationFile, *trained);
    return 0;
}

} // namespace

int main(int argc, char** argv) { return RunTool(Job, argc, argv); }
