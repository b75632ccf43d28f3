// Names that stand for an open descriptor of the process (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N, a link to one) are written through it in place:
// an append stays an append, a file keeps what it held before the position,
// a pipe takes the text, a deleted file is not made again.
#include "nbcore/filehandler/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Programs.h"

namespace fs = std::filesystem;
using nimbrel::SafeFileWriter;
using nimbrel::testing::ReadFile;
using nimbrel::testing::WriteFile;

namespace {

const std::string kNew = "new text\n";

enum class Behind { AppendedFile, FileAfterText, Pipe, DeletedFile, ReadOnlyFile };

struct DescriptorCase {
    const char* name;
    // The name to save to, given the descriptor that stands for the target.
    std::string (*nameFor)(int fd, const fs::path& dir);
    Behind behind;
};

std::string DevFd(int fd, const fs::path&) { return "/dev/fd/" + std::to_string(fd); }
std::string ProcSelf(int fd, const fs::path&) { return "/proc/self/fd/" + std::to_string(fd); }
std::string ProcPid(int fd, const fs::path&) { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd); }
std::string DevStdout(int, const fs::path&) { return "/dev/stdout"; }
std::string DevStderr(int, const fs::path&) { return "/dev/stderr"; }
std::string Link(int fd, const fs::path& dir) {
    fs::create_symlink("/dev/fd/" + std::to_string(fd), dir / "link");
    return (dir / "link").string();
}
std::string Relative(int fd, const fs::path&) { return "../../../../../../../../proc/self/fd/" + std::to_string(fd); }

class SaveToDescriptor : public ::testing::TestWithParam<DescriptorCase> {
protected:
    void SetUp() override { dir = nimbrel::testing::MakeScratchFolder("nimbrel_fd_"); }
    void TearDown() override { nimbrel::testing::RemoveScratchFolder(dir); }
    fs::path dir;
};

// The descriptor a case saves through: stdout and stderr take the target's
// place in the child that saves.
int DescriptorOf(const DescriptorCase& c, int fd) {
    if (c.nameFor == DevStdout) return STDOUT_FILENO;
    if (c.nameFor == DevStderr) return STDERR_FILENO;
    return fd;
}

TEST_P(SaveToDescriptor, WritesThroughItInPlace) {
    const DescriptorCase& c = GetParam();
    const std::string file = (dir / "all.dat").string();
    int pipeEnds[2] = {-1, -1};
    int fd = -1;
    switch (c.behind) {
    case Behind::AppendedFile:
        WriteFile(file, "KEEP\n");
        fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
        break;
    case Behind::FileAfterText:
        // As "> all.dat" after the program printed "head\n" there.
        WriteFile(file, "head\nold text that is longer\n");
        fd = ::open(file.c_str(), O_WRONLY);
        ::lseek(fd, 5, SEEK_SET);
        break;
    case Behind::Pipe:
        ASSERT_EQ(::pipe(pipeEnds), 0);
        fd = pipeEnds[1];
        break;
    case Behind::DeletedFile:
        fd = ::open((dir / "gone.txt").c_str(), O_RDWR | O_CREAT, 0600);
        ::unlink((dir / "gone.txt").c_str());
        break;
    case Behind::ReadOnlyFile:
        WriteFile(file, "KEEP\n");
        fd = ::open(file.c_str(), O_RDONLY);
        break;
    }
    ASSERT_GE(fd, 0);
    // Saved in a child, so that stdout and stderr may stand for the target.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int target = DescriptorOf(c, fd);
        if (target != fd && ::dup2(fd, target) < 0) ::_exit(3);
        SafeFileWriter w;
        if (!w.Open(c.nameFor(fd, dir))) ::_exit(1);
        w.Stream() << kNew;
        ::_exit(w.Commit() ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const bool refused = c.behind == Behind::ReadOnlyFile;
    EXPECT_EQ(WEXITSTATUS(status), refused ? 1 : 0);

    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "link") entries.push_back(e.path().filename().string());
    switch (c.behind) {
    case Behind::AppendedFile:
        EXPECT_EQ(ReadFile(file), "KEEP\n" + kNew);
        break;
    case Behind::FileAfterText:
        EXPECT_EQ(ReadFile(file), "head\n" + kNew + "that is longer\n");
        break;
    case Behind::Pipe: {
        ::close(pipeEnds[1]);
        char buffer[64];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        ::close(pipeEnds[0]);
        EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), kNew);
        break;
    }
    case Behind::DeletedFile: {
        // Nothing made under the old name or "gone.txt (deleted)"; the text
        // is in the deleted file.
        char buffer[64];
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
        EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), kNew);
        break;
    }
    case Behind::ReadOnlyFile:
        EXPECT_EQ(ReadFile(file), "KEEP\n");
        break;
    }
    const bool hasFile = c.behind != Behind::DeletedFile && c.behind != Behind::Pipe;
    EXPECT_EQ(entries, hasFile ? std::vector<std::string>{"all.dat"} : std::vector<std::string>{}) << "a file was made";
    if (c.behind != Behind::Pipe) ::close(fd);
}

std::vector<DescriptorCase> Cases() {
    struct Name {
        const char* name;
        std::string (*make)(int, const fs::path&);
    };
    const Name names[] = {{"DevFd", DevFd},       {"ProcSelf", ProcSelf},   {"ProcPid", ProcPid},  {"DevStdout", DevStdout},
                          {"DevStderr", DevStderr}, {"LinkToDevFd", Link}, {"RelativeProc", Relative}};
    struct Target {
        const char* name;
        Behind behind;
    };
    const Target targets[] = {{"AppendedFile", Behind::AppendedFile},
                              {"FileAfterText", Behind::FileAfterText},
                              {"Pipe", Behind::Pipe},
                              {"DeletedFile", Behind::DeletedFile},
                              {"ReadOnlyFile", Behind::ReadOnlyFile}};
    static std::vector<std::string> labels;
    std::vector<DescriptorCase> cases;
    labels.reserve(std::size(names) * std::size(targets));
    for (const Name& n : names)
        for (const Target& t : targets) {
            labels.push_back(std::string(n.name) + "_" + t.name);
            cases.push_back({labels.back().c_str(), n.make, t.behind});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, SaveToDescriptor, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
