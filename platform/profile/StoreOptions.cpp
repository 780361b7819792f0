/*
 * Reads one store option and ends it at its first NUL.
 */
#include "platform/profile/StoreOptions.h"

#include "platform/profile/ProfileFile.h"

namespace platform {

std::string storeOption(std::string_view key)
{
    std::string value = getPrivateProfileString(OptionsSection, key, "", StoreFileName);
    // Without a NUL, find returns npos, so min keeps the whole value.
    value.resize(std::min(value.size(), value.find('\0')));
    return value;
}

} // namespace platform
