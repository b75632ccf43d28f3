#include "tools/ToolTestUtil.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "nbcore/filehandler/Filer.h"
#include "nbcore/filehandler/NetworkFiler.h"

namespace nimbrel::testing {

namespace {
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
} // namespace

void ToolTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    dir_ = std::filesystem::temp_directory_path() / ("nbtools_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

void ToolTest::TearDown() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string ToolTest::Write(const std::string& name, const std::string& text) const {
    std::string path = Path(name);
    std::ofstream f(path, std::ios::binary);
    f << text;
    return path;
}

std::string ToolTest::Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

RunResult ToolTest::Run(const std::string& program, const std::vector<std::string>& args) const {
    std::string cmd = "cd " + Quote(dir_.string()) + " && " + Quote(std::string(NIMBREL_BINARY_DIR) + "/bin/" + program);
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

std::unique_ptr<Data> ToolTest::ReadSet(const std::string& path) {
    Filer filer;
    std::unique_ptr<Data> set;
    int rc = filer.ReadDataFile(path, set);
    EXPECT_EQ(rc, 0) << path;
    return set;
}

void ToolTest::WriteSet(const std::string& path, const Data& set) {
    Filer filer;
    ASSERT_EQ(filer.WriteDataFile(path, &set, nullptr), 0) << path;
}

std::unique_ptr<TBasicNetwork> ToolTest::ReadNetwork(const std::string& path) {
    NetworkFiler filer;
    return filer.LoadNetwork(path);
}

void ToolTest::WriteNetwork(const std::string& path, TBasicNetwork& network) {
    NetworkFiler filer;
    filer.SaveNetwork(path, network);
}

std::string TestData(const std::string& name) { return std::string(NIMBREL_SOURCE_DIR) + "/tests/tools/data/" + name; }

std::unique_ptr<Data> MakeSet(int inputs, int outputs, const std::vector<std::vector<double>>& rows) {
    auto set = std::make_unique<Data>(static_cast<int32_t>(rows.size()), inputs, outputs, false);
    for (const auto& r : rows) set->AddRow(r.data(), r.data() + inputs, nullptr);
    return set;
}

} // namespace nimbrel::testing
