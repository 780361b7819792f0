#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// What a failing platform operation raises. Only the handlers that the design
// names catch it; anywhere else it ends the program with its text. The text is
// the technical detail (what, the path, the system's reason); the kind says what
// a user has met, so that a window can tell it in the user's language.
class Error : public std::runtime_error
{
public:
    enum class Kind {
        Other,
        ProgramNotFound,     // no program of that name or path
        ProgramNotStartable, // the program is there but cannot be started
        FileNotReadable,     // a file or folder the program reads is unreadable, or no regular file
        DrivesFolderUnusable, // the drives folder cannot be made, checked or used
        NotOwned,             // what would be written or written in is another user's
    };

    explicit Error(const std::string &what, Kind kind = Kind::Other)
        : std::runtime_error(what), kind_(kind)
    {}

    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

} // namespace platform
