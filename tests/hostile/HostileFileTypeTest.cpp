/*
 * Plants things such as FIFOs, links to devices, a folder and a socket where the store or the
 * registry file should be, and checks that they are refused with a message and left unchanged.
 * Each test walks the same table with a fresh Planted and skips an entry the system would not
 * make; the tests that look for changes compare describe() before and after. One test runs the
 * restorer as a separate program, while the others call the store and registry functions in this
 * process, where CaughtReports collects the messages.
 */
#include "platform/Report.h"
#include "platform/registry/Registry.h"
#include "store/Module1.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempEnvironment.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testing_support::TempEnvironment;
using testing_support::tree;

namespace {

// Something other than a store in the store's place (or the registry file's).
// Device nodes are made in a scratch folder beside it, never in /dev, and only
// linked to; `make` answers false where this system allows no mknod.
struct HostileFile
{
    const char *name;
    // Puts the object at `path`, with whatever it links to kept in `scratch`; a false answer makes
    // the tests pass over this entry.
    std::function<bool(const fs::path &path, const fs::path &scratch)> make;
    const char *type; // what the refusal calls it; nullptr for a regular file
};

// On Linux making such a device node needs a privilege, so for an ordinary user this answers false
// and the device entries are skipped.
bool makeDevice(const fs::path &node, unsigned minor)
{
    // Major 1 holds the memory devices: 3 null, 5 zero, 9 urandom.
    return ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

bool linkToDevice(const fs::path &path, const fs::path &scratch, unsigned minor)
{
    const fs::path node = scratch / ("device-" + std::to_string(minor));
    if (!makeDevice(node, minor))
        return false;
    fs::create_symlink(node, path);
    return true;
}

// A listening socket's name, which no open(2) can open; false when the path is
// too long for a socket address.
bool makeSocket(const fs::path &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The size must be strictly smaller, because strcpy also writes the closing NUL: a sun_path of
    // 108 bytes, as on Linux, takes a path of at most 107.
    if (path.native().size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (socket < 0)
        return false;
    // bind creates the name in the file system, and the name stays there after the descriptor is
    // closed.
    const bool bound =
        ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(socket);
    return bound;
}

const HostileFile HostileFiles[] = {
    {"a FIFO",
     [](const fs::path &path, const fs::path &) { return ::mkfifo(path.c_str(), 0600) == 0; },
     "a FIFO"},

    {"a link to a FIFO",
     [](const fs::path &path, const fs::path &scratch) {
         const fs::path fifo = scratch / "fifo";
         if (::mkfifo(fifo.c_str(), 0600) != 0)
             return false;
         fs::create_symlink(fifo, path);
         return true;
     },
     "a FIFO"},

    {"a link to a device like /dev/null",
     [](const fs::path &path, const fs::path &scratch) { return linkToDevice(path, scratch, 3); },
     "a character device"},

    {"a link to a device like /dev/zero",
     [](const fs::path &path, const fs::path &scratch) { return linkToDevice(path, scratch, 5); },
     "a character device"},

    {"a link to a device like /dev/urandom",
     [](const fs::path &path, const fs::path &scratch) { return linkToDevice(path, scratch, 9); },
     "a character device"},

    {"a device node in its place",
     [](const fs::path &path, const fs::path &) { return makeDevice(path, 5); },
     "a character device"},

    {"a folder", [](const fs::path &path, const fs::path &) { return fs::create_directory(path); },
     "a folder"},

    {"a socket", [](const fs::path &path, const fs::path &) { return makeSocket(path); },
     "a socket"},

    {"a 0-byte file",
     [](const fs::path &path, const fs::path &) {
         // An empty store is still a regular file, so this entry is the control case: it must be
         // read without any message and accept a write.
         testing_support::writeFile(path, "");
         return true;
     },
     nullptr},
};

// What is at `path` and what it leads to, links followed or not: type, device,
// inode and size, so that any replacement or change shows.
std::string describe(const fs::path &path)
{
    std::string text;
    struct stat status
    {};
    // lstat comes first, then stat: a link gives two different parts, while anything else gives
    // the same part twice. A link whose target is gone would end in "missing;".
    for (const bool follow : {false, true}) {
        if ((follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) {
            text += "missing;";
            continue;
        }
        // The inode shows a file replaced by renaming another over it, and st_rdev tells one
        // device node from another.
        text += std::to_string(status.st_mode & S_IFMT) + "/" + std::to_string(status.st_rdev) +
                "/" + std::to_string(status.st_ino) + "/" + std::to_string(status.st_size) + ";";
    }
    return text;
}

// A hostile file made in a fresh environment, in the store's place or the
// registry file's, with its scratch folder.
struct Planted
{
    // Declared first because the initialisers of `path` and `scratch` ask it for their folders; it
    // is also destroyed last.
    TempEnvironment environment;
    fs::path path;
    fs::path scratch;
    bool made = false;

    Planted(const HostileFile &file, const char *fileName)
        : path(environment.windowsDirectory() / fileName), scratch(environment.root() / "scratch")
    {
        fs::create_directories(environment.windowsDirectory());
        fs::create_directories(scratch);
        made = file.make(path, scratch);
        if (!made)
            std::cerr << "skipped \"" << file.name << "\": this system refuses to make it\n";
    }
};

// Catches what the core reports for as long as it lives.
class CaughtReports
{
public:
    // The reporter installed here writes into this object, and the one it replaces is kept for the
    // destructor to put back. Each message ends in a newline, so a test can compare the whole
    // text.
    CaughtReports()
        : previous_(platform::setReporter(
              [this](std::string_view message) { messages_ += std::string(message) + "\n"; }))
    {}
    ~CaughtReports() { platform::setReporter(previous_); }
    // A copy would not be the object the reporter writes to, and its destructor would put the old
    // reporter back too early.
    CaughtReports(const CaughtReports &) = delete;
    CaughtReports &operator=(const CaughtReports &) = delete;
    const std::string &messages() const { return messages_; }

private:
    platform::Reporter previous_;
    std::string messages_;
};

} // namespace

TEST(HostileFileType, TheRestorerEndsAtOnceMapsNothingAndSaysWhy)
{
    for (const HostileFile &file : HostileFiles) {
        SCOPED_TRACE(file.name);
        Planted planted(file, "SORVTAB.ini");
        if (!planted.made)
            continue;
        const std::string before = describe(planted.path);
        const std::set<fs::path> scratch = tree(planted.scratch);
        unsetenv("DISPLAY");
        // Opening a FIFO to read waits for a writer and /dev/zero never ends, so a restorer that
        // simply read the store would hang; the limit of 60 seconds turns that into a failure.
        const std::optional<testing_support::Finished> outcome = testing_support::runProgramWithin(
            SORVBOOT, {}, planted.environment.root(), std::chrono::seconds(60));
        // ASSERT leaves the whole test, so after one hang the remaining entries are not tried.
        ASSERT_TRUE(outcome) << "the restorer did not end";
        // A refused store does not count as a failed run: the restorer must still exit with 0 and
        // give the reason on its error output.
        EXPECT_EQ(outcome->status, 0) << outcome->errors;
        if (!file.type) {
            EXPECT_EQ(outcome->errors, "");
        } else {
            EXPECT_NE(outcome->errors.find("sorvboot: refusing " + planted.path.string()),
                      std::string::npos)
                << outcome->errors;
            EXPECT_NE(outcome->errors.find("not a regular file"), std::string::npos);
            // One failure, told once, however many slots the restorer reads.
            EXPECT_EQ(std::count(outcome->errors.begin(), outcome->errors.end(), '\n'), 1)
                << outcome->errors;
        }
        EXPECT_FALSE(fs::exists(planted.environment.drivesFolder() / "Z:"));
        EXPECT_EQ(describe(planted.path), before);
        EXPECT_EQ(tree(planted.scratch), scratch);
    }
}

TEST(HostileFileType, ReadersGetTheDefaultAndTheReasonIsReported)
{
    for (const HostileFile &file : HostileFiles) {
        SCOPED_TRACE(file.name);
        Planted planted(file, "SORVTAB.ini");
        if (!planted.made)
            continue;
        const CaughtReports reports;
        EXPECT_EQ(Module1::GetIniValue(Module1::DriveSection, "0"), "");
        // The message names the type behind a link, so "a link to a FIFO" also expects "it is a
        // FIFO, not a regular file".
        const std::string expected = file.type ? "refusing " + planted.path.string() + ": it is " +
                                                     file.type + ", not a regular file\n"
                                               : "";
        EXPECT_EQ(reports.messages(), expected);
    }
}

TEST(HostileFileType, TheWriterChangesOnlyARegularFileAndAnswersHonestly)
{
    for (const HostileFile &file : HostileFiles) {
        SCOPED_TRACE(file.name);
        Planted planted(file, "SORVTAB.ini");
        if (!planted.made)
            continue;
        const fs::path &store = planted.path;
        const std::string before = describe(store);
        const std::set<fs::path> windows = tree(planted.environment.windowsDirectory());
        const std::set<fs::path> scratch = tree(planted.scratch);
        const CaughtReports reports;
        const std::int16_t written = Module1::SetIniValue(Module1::DriveSection, "0", "Z");
        // For the regular file the write must succeed and so changes it, which is why the
        // comparisons further down do not apply; reading back "Z" proves the write.
        if (!file.type) {
            EXPECT_NE(written, 0);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(store)));
            EXPECT_EQ(Module1::GetIniValue(Module1::DriveSection, "0"), "Z");
            continue;
        }
        EXPECT_EQ(written, 0);
        EXPECT_NE(reports.messages().find("not a regular file"), std::string::npos)
            << reports.messages();
        EXPECT_EQ(describe(store), before);
        // Nothing beside it either: no lock file, no temporary file, in neither folder.
        EXPECT_EQ(tree(planted.environment.windowsDirectory()), windows);
        EXPECT_EQ(tree(planted.scratch), scratch);
    }
}

TEST(HostileFileType, TheRegistryFileGivesNoValueAndIsLeftAsItWas)
{
    for (const HostileFile &file : HostileFiles) {
        SCOPED_TRACE(file.name);
        Planted planted(file, "system.reg");
        if (!planted.made)
            continue;
        const std::string before = describe(planted.path);
        const CaughtReports reports;
        platform::RegistryHandle key = 0;
        // Opening must fail for the 0-byte file as well: it holds no key, although as a regular
        // file it is not expected to cause a message.
        EXPECT_NE(platform::regOpenKeyEx(platform::HKEY_LOCAL_MACHINE,
                                         "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", 0,
                                         platform::KEY_READ, &key),
                  platform::ERROR_SUCCESS);
        if (file.type) {
            EXPECT_NE(reports.messages().find("not a regular file"), std::string::npos)
                << reports.messages();
        }
        EXPECT_EQ(describe(planted.path), before);
    }
}
