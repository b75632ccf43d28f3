// Jorvel: the RMS error of a Nerix network over a data set.
#include <iostream>
#include <memory>

#include "nbcore/data/Data.h"
#include "nbcore/filehandler/Filer.h"
#include "nbcore/nerix/Nerix.h"
#include "tools/common/ToolMain.h"

using namespace nimbrel;

namespace {

int Job(int argc, char** argv) {
    if (argc != 3) {
        ToolError("Usage: Jorvel WeightFile DataFile");
        return 1;
    }
    std::unique_ptr<TNerix> network = LoadNerix(argv[1]);

    Filer filer;
    std::unique_ptr<Data> data;
    const int rc = filer.ReadDataFile(argv[2], data);
    // A file that is not there leaves no set, which the recall reports as a
    // null data set; a set from a file that was not read cleanly is not used.
    if (rc != FILER_SUCCESS && data) throw TToolRefusal(std::string("Cannot load data file ") + argv[2]);

    double error = 0.0;
    network->RecallOutputOnly(data.get(), error);
    std::cout << "RMS Error = " << error << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) { return RunTool(Job, argc, argv); }
