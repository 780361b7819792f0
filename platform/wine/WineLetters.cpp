#include "platform/wine/WineLetters.h"

#include "platform/Report.h"

#include <exception>

namespace platform::wine {

namespace fs = std::filesystem;

namespace {

void reconcile(const DosDevices &folder, const fs::path &drives, const std::string &live)
{
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const LetterState state = folder.state(drives, letter);
        const bool wanted = live.find(letter) != std::string::npos;
        if (wanted && state == LetterState::Missing) {
            folder.requireWritable();
            folder.link(drives, letter);
        } else if (!wanted && state == LetterState::There) {
            folder.requireWritable();
            folder.unlink(drives, letter);
        }
    }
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

void reconcileLetters(const Prefixes &prefixes, const fs::path &drives,
                      const LiveLetters &live) noexcept
{
    for (const fs::path &prefix : prefixes) {
        try {
            const DosDevices folder(prefix);
            folder.lock();
            reconcile(folder, drives, live());
        } catch (const std::exception &error) {
            report(error.what());
        }
    }
}

} // namespace platform::wine
