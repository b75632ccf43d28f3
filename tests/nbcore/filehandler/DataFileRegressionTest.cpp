// Inputs the fuzzer found that the data-set file mishandled.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "nbcore/filehandler/Filer.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

class DataFileRegression : public ::testing::Test {
protected:
    void SetUp() override {
        path = (fs::temp_directory_path() /
                ("nimbrel_datafile_regression_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat"))
                   .string();
    }
    void TearDown() override { fs::remove(path); }

    void Put(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }

    std::string path;
};

TEST_F(DataFileRegression, ValuesTooLargeForADoubleAreRefused) {
    // Kept as infinity they would be written as "inf", which no reader takes.
    for (const char* value : {"1e999", "-1e400", "1.5e309"}) {
        Put(std::string("[DataSet]\n[Rows = 1]\n[Inputs = 1]\n[ExpectedOutputs = 1]\n[Data]\n0.5 ") + value +
            "\n[~Data]\n[~DataSet]\n");
        std::unique_ptr<Data> set;
        try {
            Filer().ReadDataFile(path, set);
            ADD_FAILURE() << value << " accepted";
        } catch (const FileTools::Error& e) {
            EXPECT_STREQ(e.what(), "Number out of range") << value;
        }
    }
}

TEST_F(DataFileRegression, FirstLabelStartingWithTildeReadsBack) {
    // "[~at" read as the end tag "[~": the list was written but could not be read.
    Data set(3, 1, 0, true);
    const double in = 1;
    for (const char* first : {"~at", "~", "plain"}) {
        TLabelList labels(first, 1.0);
        labels.AppendLabel("~b", 0.5);
        set.AddRow(&in, nullptr, &labels);
    }
    std::ostringstream out;
    ASSERT_EQ(Filer().WriteData(out, &set, nullptr), FILER_SUCCESS);
    Put(out.str());
    std::unique_ptr<Data> back;
    ASSERT_EQ(Filer().ReadDataFile(path, back), FILER_SUCCESS);
    ASSERT_EQ(back->RowsHeld(), 3);
    for (int32_t r = 0; r < 3; ++r) {
        const TLabelList* a = set.GetLabels(r);
        const TLabelList* b = back->GetLabels(r);
        ASSERT_EQ(b->Count(), a->Count());
        for (int32_t i = 0; i < a->Count(); ++i) {
            EXPECT_EQ(b->Label(i).name, a->Label(i).name);
            EXPECT_EQ(b->Label(i).value, a->Label(i).value);
        }
    }
}

} // namespace

TEST_F(DataFileRegression, SetsHoldingValuesNoReaderTakesAreNotSaved) {
    // A diverged recall can hold inf or nan; saving it would report success for
    // a file that cannot be loaded. The old file stays as it was.
    Put("old");
    for (double bad : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        Data set(2, 1, 1, false);
        const double in = 0.5, out = 1.0;
        set.AddRow(&in, &out, nullptr);
        set.AddRow(&in, &bad, nullptr);
        EXPECT_EQ(Filer().WriteDataFile(path, &set, nullptr), FILER_BAD_ARGS);
        std::ifstream f(path);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "old");
    }
}
