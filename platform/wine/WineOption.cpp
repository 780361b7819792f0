/*
 * Splits the option's text into folders, unless the whole of it is the automatic word.
 */
#include "platform/wine/WineOption.h"

#include "platform/Ascii.h"

namespace platform::wine {

WinePrefixesChoice parseWinePrefixesOption(std::string_view value)
{
    WinePrefixesChoice option;
    if (equalsIgnoringAsciiCase(trimmedBlanks(value), AutomaticValue)) {
        option.automatic = true;
        return option;
    }
    while (!value.empty()) {
        const std::size_t end = value.find(';');
        const std::string_view item = trimmedBlanks(value.substr(0, end));
        if (!item.empty())
            option.folders.emplace_back(item);
        // "/a; ;/b" gives "/a" and "/b"; after the last item the view is emptied, which ends the
        // loop.
        value = end == std::string_view::npos ? std::string_view() : value.substr(end + 1);
    }
    return option;
}

} // namespace platform::wine
