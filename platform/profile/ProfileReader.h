#pragma once

#include "platform/Descriptor.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// How the profile reads take a file in; not part of the platform's interface.
namespace platform::detail {

// A profile file read in chunks for a search that takes its text piece by piece
// and says how much of each piece it is done with (ProfileValueSearch,
// SectionCapture): only as much of the file is read as the search needs,
// through one buffer that grows only for a line longer than half a chunk. A
// UTF-16LE file is read whole and given to the search decoded, at once.
class ProfileReader
{
public:
    // Opens `path` as openRegularFile does; nothing there reads as an empty text.
    // Throws Error when something else is there or it cannot be examined. `path`
    // is looked at, not copied (a read costs no allocation): it must outlive the
    // reader.
    explicit ProfileReader(const std::string &path);
    explicit ProfileReader(std::string &&) = delete;
    ProfileReader(const ProfileReader &) = delete;
    ProfileReader &operator=(const ProfileReader &) = delete;

    // Whether a file was there to open.
    bool exists() const { return file_.valid(); }

    // Gives `search` what it left of the last piece and the next chunk behind it,
    // complete at the end of the text. Returns what the search's feed returns:
    // true once it has its answer, always at the end. Throws Error when a read
    // fails.
    template <typename Search> bool feed(Search &search)
    {
        const std::string_view text = next();
        if (search.feed(text, ended_))
            return true;
        drop(search.consumed());
        return false;
    }

private:
    static constexpr std::size_t ChunkSize = 65536;

    static Descriptor open(const std::string &path, std::size_t &size);
    std::string_view next();
    void read();
    void drop(std::size_t consumed);

    const std::string &path_;
    std::size_t size_ = 0; // the file's size when it was opened
    Descriptor file_;
    std::size_t offset_ = 0; // bytes read from it
    bool ended_ = false;
    bool encodingKnown_ = false;
    std::string decoded_; // the text of a UTF-16LE file
    bool decodedWhole_ = false;
    // The bytes read that the search has yet to consume, at the front of the
    // chunk, or of a larger buffer on the heap once a line outgrew half of it.
    char chunk_[ChunkSize];
    std::unique_ptr<char[]> grown_;
    char *buffer_ = chunk_;
    std::size_t capacity_ = ChunkSize;
    std::size_t kept_ = 0;
};

} // namespace platform::detail
