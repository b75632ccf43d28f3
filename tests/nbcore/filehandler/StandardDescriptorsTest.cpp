// A program's start: standard descriptors it was started without.
#include "nbcore/filehandler/StandardDescriptors.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A program started with some of 0, 1 and 2 closed gets /dev/null on them, so
// the next file it opens never takes their place; open ones stay as they are.
TEST(StandardDescriptors, ClosedOnesGetTheNullDevice) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    const std::vector<std::vector<int>> closedSets = {{0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
    for (const auto& closed : closedSets) {
        const auto start = [&] {
            struct stat before[3] {};
            for (int fd = 0; fd < 3; ++fd) ::fstat(fd, &before[fd]);
            for (const int fd : closed) ::close(fd);
            nimbrel::OpenClosedStandardDescriptors();
            for (int fd = 0; fd < 3; ++fd) {
                struct stat now {};
                if (::fstat(fd, &now) != 0) std::_Exit(10 + fd);
                const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
                const struct stat& want = wasClosed ? null : before[fd];
                if (now.st_ino != want.st_ino || now.st_dev != want.st_dev || now.st_rdev != want.st_rdev)
                    std::_Exit(20 + fd);
            }
            const int next = ::open("/dev/zero", O_RDONLY);
            std::_Exit(next > 2 ? 0 : 30);
        };
        EXPECT_EXIT(start(), ::testing::ExitedWithCode(0), "") << closed.size();
    }
}

} // namespace
