/*
 * Runs a program in a child process and reports its exit code, its times and peak memory from the
 * kernel's resource usage, and its standard output. The output goes to a temporary file rather
 * than a pipe, and is read back only after the child has ended. This way a child that writes more
 * than a pipe holds cannot block while the parent waits for it.
 */
#include "bench/support/ChildRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace leaf::bench {

using Clock = std::chrono::steady_clock;

ChildRun RunChild(const std::vector<std::string>& arguments, bool quiet) {
    ChildRun run;
    char outputTemplate[] = "/tmp/bench-out-XXXXXX";
    int output = mkstemp(outputTemplate);
    if (output < 0)
        return run;
    // Unlinked at once, so the file lives only through the open descriptor and nothing is left in
    // /tmp on any return path.
    unlink(outputTemplate);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp takes non-const char pointers, so argv points into these copies, which must
    // live until the spawn has returned.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    auto start = Clock::now();
    pid_t child = 0;
    run.started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (run.started) {
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) == child) {
            run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // A child ended by a signal reports 128 plus its number (SIGKILL, 9, gives 137), so
            // Succeeded is false for it.
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            run.userSeconds =
                static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
            run.systemSeconds =
                static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
            run.cpuSeconds = run.userSeconds + run.systemSeconds;
            // On Linux ru_maxrss is in kilobytes; 524288 gives 512 megabytes.
            run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
        }
    }
    // The child shared this descriptor's offset and left it at the end, so it must rewind before
    // reading. When the spawn failed, the read finds nothing.
    lseek(output, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n = read(output, buffer, sizeof buffer); n > 0; n = read(output, buffer, sizeof buffer))
        run.output.append(buffer, static_cast<size_t>(n));
    close(output);
    return run;
}

}  // namespace leaf::bench
