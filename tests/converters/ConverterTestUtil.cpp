#include "converters/ConverterTestUtil.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "nbcore/filehandler/Filer.h"

namespace nimbrel::testing {

namespace {
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
} // namespace

void ConverterTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("nbconv_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

void ConverterTest::TearDown() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string ConverterTest::Write(const std::string& name, const std::string& text) const {
    std::string path = Path(name);
    std::ofstream f(path, std::ios::binary);
    f << text;
    return path;
}

std::string ConverterTest::Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

RunResult ConverterTest::Run(const std::string& program, const std::vector<std::string>& args) const {
    std::string cmd = Quote(std::string(NIMBREL_BINARY_DIR) + "/bin/" + program);
    for (const auto& a : args) cmd += " " + Quote(a);
    std::string out = Path("run.out"), err = Path("run.err");
    cmd += " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
    int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Read(out);
    r.err = Read(err);
    return r;
}

std::unique_ptr<Data> ConverterTest::ReadSet(const std::string& path) {
    Filer filer;
    std::unique_ptr<Data> set;
    int rc = filer.ReadDataFile(path, set);
    EXPECT_EQ(rc, 0) << path;
    return set;
}

std::vector<std::vector<double>> Rows(const Data& set) {
    std::vector<std::vector<double>> rows;
    set.ForEachRowOldestFirst([&](int32_t slot) {
        std::vector<double> row(set.InputsOf(slot), set.InputsOf(slot) + set.InputCount());
        row.insert(row.end(), set.OutputsOf(slot), set.OutputsOf(slot) + set.OutputCount());
        rows.push_back(row);
    });
    return rows;
}

} // namespace nimbrel::testing
