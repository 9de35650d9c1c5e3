// A program run to its end in a child process, for the benchmarks that measure each
// step in a process of its own.
#pragma once

#include <string>
#include <vector>

namespace leaf::bench {

// What a child process did: its exit status, wall-clock seconds, processor seconds
// (user and system) and peak memory.
struct ChildRun {
    bool started = false;
    int exitCode = -1;
    double seconds = 0;
    double cpuSeconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    double peakMegabytes = 0;
    std::string output;  // what it wrote to its standard output

    bool Succeeded() const { return started && exitCode == 0; }
};

// Runs `arguments` (the program, found on the PATH, then its arguments) to its end; with
// `quiet` its standard error goes to /dev/null.
ChildRun RunChild(const std::vector<std::string>& arguments, bool quiet);

}  // namespace leaf::bench
