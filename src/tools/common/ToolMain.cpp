/*
 * Wraps a tool's job so that its exit status covers both the job and its output: the standard
 * descriptors are set up before the job runs and the standard output is checked after it. The
 * loaders hand over owned objects or throw, and RunJob turns whatever escapes into text and status
 * 1. A job can therefore let a failed load or save pass through without a handler of its own.
 */
#include "tools/common/ToolMain.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>

#include "nbcore/base/TException.h"
#include "nbcore/data/Data.h"
#include "nbcore/filehandler/Filer.h"
#include "nbcore/filehandler/NetworkFiler.h"
#include "nbcore/filehandler/SafeFileWriter.h"
#include "nbcore/filehandler/StandardDescriptors.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/nerix/Nerix.h"

namespace nimbrel {

namespace {

void WriteLine(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
}

// The network of a file as the kind T. The tools read only the plain kinds and
// their own: any other kind is refused as the tools' reader always refused it.
// A plain network that is not of kind T cannot do the tool's job either.
template <class T>
std::unique_ptr<T> LoadAs(const std::string& fileName, const char* kind) {
    NetworkFiler filer;
    std::unique_ptr<TBasicNetwork> network = filer.LoadNetwork(fileName);
    const std::string type = network->GetNetworkType();
    if (type != "Basic" && type != "Connected" && type != kind)
        throw TException("Unknown network type", "", "NetworkFiler::LoadNetwork", nullptr);
    // The cast is tested while network still owns the object, so a refusal frees it. Ownership
    // moves to the caller only after the cast is known to hold.
    if (!dynamic_cast<T*>(network.get()))
        throw TToolRefusal("The network in " + fileName + " is not a " + kind + " network");
    return std::unique_ptr<T>(static_cast<T*>(network.release()));
}

} // namespace

void ToolError(std::string_view message) { WriteLine(stderr, message); }

bool OpenForReading(const std::string& fileName, std::ifstream& file) {
    std::error_code ec;
    // On POSIX systems a directory can be opened and fails only when read, so it is ruled out
    // first. With ec the test does not throw; a missing path gives false here and is left to open.
    if (std::filesystem::is_directory(fileName, ec)) return false;
    file.open(fileName, std::ios::binary);
    return file.is_open();
}

namespace {

int RunJob(int (*job)(int, char**), int argc, char** argv) {
    try {
        return job(argc, argv);
    } catch (const TException& e) {
        WriteLine(stderr, e.detail);
        WriteLine(stderr, e.kind);
        WriteLine(stderr, e.where);
    } catch (const FileTools::Error& e) {
        std::fflush(stderr);
        WriteLine(stdout, e.message);
    } catch (const TToolRefusal& e) {
        WriteLine(stderr, e.what());
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this handler must stand before the general one
        // to be reached.
        WriteLine(stderr, "Out of memory");
    } catch (const std::exception& e) {
        WriteLine(stderr, e.what());
    } catch (...) {
        WriteLine(stderr, "Unknown error");
    }
    return 1;
}

} // namespace

int RunTool(int (*job)(int, char**), int argc, char** argv) {
    OpenClosedStandardDescriptors();
    KeepRunningWhenWritesFail();
    const int status = RunJob(job, argc, argv);
    std::string reason;
    // Checked only after the job has ended: a job that returned 0 still ends the tool with 1 if
    // its output was lost.
    if (!StandardOutputWritten(reason)) {
        ToolError("Error writing standard output" + (reason.empty() ? std::string() : ": " + reason));
        return 1;
    }
    return status;
}

std::unique_ptr<TNerix> LoadNerix(const std::string& fileName) { return LoadAs<TNerix>(fileName, "Nerix"); }

std::unique_ptr<TKohonenNetwork> LoadKohonen(const std::string& fileName) {
    return LoadAs<TKohonenNetwork>(fileName, "Kohonen");
}

std::unique_ptr<Data> LoadTrainingData(const std::string& fileName) {
    Filer filer;
    std::unique_ptr<Data> set;
    // Both tests are needed, since LoadTrainingJob dereferences the returned set without looking
    // for null.
    if (filer.ReadDataFile(fileName, set) != FILER_SUCCESS || !set)
        throw TToolRefusal("Cannot load training file " + fileName);
    return set;
}

void SaveNetwork(const std::string& fileName, TBasicNetwork& network) {
    NetworkFiler filer;
    filer.SaveNetwork(fileName, network);
}

} // namespace nimbrel
