// Dovel: BFGS training of a Nerix network on a data set.
#include <iostream>

#include "nbcore/bfgs/BFGSModule.h"
#include "nbcore/data/Data.h"
#include "nbcore/nerix/Nerix.h"
#include "tools/common/ToolMain.h"
#include "tools/common/TrainerTool.h"

using namespace nimbrel;

namespace {

int Job(int argc, char** argv) {
    TTrainerSettings settings;
    if (int status = StartTrainerTool(TTrainerTool::Dovel, argc, argv, settings); status >= 0) return status;
    TTrainingJob job = LoadTrainingJob(settings);
    std::unique_ptr<TKQstructure> record = DovelRecord(settings);

    // The trainer is given the job's shared pointer, and the same network object is saved below.
    TNerixBFGS trainer(job.network);
    int iterations = settings.epochs;
    const double error = trainer.Train(*job.data, *record, iterations);
    // The result is printed and flushed before the save. If the save throws, this line is already
    // out and the tool still ends with status 1.
    std::cout << iterations << ' ' << error << std::endl;

    SaveNetwork(settings.destinationFile, *job.network);
    return 0;
}

} // namespace

int main(int argc, char** argv) { return RunTool(Job, argc, argv); }
