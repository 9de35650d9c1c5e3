/*
 * Checks that the module-path helpers tell the running test program apart from the C library, and
 * that the UTC time formatter keeps the classic locale, has no length limit and handles an empty
 * format. It also checks that the local-time formatter follows the TZ environment variable.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/base/LocalTime.h"
#include "platform/base/ModulePath.h"

namespace {

// A function whose address lies in the test program itself, so the module containing it must be
// the executable.
void MarkerInThisProgram() {}

TEST(ModulePath, FindsTheRunningProgram) {
    const std::string executable = leaf::GetExecutablePath();
    ASSERT_FALSE(executable.empty());
    EXPECT_EQ(std::filesystem::path(executable).filename(), "test_platform_base");
    EXPECT_EQ(leaf::GetModulePath(reinterpret_cast<const void*>(&MarkerInThisProgram)), executable);
    // An address inside the C library belongs to a shared object, not to the program.
    const std::string library = leaf::GetModulePath(reinterpret_cast<const void*>(&getpid));
    EXPECT_NE(library, executable);
    EXPECT_NE(library.find("libc"), std::string::npos) << library;
}

TEST(LocalTime, FormatsInClassicLocaleWithoutLimit) {
    // 86400 seconds a day times 365 days is 31,536,000 seconds after the epoch.
    const time_t when = 86400 * 365;  // 1971-01-01 00:00:00 UTC
    EXPECT_EQ(leaf::FormatUtcTime(when, "%Y-%m-%d %H:%M:%S %a %b"), "1971-01-01 00:00:00 Fri Jan");
    std::string longFormat;
    for (int i = 0; i < 2000; ++i)
        longFormat += "%Y";
    // Each "%Y" gives a four-digit year, so 2000 of them make 8000 characters, more than a small
    // fixed buffer would hold.
    EXPECT_EQ(leaf::FormatUtcTime(when, longFormat.c_str()).size(), 8000u);
    EXPECT_EQ(leaf::FormatUtcTime(when, ""), "");

    const char* previous = std::getenv("TZ");
    // Copied because the later setenv may change the storage that getenv returned.
    const std::string saved = previous ? previous : "";
    // In POSIX TZ syntax "UTC-2" is two hours east of UTC, so midnight UTC reads as 02:00 local.
    setenv("TZ", "UTC-2", 1);
    tzset();
    const std::string local = leaf::FormatLocalTime(when, "%H:%M");
    // TZ is restored before the check, so a failing expectation still leaves the environment as it
    // was.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(local, "02:00");
}

}  // namespace
