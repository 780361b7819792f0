/*
 * Pins the Flatpak texts shown to the user: the command that shares a folder, and the message that
 * either offers this command or reports why access could not be determined.
 */
#include "store/SlotStateText.h"

#include <gtest/gtest.h>

TEST(FlatpakText, TheShareCommandQuotesTheFolderForAShell)
{
    // Plain path characters stay bare; a blank, a shell character or a non-ASCII letter puts the
    // whole folder in single quotes. A quote inside closes the quoting, adds an escaped quote and
    // opens it again, so it's becomes 'it'\''s'.
    const std::pair<const char *, const char *> cases[] = {
        {"/home/u/Music", "/home/u/Music"},
        {"/mnt/a-b_c.d+e,f:g@h%i=j", "/mnt/a-b_c.d+e,f:g@h%i=j"},
        {"/home/u/My Music", "'/home/u/My Music'"},
        {"/home/u/it's", "'/home/u/it'\\''s'"},
        {"/home/u/$HOME;rm -rf ~ `x` \"y\" \\z", "'/home/u/$HOME;rm -rf ~ `x` \"y\" \\z'"},
        {"/home/u/音楽", "'/home/u/音楽'"},
        {"/home/u/*?[a]", "'/home/u/*?[a]'"},
    };
    for (const auto &[folder, quoted] : cases)
        EXPECT_EQ(Module1::FlatpakShareCommand("com.usebottles.bottles", folder),
                  std::string("flatpak override --user --filesystem=") + quoted +
                      " com.usebottles.bottles")
            << folder;
}

TEST(FlatpakText, ItSaysWhatToDoOrWhyItCannotTell)
{
    EXPECT_EQ(
        Module1::FlatpakUnreachedText("com.usebottles.bottles", "/home/u/My Music", ""),
        "Flatpak「com.usebottles.bottles」はフォルダ「/home/u/My Music」を読めないので、その中の "
        "Windows プログラムには届きません。共有するには: flatpak override --user "
        "--filesystem='/home/u/My Music' com.usebottles.bottles");
    // A non-empty third argument selects the other message, which quotes the reason and offers no
    // command.
    EXPECT_EQ(Module1::FlatpakUnreachedText("com.usebottles.bottles", "/home/u/Music",
                                            "cannot read /x: Permission denied"),
              "Flatpak「com.usebottles.bottles」がフォルダを読めるか確かめられません（cannot read "
              "/x: Permission denied）");
}
