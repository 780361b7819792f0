#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// A profile text held in memory with the place of every section it holds, so
// that any number of reads from it each cost a look in that section alone,
// however large the text. Every answer is exactly findProfileValue's on the same
// text: names compare case-insensitively, only the first section of a name
// counts, and so on.
class IndexedProfile
{
public:
    // Takes `text`, the profile text (UTF-8, as findProfileValue reads it), and
    // notes where its sections start: one pass over it.
    explicit IndexedProfile(std::string text);

    // The value of `key` in `section`, whole; nullopt when either is missing.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

private:
    std::string text_;
    // The lower-case name of each section, the first of duplicates only, to the
    // start of its header line.
    std::unordered_map<std::string, std::size_t> sections_;
};

} // namespace platform
