#include "platform/profile/IndexedProfile.h"

#include "platform/Ascii.h"
#include "platform/profile/ProfileFormat.h"
#include "platform/profile/ProfileLines.h"

namespace platform {

using namespace profile_text;

IndexedProfile::IndexedProfile(std::string text) : text_(std::move(text))
{
    std::size_t position = textStart(text_);
    while ((position = nextHeaderLine(text_, position)) != std::string_view::npos) {
        const Line line = lineAt(text_, position);
        sections_.try_emplace(lowerAscii(line.name), position);
        position = line.end;
    }
}

std::optional<std::string> IndexedProfile::find(std::string_view section,
                                                std::string_view key) const
{
    const auto header = sections_.find(lowerAscii(trimmedProfileBlanks(section)));
    if (header == sections_.end())
        return std::nullopt;
    // From its header on, the first section of that name reads as the whole text
    // would: the search takes the header, then stops at the next one.
    return findProfileValue(std::string_view(text_).substr(header->second), section, key);
}

} // namespace platform
