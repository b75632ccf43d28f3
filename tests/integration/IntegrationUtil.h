#pragma once
// Helpers for the round trips between the programs: a scratch folder per test,
// the real programs run in it, and a live NB3 console driven line by line.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace nimbrel::integration {

// A private folder per test, removed afterwards.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    const std::filesystem::path& Dir() const { return dir_; }
    std::string Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

private:
    std::filesystem::path dir_;
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs <build>/bin/<program> with the arguments in the folder, stdin empty.
RunResult RunProgram(const Scratch& dir, const std::string& program, const std::vector<std::string>& args);

// A running NB3 console in the folder: each Send writes one line and returns the
// reply printed before the next prompt, without its line end ("OK", "Result: ...",
// "Error: ..."). The standard error stream goes to a file of the folder.
class Console {
public:
    explicit Console(const Scratch& dir);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    std::string Send(const std::string& line);
    std::string operator()(const std::string& line) { return Send(line); }
    // The text of a "Result: " reply; a test failure for any other reply.
    std::string Result(const std::string& line);
    // Sends "quit" and waits for the program; its exit status.
    int Quit();
    // Sends the signal and waits for the program; its wait status.
    int Interrupt(int signal);

private:
    std::string ReadToPrompt();
    pid_t pid_ = -1;
    int in_ = -1;  // the console's standard input
    int out_ = -1; // its standard output
};

// The same lines through the engine library (loaded by path, three C functions),
// each reply written as the console writes it.
std::vector<std::string> EngineLibraryReplies(const std::vector<std::string>& lines);

// Parsing of replies and program output.
double Number(const std::string& text);                                 // the whole text as a number
std::vector<double> RealList(const std::string& reply, const std::string& tag); // "{a, b}" after the tag
double RmsError(const std::string& jorvelOutput);                         // "RMS Error = x"
std::vector<std::string> Lines(const std::string& text);

// Rows of a data set read through the console: "resetdata", then one
// "query getnextrow" per row held.
std::vector<std::string> Rows(Console& nb, const std::string& alias);

// The RMS error of outputs against targets (rows of equal length), as the
// library's error object defines it.
double Rms(const std::vector<std::vector<double>>& targets, const std::vector<std::vector<double>>& outputs);

} // namespace nimbrel::integration
