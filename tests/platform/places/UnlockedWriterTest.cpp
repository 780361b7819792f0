#include "platform/places/Places.h"
#include "tests/support/TempEnvironment.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempEnvironment;
using testing_support::writeFile;

namespace {

// A file manager's writer as GTK (g_file_set_contents) and KDE (QSaveFile)
// write: read the file, change it, write a temporary file beside it, rename it
// over the file, no lock. Its change is a counter kept in the file, one higher
// each time; whoever finds a lower count in the file than the writer last wrote
// sees one of its changes undone.
class UnlockedWriter
{
public:
    // The writer's entry is `prefix`, the count and `suffix`; `insert` puts its
    // first one into the text.
    UnlockedWriter(fs::path file, std::string prefix, std::string suffix,
                   std::string (*insert)(std::string, const std::string &))
        : file_(std::move(file)), prefix_(std::move(prefix)), suffix_(std::move(suffix)),
          insert_(insert)
    {}

    void run(const std::atomic<bool> &stop)
    {
        const fs::path temporary = file_.string() + ".writer";
        while (!stop) {
            std::string text = readFile(file_);
            const std::size_t at = text.find(prefix_);
            const std::string next = prefix_ + std::to_string(written_ + 1) + suffix_;
            if (at == std::string::npos)
                text = insert_(text, next);
            else
                text.replace(at, text.find(suffix_, at) + suffix_.size() - at, next);
            writeFile(temporary, text);
            if (std::rename(temporary.c_str(), file_.c_str()) != 0)
                return;
            ++written_;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The count the writer last wrote, read before the file is.
    long written() const { return written_; }

    // The count in the file; -1 when it holds none.
    long inFile() const
    {
        const std::string text = readFile(file_);
        const std::size_t at = text.find(prefix_);
        return at == std::string::npos ? -1 : std::stol(text.substr(at + prefix_.size()));
    }

private:
    fs::path file_;
    std::string prefix_;
    std::string suffix_;
    std::string (*insert_)(std::string, const std::string &);
    std::atomic<long> written_ = 0;
};

std::string gtkInsert(std::string text, const std::string &entry)
{
    return entry + text;
}

std::string kdeInsert(std::string text, const std::string &entry)
{
    return text.insert(text.find("</xbel>"), entry + "\n");
}

} // namespace

// Against writers that rewrite both places files hundreds of times a second,
// many mappings and unmappings publish their places: not one of the writers'
// changes is undone, and once the writers stop, Sorvane's places are the live
// mappings again.
TEST(UnlockedWriter, ManyMappingsUndoNoneOfAnotherWritersChanges)
{
    TempEnvironment environment;
    const fs::path folder = environment.root() / "folder";
    fs::create_directories(folder);
    fs::create_directories(environment.drivesFolder());
    fs::create_directories(environment.gtkBookmarksPath().parent_path());
    fs::create_directories(environment.kdePlacesPath().parent_path());
    writeFile(environment.gtkBookmarksPath(), "file:///home/me/Music Music\n");
    writeFile(environment.kdePlacesPath(), "<?xml version=\"1.0\"?>\n<xbel>\n</xbel>\n");

    UnlockedWriter gtk(environment.gtkBookmarksPath(), "file:///home/me/counter counter ", "\n",
                       gtkInsert);
    UnlockedWriter kde(environment.kdePlacesPath(),
                       "<bookmark href=\"file:///home/me\"><title>counter ", "</title></bookmark>",
                       kdeInsert);
    std::atomic<bool> stop = false;
    std::thread gtkThread([&] { gtk.run(stop); });
    std::thread kdeThread([&] { kde.run(stop); });
    const fs::path link = environment.drivesFolder() / "Z:";
    long undone = 0;
    const auto publish = [&] {
        platform::publishPlaces(environment.drivesFolder());
        for (const UnlockedWriter *writer : {&gtk, &kde}) {
            const long written = writer->written();
            if (writer->inFile() < written)
                ++undone;
        }
    };
    constexpr int Mappings = 100;
    for (int mapping = 0; mapping < Mappings; ++mapping) {
        fs::create_directory_symlink(folder, link);
        publish();
        fs::remove(link);
        publish();
    }
    fs::create_directory_symlink(folder, link);
    stop = true;
    gtkThread.join();
    kdeThread.join();
    publish();

    EXPECT_EQ(undone, 0) << "of " << gtk.written() << " GTK and " << kde.written() << " KDE writes";
    EXPECT_EQ(gtk.inFile(), gtk.written());
    EXPECT_EQ(kde.inFile(), kde.written());
    const std::string bookmarks = readFile(environment.gtkBookmarksPath());
    EXPECT_NE(bookmarks.find("file:///home/me/Music Music\n"), std::string::npos);
    EXPECT_NE(bookmarks.find("/Z: Z: folder"), std::string::npos) << bookmarks;
    EXPECT_NE(readFile(environment.kdePlacesPath()).find("org.sorvane.Sorvane/Z"),
              std::string::npos);
}
