/*
 * Passes the tests' data sets and networks through the library's own file readers and writers, and
 * builds small data sets from rows written out in a test.
 */
#include "tools/ToolTestUtil.h"

#include "nbcore/filehandler/Filer.h"
#include "nbcore/filehandler/NetworkFiler.h"

namespace nimbrel::testing {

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
    // Only pointers are passed, so a row must hold inputs + outputs values; with 2 inputs the
    // outputs start at r[2].
    for (const auto& r : rows) set->AddRow(r.data(), r.data() + inputs, nullptr);
    return set;
}

} // namespace nimbrel::testing
