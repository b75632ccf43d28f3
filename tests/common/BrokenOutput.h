#pragma once
// Running one of the project's programs with a standard output that nobody
// reads, as "program | head -c 10" after head has left. Header-only, and
// needs nothing of the project's libraries.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nimbrel::testing {

struct BrokenOutputRun {
    int status = -1;
    std::string err;
};

// Runs build/bin/<program> in workDir with its standard output a pipe that no
// process reads, so that every write to it fails with a broken pipe; the
// standard input from inputFile, the standard error stream caught. The
// status is 128 + the signal when a signal ended the program.
inline BrokenOutputRun RunWithBrokenOutput(const std::filesystem::path& workDir, const std::string& program,
                                     const std::vector<std::string>& args, const std::string& inputFile = "/dev/null") {
    BrokenOutputRun r;
    int ends[2];
    if (::pipe(ends) != 0) return r;
    ::close(ends[0]);
    const std::string binary = std::string(NIMBREL_BINARY_DIR) + "/bin/" + program;
    const std::string errFile = (workDir / "broken.err").string();
    std::vector<std::string> words{binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open(inputFile.c_str(), O_RDONLY);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::chdir(workDir.c_str()) != 0 || in < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(ends[1], 1);
        ::dup2(err, 2);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    int raw = 0;
    if (child < 0 || ::waitpid(child, &raw, 0) != child) return r;
    r.status = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
    std::ifstream in(errFile, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(errFile);
    return r;
}

} // namespace nimbrel::testing
