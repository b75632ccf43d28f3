// The saving writer over every kind of destination: what it answers, what is
// at the path afterwards, the mode kept, and that no temporary file remains.
#include "nbcore/filehandler/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nbcore/filehandler/LockedFolder.h"

namespace fs = std::filesystem;
using nimbrel::SafeFileWriter;

namespace {

// The answer decides three things: how an unwritable folder is made, whether devices and foreign
// owners can be set up, and what the read-only case expects.
bool IsRoot() { return ::geteuid() == 0; }

// A file that cannot be opened reads as an empty string, so a comparison with kNew or "old" also
// fails when the file is missing.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the text is flushed and closed before chmod runs. The mode is set
// by chmod because a mode given at creation is cut by the umask, and cases such as 0604 need the
// exact bits.
void Put(const fs::path& p, const std::string& text, mode_t mode = 0644) {
    std::ofstream(p, std::ios::binary) << text;
    ::chmod(p.c_str(), mode);
}

// A link is described itself, not its target. The zeroed struct gives mode 0 for a missing path,
// which matches no expected S_IFREG value.
struct stat Lstat(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
}

// The umask can only be read by setting it, so it is 0 for a moment and then put back. It belongs
// to the whole process.
mode_t Umask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// Saves text: the reply of Open and Commit together, and the writer's reason.
struct Outcome {
    bool ok = false;
    std::string error;
};
// A refused Open skips both the writing and Commit. The reason is fetched either way, while the
// writer still exists.
Outcome Save(const std::string& path, const std::string& text) {
    SafeFileWriter w;
    Outcome o;
    o.ok = w.Open(path);
    if (o.ok) {
        w.Stream() << text;
        o.ok = w.Commit();
    }
    o.error = w.Error();
    return o;
}

const std::string kNew = "new text\n";

class SafeFileWriterTest : public ::testing::Test {
public:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name());
        // Parameterised tests are named like "Destination/NewFile"; the slash would otherwise add
        // a folder level.
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps test programs running at the same time apart; whatever an earlier
        // process with the same id left behind is removed next.
        dir = fs::temp_directory_path() / ("nimbrel_save_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // This has to come first: nothing can be removed from a folder while it is immutable, not
        // even by root.
        if (immutable_) nimbrel::testing::SetImmutable(*immutable_, false);
        std::error_code ec;
        // Folders get their owner permissions back so that their entries can be deleted. Links are
        // passed over because fs::permissions would follow them and change the target.
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_directory(ec) && !e.is_symlink(ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // Every entry below the scratch folder, relative: a save leaves only the
    // names the test made.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        std::error_code ec;
        // The iterator does not descend through links, so a link to a folder counts as one name.
        // Something inside a folder appears as, for example, "sub/hop".
        for (const auto& e : fs::recursive_directory_iterator(dir, ec)) names.push_back(e.path().lexically_relative(dir).string());
        // Directory order is unspecified, and the callers compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A writable file "locked/f.dat" in a folder where no file can be made;
    // empty when this process cannot make such a folder.
    std::string FileInUnwritableFolder(const std::string& text) {
        const fs::path locked = dir / "locked";
        fs::create_directory(locked);
        // The file must exist before the folder is closed to new entries.
        Put(locked / "f.dat", text, 0640);
        // Permission bits do not stop root from creating files, so root needs the immutable flag
        // instead. It is remembered only once set, for TearDown to clear.
        if (IsRoot()) {
            if (!nimbrel::testing::SetImmutable(locked, true)) return "";
            immutable_ = locked;
        } else {
            // Mode 0500 still lets the file be reached by name and written, but no entry can be
            // added beside it.
            fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        }
        return (locked / "f.dat").string();
    }

    // A character device made here (never elsewhere); empty when it cannot be
    // made or opened (not root, or a folder where devices do not work).
    std::string Device(const std::string& name, unsigned major, unsigned minor) const {
        const fs::path p = dir / name;
        if (!IsRoot() || ::mknod(p.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) return "";
        // A trial open is needed because mknod can succeed on a mount that refuses to open
        // devices. On failure the node stays until TearDown removes it.
        const int fd = ::open(p.c_str(), O_WRONLY);
        if (fd < 0) return "";
        ::close(fd);
        return p.string();
    }

    // Public because RunCase, a free function, reads it through the fixture.
    fs::path dir;

private:
    std::optional<fs::path> immutable_;
};

// ---- the table of destinations ------------------------------------------------------------------

struct DestinationCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    // Makes the destination; the path to save to, or empty to skip the case.
    std::function<std::string(SafeFileWriterTest&, const fs::path&)> make;
    // The combined answer of Open and Commit; a refusal may come from either.
    bool ok;
    // Checks what is at the path afterwards.
    std::function<void(const fs::path&)> check;
    std::vector<std::string> entries;  // the scratch folder afterwards
    // Looked at only when ok is false. Left empty, it matches any error text.
    const char* reason = "";           // part of the refusal's text
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it the struct would
// be shown as raw bytes.
void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }

// 251 + 4 = 255 bytes, the usual Linux limit for one name. A temporary name made by adding to this
// one would be too long to create.
std::string Name255() { return std::string(251, 'n') + ".dat"; }

std::vector<DestinationCase> Destinations() {
    // With a umask of 022 this is 0644. The check lambda captures it by value, since it runs long
    // after this function has returned.
    const mode_t created = 0666 & ~Umask();
    return {
        {"NewFile", [](auto&, const fs::path& d) { return (d / "f.dat").string(); }, true,
         [created](const fs::path& d) {
             EXPECT_EQ(Slurp(d / "f.dat"), kNew);
             EXPECT_EQ(Lstat(d / "f.dat").st_mode & 07777, created);
         },
         {"f.dat"}},
        {"RegularFileKeepsItsMode",
         [](auto&, const fs::path& d) {
             // 0604 is not what a common umask would give a new file, so finding it afterwards
             // shows that it was carried over.
             Put(d / "f.dat", "old", 0604);
             return (d / "f.dat").string();
         },
         true,
         [](const fs::path& d) {
             EXPECT_EQ(Slurp(d / "f.dat"), kNew);
             EXPECT_EQ(Lstat(d / "f.dat").st_mode, S_IFREG | 0604);
         },
         {"f.dat"}},
        {"ReadOnlyFile",
         [](auto&, const fs::path& d) {
             Put(d / "f.dat", "old", 0444);
             return (d / "f.dat").string();
         },
         // Root may write any file: the mode is kept. Anyone else is refused.
         IsRoot(),
         [](const fs::path& d) {
             EXPECT_EQ(Slurp(d / "f.dat"), IsRoot() ? kNew : "old");
             EXPECT_EQ(Lstat(d / "f.dat").st_mode, S_IFREG | 0444);
         },
         {"f.dat"}, "Permission denied"},
        {"OtherOwnerIsKept",
         [](auto&, const fs::path& d) -> std::string {
             if (!IsRoot()) return "";
             Put(d / "f.dat", "old", 0600);
             // The two ids differ from each other, so swapping owner and group would be noticed.
             // They need not belong to real accounts.
             if (::chown((d / "f.dat").c_str(), 4321, 4322) != 0) return "";
             return (d / "f.dat").string();
         },
         true,
         [](const fs::path& d) {
             const struct stat st = Lstat(d / "f.dat");
             EXPECT_EQ(Slurp(d / "f.dat"), kNew);
             EXPECT_EQ(st.st_uid, 4321u);
             EXPECT_EQ(st.st_gid, 4322u);
             EXPECT_EQ(st.st_mode, S_IFREG | 0600);
         },
         {"f.dat"}},
        // A replacing save makes a new file: a hard link keeps the old text.
        {"HardLinkIsSplit",
         [](auto&, const fs::path& d) {
             Put(d / "f.dat", "old", 0600);
             fs::create_hard_link(d / "f.dat", d / "g.dat");
             return (d / "f.dat").string();
         },
         true,
         [](const fs::path& d) {
             EXPECT_EQ(Slurp(d / "f.dat"), kNew);
             EXPECT_EQ(Slurp(d / "g.dat"), "old");
         },
         {"f.dat", "g.dat"}},
        {"SymbolicLink",
         [](auto&, const fs::path& d) {
             Put(d / "real.dat", "old", 0600);
             // The target is relative, so it counts from the link's folder, not from the process's
             // working directory.
             fs::create_symlink("real.dat", d / "link.dat");
             return (d / "link.dat").string();
         },
         true,
         [](const fs::path& d) {
             ASSERT_TRUE(fs::is_symlink(d / "link.dat"));
             EXPECT_EQ(fs::read_symlink(d / "link.dat"), "real.dat");
             EXPECT_EQ(Slurp(d / "real.dat"), kNew);
             EXPECT_EQ(Lstat(d / "real.dat").st_mode, S_IFREG | 0600);
         },
         {"link.dat", "real.dat"}},
        {"ChainOfRelativeLinksIntoAnotherFolder",
         [](auto&, const fs::path& d) {
             fs::create_directory(d / "sub");
             Put(d / "real.dat", "old");
             fs::create_symlink("sub/hop", d / "link.dat");
             // link.dat leads to sub/hop, whose "../real.dat" counts from sub and so reaches
             // real.dat in the scratch folder. Resolved from the scratch folder instead, it would
             // point outside it.
             fs::create_symlink("../real.dat", d / "sub" / "hop");
             return (d / "link.dat").string();
         },
         true,
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "link.dat"));
             EXPECT_TRUE(fs::is_symlink(d / "sub" / "hop"));
             EXPECT_EQ(Slurp(d / "real.dat"), kNew);
         },
         {"link.dat", "real.dat", "sub", "sub/hop"}},
        {"DanglingLinkCreatesItsTarget",
         [](auto&, const fs::path& d) {
             fs::create_symlink("made.dat", d / "link.dat");
             return (d / "link.dat").string();
         },
         true,
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "link.dat"));
             // symlink_status does not follow links, so the target itself must be a regular file.
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d / "made.dat")));
             EXPECT_EQ(Slurp(d / "made.dat"), kNew);
         },
         {"link.dat", "made.dat"}},
        {"LinkLoop",
         [](auto&, const fs::path& d) {
             fs::create_symlink("b", d / "a");
             fs::create_symlink("a", d / "b");
             return (d / "a").string();
         },
         false, [](const fs::path& d) { EXPECT_TRUE(fs::is_symlink(d / "a")); }, {"a", "b"}, "symbolic links"},
        {"Directory",
         [](auto&, const fs::path& d) {
             // The inner folder makes the destination non-empty, so the check also shows that its
             // contents survive the refusal.
             fs::create_directories(d / "folder" / "keep");
             return (d / "folder").string();
         },
         false, [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "folder" / "keep")); },
         {"folder", "folder/keep"}, "Is a directory"},
        {"LinkToDirectory",
         [](auto&, const fs::path& d) {
             fs::create_directory(d / "folder");
             fs::create_directory_symlink("folder", d / "link");
             return (d / "link").string();
         },
         false, [](const fs::path& d) { EXPECT_TRUE(fs::is_symlink(d / "link")); }, {"folder", "link"},
         "Is a directory"},
        {"Socket",
         [](auto&, const fs::path& d) -> std::string {
             const std::string p = (d / "sock").string();
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             // The path and its closing zero must both fit in sun_path; a longer temporary path
             // skips the case.
             if (p.size() >= sizeof addr.sun_path) return "";
             std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
             // Closing the descriptor leaves the socket's name in the folder, which is all this
             // case needs.
             if (s >= 0) ::close(s);
             return bound ? p : "";
         },
         false, [](const fs::path& d) { EXPECT_TRUE(fs::is_socket(d / "sock")); }, {"sock"}, "socket"},
        {"FifoWithoutReader",
         [](auto&, const fs::path& d) {
             ::mkfifo((d / "fifo").c_str(), 0600);
             // A blocking open for writing would wait for a reader that never comes, so this case
             // also requires the save to return.
             return (d / "fifo").string();
         },
         false, [](const fs::path& d) { EXPECT_TRUE(fs::is_fifo(d / "fifo")); }, {"fifo"}, "FIFO"},
        {"NullDevice", [](SafeFileWriterTest& t, const fs::path&) { return t.Device("null", 1, 3); }, true,
         [](const fs::path& d) { EXPECT_TRUE(fs::is_character_file(d / "null")); }, {"null"}},
        // Stands in for a full file system: every write fails with no space left.
        {"FullDevice", [](SafeFileWriterTest& t, const fs::path&) { return t.Device("full", 1, 7); }, false,
         [](const fs::path& d) { EXPECT_TRUE(fs::is_character_file(d / "full")); }, {"full"}, "No space left"},
        {"WritableFileInUnwritableFolder",
         [](SafeFileWriterTest& t, const fs::path&) { return t.FileInUnwritableFolder("old text that is longer"); },
         true,
         [](const fs::path& d) {
             // The old text has 23 characters and the new one 9, so writing in place without
             // cutting the file would leave 14 old characters behind.
             EXPECT_EQ(Slurp(d / "locked" / "f.dat"), kNew);
             EXPECT_EQ(Lstat(d / "locked" / "f.dat").st_mode, S_IFREG | 0640);
         },
         {"locked", "locked/f.dat"}},
        {"MissingFolder", [](auto&, const fs::path& d) { return (d / "no" / "f.dat").string(); }, false,
         [](const fs::path&) {}, {}, "No such file"},
        {"LongestName",
         [](auto&, const fs::path& d) {
             Put(d / Name255(), "old", 0600);
             return (d / Name255()).string();
         },
         true,
         [](const fs::path& d) {
             EXPECT_EQ(Slurp(d / Name255()), kNew);
             EXPECT_EQ(Lstat(d / Name255()).st_mode, S_IFREG | 0600);
         },
         {Name255()}},
    };
}

