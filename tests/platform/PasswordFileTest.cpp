/*
 * Pins down which lines of a password table count as entries, first on a made-up table and then on
 * the system's own.
 */
#include "platform/PasswordFile.h"

#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using platform::PasswordEntry;

TEST(PasswordFile, AnEntryIsFoundByItsNumberOnlyWhenItHasEveryField)
{
    // Number 1000 stands on four lines: the first has no name, the second only five of the seven
    // fields, so alice is found, ahead of later.
    const std::string table = "root:x:0:0:root:/root:/bin/bash\n"
                              ":x:1000:1000::/home/nameless:/bin/sh\n"
                              "short:x:1000:1000:/home/short\n"
                              "alice:x:1000:1000:Alice,,,:/home/alice:/bin/bash\n"
                              "later:x:1000:1000::/home/later:/bin/sh\n"
                              "prefix:x:10001:1:::\n"
                              "homeless:x:1002:1002:::/usr/sbin/nologin";
    const struct
    {
        // 100 only begins 1000, and 1 is a group number; neither may match.
        uid_t uid;
        std::optional<PasswordEntry> entry;
    } cases[] = {
        {0, PasswordEntry{"root", "/root"}},
        {1000, PasswordEntry{"alice", "/home/alice"}},
        {1002, PasswordEntry{"homeless", ""}},
        {100, std::nullopt},
        {1, std::nullopt},
    };
    for (const auto &one : cases)
        EXPECT_EQ(platform::passwordEntryIn(table, one.uid), one.entry) << one.uid;
}

TEST(PasswordFile, TheSystemsFileNamesRoot)
{
    ASSERT_EQ(platform::passwordEntry(0).value_or(PasswordEntry{}).name, "root");
}
