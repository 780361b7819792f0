/*
 * Pins down the order in which the folder is chosen: SORVANE_WINDIR as it stands, then sorvane in
 * an absolute XDG_CONFIG_HOME, then .config/sorvane in HOME or, failing that, in the password
 * entry's home. Each row sets all three variables anew within one process, so an answer remembered
 * from an earlier row would fail.
 */
#include "platform/WindowsDirectory.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

using platform::windowsDirectory;

namespace {

using testing_support::ScopedVariable;

// Reads the account's entry and not HOME, so the expected value doesn't depend on the variable
// under test.
std::string passwordHome()
{
    const passwd *entry = getpwuid(getuid());
    return entry ? entry->pw_dir : "";
}

struct DirectoryCase
{
    const char *name;
    // nullopt stands for an unset variable, "" for an empty one.
    std::optional<std::string> windir;
    std::optional<std::string> configHome;
    std::optional<std::string> home;
    std::string expected;
};

} // namespace

TEST(WindowsDirectory, FollowsTheEnvironmentOnEveryCall)
{
    const DirectoryCase cases[] = {
        {"SORVANE_WINDIR wins", "/w/dir", "/xdg", "/home/u", "/w/dir"},
        {"empty SORVANE_WINDIR is ignored", "", "/xdg", "/home/u", "/xdg/sorvane"},
        {"XDG_CONFIG_HOME when absolute", std::nullopt, "/xdg", "/home/u", "/xdg/sorvane"},
        {"relative XDG_CONFIG_HOME is ignored", std::nullopt, "xdg", "/home/u",
         "/home/u/.config/sorvane"},
        {"empty XDG_CONFIG_HOME is ignored", std::nullopt, "", "/home/u",
         "/home/u/.config/sorvane"},
        {"HOME without XDG_CONFIG_HOME", std::nullopt, std::nullopt, "/home/u",
         "/home/u/.config/sorvane"},
        {"password entry without HOME", std::nullopt, std::nullopt, std::nullopt,
         passwordHome() + "/.config/sorvane"},
        {"password entry with empty HOME", std::nullopt, std::nullopt, "",
         passwordHome() + "/.config/sorvane"},
        {"SORVANE_WINDIR ending in a separator", "/w/dir/", "/xdg", "/home/u", "/w/dir/"},
        {"XDG_CONFIG_HOME ending in a separator", std::nullopt, "/xdg/", "/home/u", "/xdg/sorvane"},
        {"HOME ending in a separator", std::nullopt, std::nullopt, "/home/u/",
         "/home/u/.config/sorvane"},
    };
    for (const DirectoryCase &row : cases) {
        const ScopedVariable windir("SORVANE_WINDIR", row.windir);
        const ScopedVariable configHome("XDG_CONFIG_HOME", row.configHome);
        const ScopedVariable home("HOME", row.home);
        // Path equality sees a trailing separator, so "/w/dir/" must come back with it, while
        // "/xdg/" gives "/xdg/sorvane" without doubling it.
        EXPECT_EQ(windowsDirectory(), std::filesystem::path(row.expected)) << row.name;
        // Byte for byte what the path object would give, as messages show it.
        EXPECT_EQ(platform::windowsDirectoryFile("SORVTAB.ini"),
                  (std::filesystem::path(row.expected) / "SORVTAB.ini").string())
            << row.name;
    }
}
