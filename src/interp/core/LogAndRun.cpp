// "log" and "run": the command log and command scripts.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "interp/core/TInterpreter.h"
#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"

namespace nimbrel {

void TInterpreter::WriteLog(std::string_view line, const std::string& commandWord, int result) {
    if (!logging_ || !log_ || EqualsNoCase(commandWord, "log")) return;
    std::ofstream& out = *log_;
    // The commands a script ran are logged already (before this line, as
    // they finished first): the "run" line itself becomes a comment so that
    // replaying the log runs each command once.
    if (EqualsNoCase(commandWord, "run")) out << "# ";
    out << line << '\n';
    if (result < 0)
        out << "Error: " << (errorText_ ? *errorText_ : std::string()) << '\n';
    else if (result > 0)
        out << "#Result: " << (resultText_ ? *resultText_ : std::string()) << '\n';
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
        if (log_) log_->flush();
        auto stream = std::make_unique<std::ofstream>();
        if (!name.empty()) stream->open(name, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!stream->is_open()) return Fail("cannot create log file " + name);
        log_ = std::move(stream);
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
    if (log_) log_->flush();
    std::error_code ec;
    std::ifstream file;
    if (!name.empty() && !std::filesystem::is_directory(name, ec)) file.open(name, std::ios::binary);
    if (!file.is_open()) return Fail("cannot open file " + name);
    std::istringstream in{std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>())};
    file.close();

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
