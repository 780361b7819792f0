/*
 * Builds the tooltip lines about a slot's letter in Wine prefixes; neither function adds a line
 * break, so the caller puts one in front.
 */
#include "manager/PrefixStateText.h"

#include "platform/DriveLinks.h"

namespace Module1 {

std::string PrefixStateLine(const platform::wine::PrefixLetter &entry, std::string_view letter)
{
    const std::string prefix = "Wine「" + entry.prefix.string() + "」: ";
    // Answered before the letter is looked at: front() below needs a non-empty letter, and the
    // switch a state that is set.
    if (!entry.state)
        return prefix + "使えないプレフィックスです（理由はシステムログ）";
    const std::string drive = platform::driveLinkName(letter.front());
    switch (*entry.state) {
    case platform::wine::LetterState::There:
        return prefix + drive + " あり";
    case platform::wine::LetterState::Held:
        return prefix + drive + " はプレフィックス自身の項目が使っています";
    case platform::wine::LetterState::Missing:
        break;
    }
    return prefix + drive + " なし";
}

std::string UnreachedLine(const std::vector<std::filesystem::path> &holders,
                          std::string_view letter)
{
    std::string prefixes;
    // Each path brings its own brackets, so /a and /b give 「/a」「/b」 without a separator.
    for (const std::filesystem::path &prefix : holders)
        prefixes += "「" + prefix.string() + "」";
    return platform::driveLinkName(letter.front()) + " は Wine" + prefixes +
           "の Windows プログラムには届きません。別のドライブ名にすれば届きます";
}

} // namespace Module1
