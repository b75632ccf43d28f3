// Values at the edge of the double range in a data-set file: what is written reads back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "nbcore/filehandler/Filer.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

TEST(DataFileRange, LargestValuesAreWrittenSoThatTheyReadBack) {
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("nimbrel_datarange_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "edge.dat").string();
    const double justBelow = 1.797693134862315e308;           // 15 digits: ...231e+308
    const double justAbove = std::nextafter(justBelow, HUGE_VAL); // 15 digits would be ...232e+308
    // DBL_MAX is about 1.7976931348623157e308, so 15 digits would round it up to
    // 1.79769313486232e+308, which lies above the largest double and could not be read back. The
    // rows put the edge on both signs.
    const double values[][2] = {{DBL_MAX, -DBL_MAX}, {justBelow, -justAbove}, {1e308, -DBL_MIN}};
    Data set(3, 1, 1, false);
    for (const auto& row : values) set.AddRow(&row[0], &row[1], nullptr);

    Filer filer;
    ASSERT_EQ(filer.WriteDataFile(path, &set, nullptr), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The first two rows come out alike: DBL_MAX and justAbove are cut down to ...231 instead of
    // being rounded up, and justBelow rounds there by itself.
    EXPECT_NE(text.find("1.79769313486231e+308   -1.79769313486231e+308 \n"
                        "1.79769313486231e+308   -1.79769313486231e+308 \n"),
              std::string::npos)
        << text;

    std::unique_ptr<Data> back;
    ASSERT_EQ(filer.ReadDataFile(path, back), 0);
    ASSERT_EQ(back->RowsHeld(), 3);
    EXPECT_EQ(back->InputsOf(0)[0], 1.79769313486231e308);
    EXPECT_EQ(back->OutputsOf(1)[0], -1.79769313486231e308);
    EXPECT_EQ(back->InputsOf(2)[0], 1e308);
    // Written again, the file is the same.
    const std::string again = (dir / "again.dat").string();
    // The values read back have at most 15 digits, so a second write must not move them again.
    // This also covers -DBL_MIN, which is not compared on its own above.
    ASSERT_EQ(filer.WriteDataFile(again, back.get(), nullptr), 0);
    std::ifstream in2(again, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in2), std::istreambuf_iterator<char>()), text);
    fs::remove_all(dir);
}

} // namespace
