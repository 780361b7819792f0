#include "platform/wine/WineLetters.h"

#include "platform/Report.h"
#include "platform/drives/Subst.h"

namespace platform::wine {

namespace fs = std::filesystem;

namespace {

void reportHeld(const fs::path &prefix, char letter)
{
    report(driveLinkName(letter) + " is held in the Wine prefix " + prefix.string() +
           " by an entry of its own; left as it is");
}

// Runs `change` on the prefix's open dosdevices; a prefix that fails is reported
// and left, so one broken prefix never keeps the letter from the others.
template <typename Change> void inEachPrefix(const Prefixes &prefixes, Change change)
{
    for (const fs::path &prefix : prefixes) {
        try {
            const DosDevices folder(prefix);
            change(prefix, folder);
        } catch (const Error &error) {
            report(error.what());
        }
    }
}

void makeLink(const fs::path &prefix, const DosDevices &folder, const fs::path &drives, char letter)
{
    switch (folder.state(drives, letter)) {
    case LetterState::There:
        return;
    case LetterState::Held:
        reportHeld(prefix, letter);
        return;
    case LetterState::Missing:
        folder.requireWritable();
        if (folder.link(drives, letter) == LetterState::Held)
            reportHeld(prefix, letter);
        return;
    }
}

void removeLink(const DosDevices &folder, const fs::path &drives, char letter)
{
    if (folder.state(drives, letter) != LetterState::There)
        return;
    folder.requireWritable();
    folder.unlink(drives, letter);
}

} // namespace

std::vector<PrefixLetter> letterStates(const Prefixes &prefixes, const fs::path &drives,
                                       char letter)
{
    std::vector<PrefixLetter> states;
    for (const fs::path &prefix : prefixes) {
        try {
            states.push_back({prefix, DosDevices(prefix).state(drives, letter), {}});
        } catch (const PrefixSkipped &skipped) {
            states.push_back({prefix, std::nullopt, skipped.reason()});
        }
    }
    return states;
}

void publishLetter(const Prefixes &prefixes, const fs::path &drives, char letter)
{
    inEachPrefix(prefixes, [&](const fs::path &prefix, const DosDevices &folder) {
        makeLink(prefix, folder, drives, letter);
    });
}

void withdrawLetter(const Prefixes &prefixes, const fs::path &drives, char letter)
{
    inEachPrefix(prefixes, [&](const fs::path &, const DosDevices &folder) {
        removeLink(folder, drives, letter);
    });
}

void reconcileLetters(const Prefixes &prefixes, const fs::path &drives,
                      std::string_view liveLetters)
{
    inEachPrefix(prefixes, [&](const fs::path &prefix, const DosDevices &folder) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            if (liveLetters.find(letter) != std::string_view::npos)
                makeLink(prefix, folder, drives, letter);
            else
                removeLink(folder, drives, letter);
        }
    });
}

} // namespace platform::wine
