/*
 * Runs a converter's body as a whole program and turns its outcome into an exit status and lines
 * on standard error. RunConverter prepares the process, has RunConversion call the body and map an
 * escaping exception to a message and status 1, and then checks standard output. WarnNotes and
 * WriteDataSetFile do their own reporting through Refuse, which ends each message with a newline.
 */
#include "converters/common/ConverterMain.h"

#include <cstdio>
#include <exception>
#include <new>

#include "converters/common/TNBDataFiler.h"
#include "nbcore/base/NumText.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/Filer.h"
#include "nbcore/filehandler/SafeFileWriter.h"
#include "nbcore/filehandler/StandardDescriptors.h"

namespace nimbrel {

void Refuse(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

void WarnNotes(const TOldFileNotes& notes) {
    for (const TOldFileNotes::Word& w : notes.notNumbers)
        Refuse("Warning: \"" + w.word + "\" in row " + FormatInteger(static_cast<long>(w.row)) +
               " is not a number and was read as " + FormatG(w.value, 15));
    // The count may exceed the stored words: with 25 counted and 20 stored, 20 get their own line
    // and this one reports 5 more. The subtraction is unsigned, so a count below the list size
    // would wrap to a huge number.
    if (const uint64_t more = notes.notNumberCount - notes.notNumbers.size(); more > 0)
        Refuse("Warning: " + FormatInteger(static_cast<long>(more)) +
               (more == 1 ? " more word is not a number and was read as the number it starts with, or 0"
                          : " more words are not numbers and were read as the numbers they start with, or 0"));
    if (const uint64_t count = notes.ignoredWords; count > 0)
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
    // bad_alloc derives from std::exception, so its handler must stay ahead of that one or its
    // message would never be used.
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
    OpenClosedStandardDescriptors();
    KeepRunningWhenWritesFail();
    const int status = RunConversion(convert, argc, argv);
    std::string reason;
    // Checked after the body has run, since its output must be complete by then; a failure here
    // turns even a status of 0 into 1.
    if (!StandardOutputWritten(reason)) {
        Refuse("Error writing standard output" + (reason.empty() ? std::string() : ": " + reason));
        return 1;
    }
    return status;
}

} // namespace nimbrel
