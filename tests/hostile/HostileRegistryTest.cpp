/*
 * Feeds damaged, oversized and nonsensical system.reg files to the registry functions and checks
 * that a lookup ends in the right value or in none. Each test writes the file into a temporary
 * Windows directory, then asks through msinfoPath, which opens the key, queries the value and
 * closes the key again. Two of the tests also check that reading leaves the file or its directory
 * as it was.
 */
#include "platform/registry/Registry.h"
#include "tests/hostile/RunLine.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

namespace fs = std::filesystem;
using namespace platform;
using testing_support::TempEnvironment;

namespace {

constexpr const char *MsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

// The key here must match MsinfoKey under HKEY_LOCAL_MACHINE, or msinfoPath finds nothing.
const std::string Export = "REGEDIT4\r\n\r\n"
                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
                           "\"PATH\"=\"/usr/bin/hardinfo\"\r\n";

// The "PATH" value of the MSINFO key as the about box asks for it: nullopt when
// the key or the value is not there. Fails the test on any answer the registry
// functions do not give.
std::optional<std::string> msinfoPath()
{
    RegistryHandle key = 0;
    const RegistryResult opened = regOpenKeyEx(HKEY_LOCAL_MACHINE, MsinfoKey, 0, KEY_READ, &key);
    EXPECT_TRUE(opened == ERROR_SUCCESS || opened == ERROR_FILE_NOT_FOUND ||
                opened == ERROR_ACCESS_DENIED)
        << opened;
    if (opened != ERROR_SUCCESS)
        return std::nullopt;
    std::uint32_t type = 0;
    unsigned char data[1024];
    // Goes in as the room in data and comes back as the bytes used, the closing NUL included: 18
    // for "/usr/bin/hardinfo", of which the last line returns 17.
    std::uint32_t size = sizeof data;
    const RegistryResult queried = regQueryValueEx(key, "PATH", &type, data, &size);
    // Closed before the result is looked at, so that a missing value does not leave the key open.
    EXPECT_EQ(regCloseKey(key), ERROR_SUCCESS);
    if (queried != ERROR_SUCCESS)
        return std::nullopt;
    EXPECT_LE(size, sizeof data);
    // The test for zero must come before data[size - 1], where size - 1 would wrap around.
    if (type != REG_SZ || size == 0 || data[size - 1] != '\0')
        return std::string("not a text");
    return std::string(reinterpret_cast<const char *>(data), size - 1);
}

std::string hugeExport()
{
    std::string text = "REGEDIT4\n\n";
    for (int i = 0; i < 100000; ++i)
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor" + std::to_string(i) + "]\n\"Name\"=\"" +
                std::string(64, 'v') + "\"\n";
    // The wanted key comes last, behind 100,000 others, and brings a second REGEDIT4 line and CRLF
    // ends into a file that had LF ends so far.
    return text + Export;
}

std::string binaryJunk()
{
    // The fixed seed yields the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(12);
    std::string junk(1 << 16, '\0');
    for (char &c : junk)
        c = char(random());
    return junk;
}

} // namespace

TEST(HostileRegistry, ATruncatedFileGivesTheWholeValueOrNone)
{
    for (std::size_t length = 0; length <= Export.size(); ++length) {
        TempEnvironment environment;
        environment.writeStore("");
        const fs::path file = environment.windowsDirectory() / "system.reg";
        const std::string text = Export.substr(0, length);
        testing_support::writeFile(file, text);
        const std::optional<std::string> path = msinfoPath();
        // No value is a fair answer for a cut file, but a partial one is not: a cut after
        // "/usr/bin/hard must not give that shorter path.
        if (path) {
            EXPECT_EQ(*path, "/usr/bin/hardinfo") << length;
        }
        EXPECT_EQ(testing_support::readFile(file), text) << "only ever read";
    }
}

TEST(HostileRegistry, AHugeFileStillGivesItsValue)
{
    TempEnvironment environment;
    environment.writeStore("");
    testing_support::writeFile(environment.windowsDirectory() / "system.reg", hugeExport());
    EXPECT_EQ(msinfoPath(), "/usr/bin/hardinfo");
}

TEST(HostileRegistry, JunkOrAFolderInPlaceOfTheFileGivesNoValue)
{
    TempEnvironment environment;
    environment.writeStore("");
    const fs::path file = environment.windowsDirectory() / "system.reg";
    testing_support::writeFile(file, binaryJunk());
    EXPECT_EQ(msinfoPath(), std::nullopt);
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(msinfoPath(), std::nullopt);
    EXPECT_EQ(testing_support::tree(environment.windowsDirectory()),
              (std::set<fs::path>{environment.storePath(), file}));
}