class SaveTo : public SafeFileWriterTest, public ::testing::WithParamInterface<DestinationCase> {};

void RunCase(SafeFileWriterTest& t, const DestinationCase& c) {
    const std::string path = c.make(t, t.dir);
    // The skip returns from this function only, so a caller that changed the temporary-file
    // setting still restores it.
    if (path.empty()) GTEST_SKIP() << "this destination cannot be made here";
    const Outcome o = Save(path, kNew);
    // Not fatal, so the state of the folder is still checked after a wrong answer.
    EXPECT_EQ(o.ok, c.ok) << o.error;
    if (!c.ok) {
        EXPECT_NE(o.error.find(c.reason), std::string::npos) << o.error;
    }
    c.check(t.dir);
    // The expected names are sorted in a copy, as the case is const, and a leftover temporary file
    // would show up as an extra name.
    EXPECT_EQ(t.Entries(), [&] {
        auto e = c.entries;
        std::sort(e.begin(), e.end());
        return e;
    }());
}

TEST_P(SaveTo, Destination) { RunCase(*this, GetParam()); }

TEST_P(SaveTo, DestinationWithNamedTemporaryFiles) {
    // The setting is made on the class, not on one writer, so it must be turned back on for later
    // tests.
    SafeFileWriter::AllowUnnamedTemporaries(false);
    RunCase(*this, GetParam());
    SafeFileWriter::AllowUnnamedTemporaries(true);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveTo, ::testing::ValuesIn(Destinations()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- FIFOs, abandoned saves, signals ------------------------------------------------------------

TEST_F(SafeFileWriterTest, FifoIsWrittenInPlaceForItsReader) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // More than a pipe holds, so the writer must wait for the reader.
    const std::string text(1 << 20, 'x');
    // Opened without blocking because a blocking open would wait for a writer, and this same
    // thread opens that later.
    const int rd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(rd, 0);
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(fifo.string())) << w.Error();
    ::fcntl(rd, F_SETFL, ::fcntl(rd, F_GETFL) & ~O_NONBLOCK);
    std::string got;
    // Blocking mode is restored before this starts; otherwise an empty pipe would make read fail
    // and end the loop early. The loop finishes when the write end is closed.
    std::thread reader([&] {
        char buf[65536];
        ssize_t n;
        while ((n = ::read(rd, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    });
    w.Stream() << text;
    EXPECT_TRUE(w.Commit()) << w.Error();
    // The writer is still in scope here, so the join returns only if Commit itself closed the
    // FIFO.
    reader.join();
    ::close(rd);
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Entries(), std::vector<std::string>{"fifo"});
}

TEST_F(SafeFileWriterTest, FifoWhoseReaderLeavesFailsWithoutEndingTheProgram) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // This reader exists only so that Open is accepted; it is closed before anything is written.
    const int rd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(rd, 0);
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(fifo.string())) << w.Error();
    ::close(rd);
    w.Stream() << std::string(1 << 20, 'x');
    // Writing to a pipe without readers raises SIGPIPE, which by default ends the process.
    // Reaching this line shows that it did not, and the failure is reported as an error instead.
    EXPECT_FALSE(w.Commit());
    EXPECT_NE(w.Error().find("Broken pipe"), std::string::npos) << w.Error();
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(SafeFileWriterTest, AbandonedSaveKeepsTheOldFile) {
    for (bool unnamed : {true, false}) {
        SafeFileWriter::AllowUnnamedTemporaries(unnamed);
        Put(dir / "f.dat", "old");
        {
            // The inner scope destroys the writer without a Commit before the folder is checked.
            SafeFileWriter w;
            ASSERT_TRUE(w.Open((dir / "f.dat").string()));
            // more than the writer buffers, so part of it is already written
            w.Stream() << std::string(1 << 20, 'x');
        }
        EXPECT_EQ(Slurp(dir / "f.dat"), "old") << unnamed;
        EXPECT_EQ(Entries(), std::vector<std::string>{"f.dat"}) << unnamed;
    }
    SafeFileWriter::AllowUnnamedTemporaries(true);
}

TEST_F(SafeFileWriterTest, InPlaceSaveLosesNothingUntilItWrites) {
    const std::string path = FileInUnwritableFolder("old");
    if (path.empty()) GTEST_SKIP() << "no unwritable folder can be made here";
    {
        SafeFileWriter w;
        ASSERT_TRUE(w.Open(path)) << w.Error();
        // Short on purpose, unlike the megabyte in the test above: this text is still buffered
        // when the writer goes away, so the old file must not have been emptied by Open.
        w.Stream() << "abandoned";
    }
    EXPECT_EQ(Slurp(path), "old");
    // a shorter text leaves nothing of the longer old one
    EXPECT_TRUE(Save(path, "ab").ok);
    // Without cutting the file, "ab" over "old" would read "abd".
    EXPECT_EQ(Slurp(path), "ab");
}

TEST_F(SafeFileWriterTest, LargeTextInPiecesAndBlocks) {
    std::string expected;
    SafeFileWriter w;
    ASSERT_TRUE(w.Open((dir / "big.dat").string()));
    // The pieces add up to 588890 bytes, so buffered text is written out many times along the way.
    for (int i = 0; i < 100000; ++i) {
        const std::string piece = std::to_string(i) + ' ';
        w.Stream() << piece;
        expected += piece;
    }
    // One large write between small ones shows that text already buffered goes out before the
    // block, and the ending after it.
    const std::string block(700000, 'b');
    w.Stream().write(block.data(), static_cast<std::streamsize>(block.size()));
    w.Stream() << "end\n";
    expected += block + "end\n";
    ASSERT_TRUE(w.Commit()) << w.Error();
    EXPECT_EQ(Slurp(dir / "big.dat"), expected);
}

// A save cut short by a signal leaves the old file and no temporary file.
TEST_F(SafeFileWriterTest, KilledSaveLeavesNoTemporaryFile) {
    // forked, not run again: the child saves into this test's own folder
    ::testing::FLAGS_gtest_death_test_style = "fast";
    // SIGKILL cannot be caught, so it is paired with the unnamed temporary, which vanishes with
    // its last descriptor. A named one has to be removed by the process itself, hence the signals
    // that can be handled.
    struct Kill {
        bool unnamed;
        int sig;
    } kills[] = {{true, SIGKILL}, {false, SIGTERM}, {false, SIGINT}};
    for (const Kill k : kills) {
        Put(dir / "f.dat", "old");
        const std::string path = (dir / "f.dat").string();
        // The child must die of the signal itself: exit code 3 means Open was refused, 4 that the
        // signal was survived, and both fail the test.
        EXPECT_EXIT(
            {
                SafeFileWriter::AllowUnnamedTemporaries(k.unnamed);
                SafeFileWriter w;
                if (!w.Open(path)) std::_Exit(3);
                w.Stream() << std::string(1 << 20, 'x');
                ::raise(k.sig);
                std::_Exit(4);
            },
            ::testing::KilledBySignal(k.sig), "")
            << k.sig;
        // EXPECT_EXIT waits for the child, so the folder is examined after its death.
        EXPECT_EQ(Slurp(dir / "f.dat"), "old");
        EXPECT_EQ(Entries(), std::vector<std::string>{"f.dat"}) << k.sig << " " << k.unnamed;
    }
}

} // namespace
