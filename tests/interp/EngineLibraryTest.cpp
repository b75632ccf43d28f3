// The engine library as its caller sees it: loaded with dlopen, three C functions.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "common/Programs.h"

namespace {

const char* const kLibrary = NIMBREL_BINARY_DIR "/lib/libNB3.so";

using SendFn = int (*)(const char*);
using TextFn = const char* (*)();

TEST(InterpEngineLib, OneInterpreterBehindThreeFunctions) {
    void* lib = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto send = reinterpret_cast<SendFn>(::dlsym(lib, "_nbSendCommand"));
    auto result = reinterpret_cast<TextFn>(::dlsym(lib, "_nbGetResultString"));
    auto error = reinterpret_cast<TextFn>(::dlsym(lib, "_nbGetErrorString"));
    ASSERT_TRUE(send && result && error);

    EXPECT_EQ(result(), nullptr); // no text before the first is set
    EXPECT_EQ(error(), nullptr);

    // The caller's buffer is freed right after the call: the engine keeps copies.
    {
        std::string command = "query aliasexists d";
        EXPECT_EQ(send(command.c_str()), 1);
        command.assign(command.size(), 'X');
    }
    ASSERT_NE(result(), nullptr);
    EXPECT_STREQ(result(), "false");
    EXPECT_EQ(error(), nullptr);

    EXPECT_EQ(send("frobnicate"), -1);
    EXPECT_STREQ(error(), "Unknown command");
    EXPECT_STREQ(result(), "false");
    EXPECT_EQ(send(nullptr), -1);
    EXPECT_EQ(error(), std::string("Unknown command"));
    EXPECT_EQ(send("purge"), 0);

    // No command ends the process, whatever it is given.
    EXPECT_EQ(send(("query aliasexists " + std::string(100000, 'a')).c_str()), -1);
    EXPECT_STREQ(error(), "value of tag aliasexists is longer than 80 characters");

    // A second load gives the same interpreter.
    void* again = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    ASSERT_EQ(again, lib);
    auto error2 = reinterpret_cast<TextFn>(::dlsym(again, "_nbGetErrorString"));
    EXPECT_STREQ(error2(), "value of tag aliasexists is longer than 80 characters");
    ::dlclose(again);
    ::dlclose(lib);
}

TEST(InterpEngineLib, ExportsExactlyTheThreeEntryPoints) {
    std::string command = std::string("nm -D --defined-only '") + kLibrary + "' 2>&1";
    nimbrel::testing::PipeResult nm = nimbrel::testing::ReadCommand(command);
    ASSERT_TRUE(nm.started);
    const std::string& out = nm.output;
    ASSERT_EQ(nm.raw, 0) << out;

    std::set<std::string> symbols;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string address, type, name;
        if (!(words >> address >> type >> name)) continue;
        if (type == "A") continue; // version nodes, if any
        symbols.insert(name);
    }
    EXPECT_EQ(symbols, (std::set<std::string>{"_nbSendCommand", "_nbGetResultString", "_nbGetErrorString"}))
        << out;
}

} // namespace
