#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Users' entries read from /etc/passwd itself rather than through getpwuid: the
// login programs are linked statically, and the system's other user databases
// (systemd's, LDAP) are modules that such a program cannot load without
// crashing.
namespace platform {

struct PasswordEntry
{
    std::string name;
    std::string home;
    bool operator==(const PasswordEntry &) const = default;
};

// The first entry of `uid` in `table`, the text of a password file; nullopt when
// it has none. A line without a name or with too few fields is no entry.
std::optional<PasswordEntry> passwordEntryIn(std::string_view table, uid_t uid);

// The entry of `uid` in /etc/passwd; nullopt when it has none there or the file
// cannot be read.
std::optional<PasswordEntry> passwordEntry(uid_t uid);

} // namespace platform
