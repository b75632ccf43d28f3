// "log" and "run": the command log and command scripts.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interp/core/TInterpreter.h"
#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"

namespace nimbrel {

namespace {

// Reads a script whole, block by block, so that a binary or endless input
// (/dev/zero) is refused at its first NUL byte rather than read until memory
// runs out. 0, or the number of the line holding the NUL.
long ReadScript(std::istream& file, std::string& script) {
    constexpr size_t kBlock = size_t{1} << 16;
    std::vector<char> block(kBlock);
    for (;;) {
        file.read(block.data(), static_cast<std::streamsize>(kBlock));
        const auto n = static_cast<size_t>(file.gcount());
        if (n == 0) return 0;
        if (const void* nul = std::memchr(block.data(), 0, n)) {
            const char* at = static_cast<const char*>(nul);
            return static_cast<long>(std::count(script.begin(), script.end(), '\n') +
                                     std::count(static_cast<const char*>(block.data()), at, '\n')) + 1;
        }
        script.append(block.data(), n);
    }
}

} // namespace

bool TInterpreter::WriteLog(std::string_view line, const std::string& commandWord, int result) {
    if (!logging_ || !log_ || EqualsNoCase(commandWord, "log")) return true;
    std::ostream& out = log_->Stream();
    // The commands a script ran are logged already (before this line, as
    // they finished first): the "run" line itself becomes a comment so that
    // replaying the log runs each command once.
    if (EqualsNoCase(commandWord, "run")) out << "# ";
    out << line << '\n';
    if (result < 0)
        out << "Error: " << (errorText_ ? *errorText_ : std::string()) << '\n';
    else if (result > 0)
        out << "#Result: " << (resultText_ ? *resultText_ : std::string()) << '\n';
    // Each finished command reaches the file at once: an interrupted session
    // keeps every command it completed, and a full disk is found at once.
    return log_->Flush();
}

// A log that cannot be written stops the logging, never the work: the
// command's outcome stands, and a script goes on with each command's own
// result. The reply of the command given from outside (the script itself,
// for the commands a script ran) adds the log failure, so that nobody runs
// the command again and nobody thinks it was logged.
int TInterpreter::LogCommand(std::string_view line, const std::string& commandWord, int result) {
    bool logged = false;
    try {
        logged = WriteLog(line, commandWord, result);
    } catch (...) {
    }
    if (!logged) {
        try {
            const std::string why = log_ ? log_->Reason() : std::string();
            if (logFailure_.empty())
                logFailure_ = "cannot write log file " + logName_ + (why.empty() ? "" : ": " + why);
        } catch (...) {
        }
        log_.reset();
        logging_ = false;
    }
    if (runDepth_ > 0 || (logged && logFailure_.empty())) return result;
    try {
        const std::string log = logFailure_.empty() ? "cannot write log file " + logName_ : logFailure_;
        logFailure_.clear();
        if (result < 0) return Fail((errorText_ ? *errorText_ : std::string()) + "; " + log + "; logging has stopped");
        return Fail(log + "; the command was carried out and logging has stopped");
    } catch (...) {
        logFailure_.clear();
        return -1;
    }
}

int TInterpreter::Log(std::string_view line) {
    if (ContainsText(line, "start")) {
        std::string name;
        if (GetParenthesisedValue(line, "filename", name) != TOKEN_OK)
            return Fail("filename not spcified or bad format");
        name = TrimSpaces(name);
        // Open the new log before closing the old one: a log that cannot be
        // created is refused and logging stays as it was.
        // What the old log holds goes out first: the new log may be the same
        // file, and a later flush must not land in the emptied file.
        if (log_) log_->Flush();
        // Opened as a save opens its file: a FIFO that no process reads is
        // refused at once rather than waited for.
        auto stream = std::make_unique<SafeFileWriter>();
        if (!stream->OpenStreaming(name)) return Fail("cannot create log file " + name + ": " + stream->Reason());
        log_ = std::move(stream);
        logName_ = name;
        logging_ = true;
        return SUCCESS;
    }
    if (ContainsText(line, "stop")) {
        log_.reset();
        logging_ = false;
        return SUCCESS;
    }
    return Fail("must specify start or stop");
}

int TInterpreter::Run(std::string_view line) {
    std::string name;
    if (GetParenthesisedValue(line, "filename", name) != TOKEN_OK) return Fail("tag filename not found");
    name = TrimSpaces(name);
    if (runDepth_ >= MAX_RUN_DEPTH)
        return Fail("scripts nested deeper than 64 levels: cannot run " + name);
    // The script may be the file being logged to: it holds what was logged so
    // far, and it is read whole before its first command runs, since those
    // commands append to it and reading on would never reach its end.
    if (log_) log_->Flush();
    std::error_code ec;
    std::ifstream file;
    if (!name.empty() && !std::filesystem::is_directory(name, ec)) file.open(name, std::ios::binary);
    if (!file.is_open()) return Fail("cannot open file " + name);
    std::string script;
    // Refused whole, before any line runs, in the form of a failing line.
    if (long nulLine = ReadScript(file, script))
        return Fail("line " + FormatInteger(nulLine) + " of file " + name + " Error: NUL byte in command line");
    file.close();
    SkipByteOrderMark(script);
    std::istringstream in{std::move(script)};

    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(runDepth_);

    int result = SUCCESS;
    long count = 0;
    std::string text;
    while (std::getline(in, text)) {
        ++count;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::string command = TrimSpaces(text);
        if (command.empty() || command[0] == '#') continue;
        result = ExecuteCommand(command);
        if (result < 0) {
            std::string inner = errorText_ ? *errorText_ : std::string();
            return Fail("line " + FormatInteger(count) + " of file " + name + " Error: " + inner);
        }
    }
    return result;
}

} // namespace nimbrel
