/*
 * Reads where each drive letter stands in the prefixes, and brings their links in line with the
 * live mappings. Reading goes in two steps: readPrefixLetters opens the prefixes once, then the
 * other functions pick letters and holders out of that result without touching the disk.
 * reconcileLetters is the writing path and takes a fresh reading under each prefix's lock. Both
 * paths choose the kind of link through linksOf, so they judge a prefix's links by the same rule.
 */
#include "platform/wine/WineLetters.h"

#include "platform/Ascii.h"
#include "platform/Report.h"
#include "platform/wine/PrefixDiscovery.h"

#include <exception>

namespace platform::wine {

namespace fs = std::filesystem;

namespace {

// Touches only the letters that differ from `live`, from one reading of the
// folder; a folder already right is not written at all.
void reconcile(const DosDevices &folder, const fs::path &drives, const std::string &live)
{
    const std::array<LetterState, 26> states = folder.letters(drives);
    bool writable = false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const LetterState state = states[letter - 'A'];
        const bool wanted = live.find(letter) != std::string::npos;
        // With "MS" live, a Missing M is linked, an S already There is left, and a T that is There
        // is unlinked. A Held letter matches neither case, wanted or not.
        const bool add = wanted && state == LetterState::Missing;
        if (!add && !(!wanted && state == LetterState::There))
            continue;
        // Asked once, just before the first change, so that a folder needing none is not refused
        // for being read-only.
        if (!writable) {
            folder.requireWritable();
            writable = true;
        }
        if (add)
            folder.link(drives, letter);
        else
            folder.unlink(drives, letter);
    }
}

// Where Sorvane's links in `prefix` lead: a Flatpak's sandbox sees its own
// folder, not the drives folder in the runtime folder.
LetterLinks linksOf(const fs::path &prefix, const fs::path &home)
{
    return flatpakAppOf(prefix, home).empty() ? LetterLinks::DrivesFolder : LetterLinks::Folder;
}

} // namespace

std::vector<PrefixLetters> readPrefixLetters(const Prefixes &prefixes, const fs::path &drives)
{
    std::vector<PrefixLetters> read;
    const fs::path home = environmentSearch().home;
    for (const fs::path &prefix : prefixes) {
        // Only a skipped prefix becomes an entry with its reason; other exceptions end the whole
        // reading and reach the caller.
        try {
            read.push_back({prefix, DosDevices(prefix, linksOf(prefix, home)).letters(drives), {}});
        } catch (const PrefixSkipped &skipped) {
            read.push_back({prefix, std::nullopt, skipped.reason()});
        }
    }
    return read;
}

std::vector<PrefixLetter> letterStates(const std::vector<PrefixLetters> &prefixes, char letter)
{
    std::vector<PrefixLetter> states;
    for (const PrefixLetters &prefix : prefixes) {
        // The letter must be an ASCII letter of either case, since it indexes the 26 states
        // unchecked: 'm' gives 'M' - 'A' = 12.
        if (prefix.states)
            states.push_back({prefix.prefix, (*prefix.states)[upperAscii(letter) - 'A'], {}});
        else
            states.push_back({prefix.prefix, std::nullopt, prefix.problem});
    }
    return states;
}

std::vector<PrefixLetter> slotLetterStates(const std::vector<PrefixLetters> &prefixes,
                                           std::string_view letter)
{
    // Keeps the index in letterStates within its array.
    if (prefixes.empty() || letter.size() != 1 || !isAsciiLetter(letter[0]))
        return {};
    return letterStates(prefixes, letter[0]);
}

std::vector<fs::path> holdingPrefixes(const std::vector<PrefixLetter> &states)
{
    std::vector<fs::path> holders;
    for (const PrefixLetter &entry : states) {
        // A skipped prefix has no state, which compares unequal to Held, so it is never listed.
        if (entry.state == LetterState::Held)
            holders.push_back(entry.prefix);
    }
    return holders;
}

bool reconcileLetters(const Prefixes &prefixes, const fs::path &drives,
                      const LiveLetters &live) noexcept
{
    const fs::path home = environmentSearch().home;
    bool served = true;
    for (const fs::path &prefix : prefixes) {
        try {
            const DosDevices folder(prefix, linksOf(prefix, home));
            folder.lock();
            reconcile(folder, drives, live());
        } catch (const std::exception &error) {
            // Letters changed before the throw stay changed; the rest of this prefix waits for
            // another call.
            report(error.what());
            served = false;
        }
    }
    return served;
}

} // namespace platform::wine
