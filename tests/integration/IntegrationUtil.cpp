/*
 * Runs the built programs and hands back what they print, along three paths: RunProgram for a
 * single shell command, Console for a live session over two pipes, and EngineLibraryReplies for
 * commands carried out inside the test process. A Console exchange writes one line and then reads
 * up to the next prompt, which keeps replies paired with commands. pid_ is positive only while a
 * child is running; Quit and Interrupt wait for it and set it to -1, after which Send leaves the
 * pipes alone. Problems are recorded as non-fatal test failures, so the caller carries on with
 * whatever value comes back.
 */
#include "integration/IntegrationUtil.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace nimbrel::integration {

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    // The shell allows no single quote inside single quotes, so the text is closed, an escaped
    // quote added and the text reopened: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Program(const std::string& name) { return std::string(NIMBREL_BINARY_DIR) + "/bin/" + name; }

const char* const kPrompt = "NB3>>";
const int kReplyTimeoutMs = 120000;

} // namespace

Scratch::Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("nbinteg_") + info->test_suite_name() + "_" + info->name() + "_" +
                       std::to_string(::getpid());
    // Parameterised tests have slashes in their names, which would turn one folder into a nest of
    // them.
    for (char& c : name)
        if (c == '/') c = '_';
    dir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

Scratch::~Scratch() {
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string Scratch::Write(const std::string& name, const std::string& text) const {
    std::string path = Path(name);
    std::ofstream f(path, std::ios::binary);
    f << text;
    return path;
}

std::string Scratch::Read(const std::string& name) const {
    std::ifstream f(Path(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

RunResult RunProgram(const Scratch& dir, const std::string& program, const std::vector<std::string>& args) {
    // The change of folder happens in the shell, so the test's own working directory stays put,
    // and && keeps the program from starting in the wrong folder.
    std::string cmd = "cd " + Quote(dir.Dir().string()) + " && " + Quote(Program(program));
    for (const auto& a : args) cmd += " " + Quote(a);
    std::string out = dir.Path(".run.out"), err = dir.Path(".run.err");
    cmd += " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
    int raw = std::system(cmd.c_str());
    RunResult r;
    // The status comes from the shell, which passes on the program's exit code; -1 means the shell
    // itself did not exit normally.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = dir.Read(".run.out");
    r.err = dir.Read(".run.err");
    return r;
}

Console::Console(const Scratch& dir) {
    // A console that ends early must fail the test, not kill it.
    ::signal(SIGPIPE, SIG_IGN);
    int to[2], from[2];
    if (::pipe(to) != 0 || ::pipe(from) != 0) {
        ADD_FAILURE() << "no pipes";
        return;
    }
    std::string program = Program("NB3");
    std::string errFile = dir.Path("nb3.stderr");
    std::string workDir = dir.Dir().string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(to[0], 0);
        ::dup2(from[1], 1);
        // Append mode keeps the diagnostics of an earlier console when a test starts a second one
        // in the same folder.
        FILE* err = std::fopen(errFile.c_str(), "a");
        if (err) ::dup2(::fileno(err), 2);
        ::close(to[0]);
        ::close(to[1]);
        ::close(from[0]);
        ::close(from[1]);
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // process. The parent then notices the failed start as an end of output before the first
        // prompt.
        if (::chdir(workDir.c_str()) != 0) ::_exit(127);
        ::execl(program.c_str(), "NB3", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(to[0]);
    ::close(from[1]);
    in_ = to[1];
    out_ = from[0];
    // The first prompt has to be consumed here; otherwise the first Send would stop at it and each
    // reply would come one command late.
    std::string greeting = ReadToPrompt();
    EXPECT_EQ(greeting, "") << "the console prints no banner";
}

Console::~Console() {
    if (pid_ > 0) Quit();
}

std::string Console::ReadToPrompt() {
    std::string text;
    const size_t promptLength = std::strlen(kPrompt);
    // A reply can arrive in several pieces, even with the prompt split between them, so the end of
    // the gathered text is tested after each read. "OK\nNB3>>" returns "OK".
    while (text.size() < promptLength || text.compare(text.size() - promptLength, promptLength, kPrompt) != 0) {
        pollfd p{out_, POLLIN, 0};
        // The limit applies to each wait for more output, not to the whole reply, so a long
        // command that keeps printing is not cut off.
        int ready = ::poll(&p, 1, kReplyTimeoutMs);
        if (ready <= 0) {
            ADD_FAILURE() << "no prompt from NB3 in time; got: " << text;
            return text;
        }
        char buffer[4096];
        ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            ADD_FAILURE() << "NB3 ended before its prompt; got: " << text;
            return text;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    text.resize(text.size() - promptLength);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string Console::Send(const std::string& line) {
    if (pid_ <= 0) return "(no console)";
    std::string data = line + "\n";
    if (::write(in_, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
        ADD_FAILURE() << "cannot write to NB3: " << line;
        return "";
    }
    return ReadToPrompt();
}

std::string Console::Result(const std::string& line) {
    std::string reply = Send(line);
    const std::string head = "Result: ";
    if (reply.compare(0, head.size(), head) != 0) {
        ADD_FAILURE() << line << "\n  replied: " << reply;
        return "";
    }
    return reply.substr(head.size());
}

int Console::Quit() {
    if (pid_ <= 0) return -1;
    // The array holds a terminating zero, which the write below leaves out.
    const char quit[] = "quit\n";
    (void)!::write(in_, quit, sizeof quit - 1);
    ::close(in_);
    // Output is read to its end before waiting for the process, since a program blocked on a full
    // pipe would never exit.
    std::string rest;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out_, buffer, sizeof buffer)) > 0) rest.append(buffer, static_cast<size_t>(n));
    ::close(out_);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    pid_ = -1;
    EXPECT_EQ(rest, "") << "output after quit";
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

int Console::Interrupt(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    ::close(in_);
    char buffer[4096];
    while (::read(out_, buffer, sizeof buffer) > 0) {
    }
    ::close(out_);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    pid_ = -1;
    // This is the raw wait status, unlike the exit code from Quit, so a caller can tell death by
    // signal from a normal exit.
    return raw;
}

std::vector<std::string> EngineLibraryReplies(const std::vector<std::string>& lines) {
    using SendFn = int (*)(const char*);
    using TextFn = const char* (*)();
    std::vector<std::string> replies;
    std::string library = std::string(NIMBREL_BINARY_DIR) + "/lib/libNB3.so";
    void* lib = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        ADD_FAILURE() << ::dlerror();
        return replies;
    }
    auto send = reinterpret_cast<SendFn>(::dlsym(lib, "_nbSendCommand"));
    auto result = reinterpret_cast<TextFn>(::dlsym(lib, "_nbGetResultString"));
    auto error = reinterpret_cast<TextFn>(::dlsym(lib, "_nbGetErrorString"));
    if (!send || !result || !error) {
        ADD_FAILURE() << "the engine library lacks its entry points";
        ::dlclose(lib);
        return replies;
    }
    // The library's own diagnostics (Kohonen epoch numbers) stay out of the test's output.
    std::fflush(stderr);
    // The descriptor itself is redirected, which catches the library's writes whatever stream they
    // use; the copy restores it afterwards.
    int savedErr = ::dup(2);
    int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) ::dup2(devNull, 2);
    for (const auto& line : lines) {
        // The sign of the code selects the reply: negative reads the error text, zero is a plain
        // OK, positive reads the result text. The text is copied before the next command is sent.
        int code = send(line.c_str());
        if (code < 0) {
            const char* text = error();
            replies.push_back(std::string("Error: ") + (text ? text : ""));
        } else if (code == 0) {
            replies.push_back("OK");
        } else {
            const char* text = result();
            replies.push_back(std::string("Result: ") + (text ? text : ""));
        }
    }
    // The reply to this command is not recorded, so the returned list keeps one entry per line
    // given.
    send("purge");
    std::fflush(stderr);
    if (savedErr >= 0) {
        ::dup2(savedErr, 2);
        ::close(savedErr);
    }
    if (devNull >= 0) ::close(devNull);
    ::dlclose(lib);
    return replies;
}

double Number(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    // The first test catches text with no number at all, the second catches leftovers: "1.5x" is a
    // failure, though 1.5 is still returned.
    if (end == begin || *end != '\0') ADD_FAILURE() << "not a number: \"" << text << "\"";
    return value;
}

std::vector<double> RealList(const std::string& reply, const std::string& tag) {
    std::vector<double> values;
    std::string key = tag + " {";
    // The added space lets a tag at the very start match and stops a match inside a longer word.
    // It also shifts positions by one, so the result is the tag's own index in reply: for "outputs
    // {3}" at is 0, open is 9 and close is 10.
    size_t at = (" " + reply).find(" " + key);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no list " << tag << " in: " << reply;
        return values;
    }
    size_t open = at + key.size();
    size_t close = reply.find('}', open);
    std::string inside = reply.substr(open, close - open);
    std::stringstream s(inside);
    std::string element;
    while (std::getline(s, element, ',')) values.push_back(Number(element.substr(element.find_first_not_of(' '))));
    return values;
}

double RmsError(const std::string& jorvelOutput) {
    const std::string head = "RMS Error = ";
    // The head is compared first, so back() is not reached for empty output.
    if (jorvelOutput.compare(0, head.size(), head) != 0 || jorvelOutput.back() != '\n') {
        ADD_FAILURE() << "not an RMS line: " << jorvelOutput;
        return NAN;
    }
    return Number(jorvelOutput.substr(head.size(), jorvelOutput.size() - head.size() - 1));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> Rows(Console& nb, const std::string& alias) {
    std::vector<std::string> rows;
    std::string structure = nb.Result("query structureof " + alias);
    size_t at = structure.find(" datarows ");
    if (at == std::string::npos) {
        ADD_FAILURE() << "not a data set: " << structure;
        return rows;
    }
    // 10 is the length of " datarows ", so the number starts right after it. The leading space
    // tells this count from the "rows" that comes before it.
    int held = std::atoi(structure.c_str() + at + 10);
    EXPECT_EQ(nb("resetdata alias " + alias), "OK");
    for (int i = 0; i < held; ++i) rows.push_back(nb.Result("query getnextrow " + alias));
    return rows;
}

double Rms(const std::vector<std::vector<double>>& targets, const std::vector<std::vector<double>>& outputs) {
    EXPECT_EQ(targets.size(), outputs.size());
    double sum = 0.0;
    size_t width = targets.empty() ? 1 : targets[0].size();
    for (size_t r = 0; r < targets.size() && r < outputs.size(); ++r) {
        EXPECT_EQ(targets[r].size(), outputs[r].size());
        for (size_t c = 0; c < targets[r].size() && c < outputs[r].size(); ++c) {
            double e = targets[r][c] - outputs[r][c];
            sum += e * e;
        }
    }
    // The mean is taken over all numbers, not over rows. Two rows of one output with errors 0.3
    // and 0.4 give a sum of 0.25, a mean of 0.125 and a result of about 0.354.
    return std::sqrt(sum / static_cast<double>(width) / static_cast<double>(targets.size()));
}

} // namespace nimbrel::integration
