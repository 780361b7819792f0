/*
 * Lets two threads write 500 different keys each into the same section of one store, then reads
 * all 1000 back, so a write undone by the other thread shows as a missing key.
 */
#include "platform/profile/ProfileFile.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using platform::getPrivateProfileString;
using platform::writePrivateProfileString;
using testing_support::TempEnvironment;

namespace {

constexpr const char *Store = "SORVTAB.ini";

} // namespace

TEST(ProfileFile, ConcurrentWritersLoseNoWrite)
{
    TempEnvironment environment;
    constexpr int WritesEach = 500;
    const auto writer = [](char prefix) {
        for (int i = 0; i < WritesEach; ++i) {
            // The prefix keeps the threads' keys apart: a0 to a499 and b0 to b499.
            const std::string key = prefix + std::to_string(i);
            EXPECT_TRUE(writePrivateProfileString("Keys", key, key, Store));
        }
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();

    for (const char prefix : {'a', 'b'}) {
        for (int i = 0; i < WritesEach; ++i) {
            const std::string key = prefix + std::to_string(i);
            // The default "lost" equals no key, so a missing entry fails.
            EXPECT_EQ(getPrivateProfileString("Keys", key, "lost", Store), key);
        }
    }
}
