#include "converters/common/ConverterMain.h"

#include <cstdio>
#include <exception>
#include <new>

#include "nbcore/base/NumText.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/Filer.h"
#include "nbcore/filehandler/SafeFileWriter.h"

namespace nimbrel {

void Refuse(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

void WarnIgnoredWords(uint64_t count) {
    if (count == 0) return;
    Refuse("Warning: the last " + FormatInteger(static_cast<long>(count)) +
           (count == 1 ? " word does" : " words do") + " not make a full row and " +
           (count == 1 ? "was" : "were") + " not converted");
}

bool WriteDataSetFile(const std::string& fileName, const Data& set) {
    Filer filer;
    int result = FILER_CANNOT_OPEN;
    try {
        result = filer.WriteDataFile(fileName, &set, nullptr);
    } catch (const FileTools::Error& e) {
        Refuse(e.message);
        return false;
    } catch (const TException& e) {
        Refuse(e.detail);
        return false;
    }
    if (result == 0) return true;
    Refuse(result == FILER_CANNOT_OPEN ? WithSaveFailure("Unable to write file " + fileName)
                                       : "The data set cannot be written as a data-set file");
    return false;
}

namespace {

int RunConversion(int (*convert)(int, char**), int argc, char** argv) {
    try {
        return convert(argc, argv);
    } catch (const TException& e) {
        Refuse(e.detail);
    } catch (const FileTools::Error& e) {
        Refuse(e.message);
    } catch (const std::bad_alloc&) {
        Refuse("Out of memory");
    } catch (const std::exception& e) {
        Refuse(e.what());
    } catch (...) {
        Refuse("Unknown error");
    }
    return 1;
}

} // namespace

int RunConverter(int (*convert)(int, char**), int argc, char** argv) {
    KeepRunningWhenWritesFail();
    const int status = RunConversion(convert, argc, argv);
    std::string reason;
    if (!StandardOutputWritten(reason)) {
        Refuse("Error writing standard output" + (reason.empty() ? std::string() : ": " + reason));
        return 1;
    }
    return status;
}

} // namespace nimbrel
