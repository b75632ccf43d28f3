// NB3: the command interpreter at a console prompt.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "interp/core/TInterpreter.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/Text.h"
#include "nbcore/filehandler/SafeFileWriter.h"
#include "nbcore/filehandler/StandardDescriptors.h"

namespace {

// Reads commands from standard input a line at a time and hands them to one interpreter that lives
// for the whole session, so objects created by one command are there for the next. It prints OK, a
// result or an error for each command handed over, while lines starting with '@' go to the system
// shell instead. main prepares the standard descriptors before the loop starts, and turns an
// escaped exception or a failed write of the output into exit status 1.
int ConsoleLoop() {
    auto interpreter = std::make_unique<nimbrel::TInterpreter>();
    // The last shell escape or command that did not fail, for "!!".
    std::string remembered;
    std::string input;
    bool first = true;
    while (true) {
        std::cout << "NB3>>" << std::flush;
        // Whole lines of any length; the end of input ends the console as "quit".
        if (!std::getline(std::cin, input)) break;
        if (!input.empty() && input.back() == '\r') input.pop_back();
        // A byte order mark can stand only at the start of the input, so later lines are left
        // alone.
        if (first) nimbrel::SkipByteOrderMark(input);
        first = false;
        std::string line = nimbrel::TrimSpaces(input);
        if (nimbrel::EqualsNoCase(line, "quit") || nimbrel::EqualsNoCase(line, "exit")) break;
        if (line.empty()) continue;
        if (nimbrel::EqualsNoCase(line, "!!")) {
            line = remembered;
            // Nothing remembered yet: an empty line, skipped.
            if (line.empty()) continue;
            std::cout << line << '\n';
        }
        // Empty lines were skipped above, so there is a first character to test. A shell escape
        // recalled by "!!" takes this branch too.
        if (line[0] == '@') {
            remembered = line;
            std::string command = line;
            // Only the copy loses its '@': for "@dir", " dir" is run and "@dir" is remembered.
            command[0] = ' ';
            // Our own output must come before the command's.
            std::cout.flush();
            std::fflush(stdout);
            int status = std::system(command.c_str());
            (void)status;
            continue;
        }
        int result = interpreter->ExecuteCommand(line);
        // Negative is a failure and leaves the remembered line as it was, 0 is success without a
        // text, and a positive value means a result string is waiting.
        if (result < 0) {
            const char* text = interpreter->GetErrorString();
            std::cout << "Error: " << (text ? text : "") << '\n';
        } else {
            remembered = line;
            if (result == 0) {
                std::cout << "OK\n";
            } else {
                const char* text = interpreter->GetResultString();
                std::cout << "Result: " << (text ? text : "") << '\n';
            }
        }
    }
    std::cout.flush();
    return 0;
}

int RunConsole() {
    try {
        return ConsoleLoop();
    } catch (const std::exception& e) {
        std::cerr << "NB3: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "NB3: unexpected failure\n";
    }
    return 1;
}

} // namespace

int main() {
    nimbrel::OpenClosedStandardDescriptors();
    nimbrel::KeepRunningWhenWritesFail();
    const int status = RunConsole();
    std::string reason;
    if (!nimbrel::StandardOutputWritten(reason)) {
        std::cerr << "NB3: error writing standard output" << (reason.empty() ? "" : ": ") << reason << '\n';
        return 1;
    }
    return status;
}
