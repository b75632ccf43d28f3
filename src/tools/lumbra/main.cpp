// Lumbra: the labels of every unit of a Kohonen map, from a labelled data set.
#include <memory>

#include "nbcore/base/TException.h"
#include "nbcore/data/Data.h"
#include "nbcore/filehandler/Filer.h"
#include "nbcore/filehandler/SafeFileWriter.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "tools/common/ToolMain.h"

using namespace nimbrel;

namespace {

int Job(int argc, char** argv) {
    if (argc != 4) {
        ToolError("Usage: Lumbra WeightFile LabelFile MapFile");
        return 1;
    }
    std::unique_ptr<TKohonenNetwork> network = LoadKohonen(argv[1]);

    Filer filer;
    std::unique_ptr<Data> data;
    if (filer.ReadDataFile(argv[2], data) != FILER_SUCCESS || !data) {
        ToolError(std::string("cannot load data file ") + argv[2]);
        return 1;
    }

    std::unique_ptr<Data> map = network->LabelMap(data.get());

    // A map that was not written is a failure, not a result.
    int rc = FILER_CANNOT_OPEN;
    try {
        rc = filer.WriteDataFile(argv[3], map.get(), nullptr);
    } catch (const TException&) {
    } catch (const FileTools::Error&) {
    }
    if (rc != FILER_SUCCESS) {
        const std::string text = std::string("cannot save to data file ") + argv[3];
        ToolError(rc == FILER_CANNOT_OPEN ? WithSaveFailure(text) : text);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) { return RunTool(Job, argc, argv); }
