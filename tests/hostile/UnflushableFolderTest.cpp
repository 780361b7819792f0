#include "tests/support/RunProgram.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::TempEnvironment;

// A folder that can be written but not read (mode 0300) takes the rename of a
// new store but cannot be opened to flush it afterwards: the store has changed,
// and the writer must say so. Root reads any folder, so the writer then runs as
// the unprivileged user "nobody" in a folder of its own.
TEST(UnflushableFolder, AWriteThatRenamedCountsAlthoughTheFolderFlushFails)
{
    TempEnvironment environment;
    const fs::path windows = environment.windowsDirectory();
    environment.writeStore("[Drive]\n0=0\n");
    std::vector<std::string> command = {STORE_WRITER, "count", "1"};
    fs::path program = STORE_WRITER;
    if (geteuid() == 0) {
        constexpr uid_t Nobody = 65534;
        fs::permissions(environment.root(), fs::perms::owner_all | fs::perms::others_exec);
        ASSERT_EQ(::chown(windows.c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(environment.storePath().c_str(), Nobody, Nobody), 0);
        program = "/usr/bin/setpriv";
        command.insert(command.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
    } else {
        command.erase(command.begin());
    }
    fs::permissions(windows, fs::perms::owner_write | fs::perms::owner_exec);

    const testing_support::Finished outcome =
        testing_support::runProgram(program, command, environment.root());
    fs::permissions(windows, fs::perms::owner_all);

    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find("cannot flush the folder " + windows.string()), std::string::npos)
        << outcome.errors;
    EXPECT_EQ(environment.readStore(), "[Drive]\n0=1\n");
}
