/*
 * Exercises regOpenKeyEx, regQueryValueEx and regCloseKey, both with a hive file that the test
 * writes and with the built-in key that is there when no such file exists. A test first makes its
 * TempEnvironment, then the hive file or the programs on PATH, and then opens keys. The helper
 * query does one open, query and close and returns both result codes with the type and the bytes,
 * so that a table row can state the whole outcome. Because an open reads the file anew, a test can
 * swap the hive halfway through.
 */
#include "platform/registry/Registry.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace platform;
using testing_support::TempEnvironment;

namespace {

constexpr const char *MsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

// Can be called again within a test to replace the hive, since create_directories accepts a folder
// that is already there.
void writeHive(const TempEnvironment &environment, const std::string &text)
{
    std::filesystem::create_directories(environment.windowsDirectory());
    testing_support::writeFile(registryFilePath(), text);
}

void makeProgram(const std::filesystem::path &path, bool executable = true)
{
    std::filesystem::create_directories(path.parent_path());
    testing_support::writeFile(path, "#!/bin/sh\n");
    // permissions replaces all mode bits by default, so owner_read leaves a file that exists but
    // cannot be run. The tests look only for the path of the program and never start it.
    std::filesystem::permissions(path, executable ? std::filesystem::perms::owner_all
                                                  : std::filesystem::perms::owner_read);
}

// The defaults let a row state just the leading fields. {ERROR_FILE_NOT_FOUND} means that the open
// failed and nothing was queried, which equals what query returns in that case.
struct Query
{
    RegistryResult open;
    RegistryResult result = ERROR_SUCCESS;
    std::uint32_t type = REG_NONE;
    std::string data = {};
    bool operator==(const Query &) const = default;
};

// Lets GoogleTest print a failed comparison field by field, with the NUL bytes in the data made
// visible.
std::ostream &operator<<(std::ostream &out, const Query &query)
{
    return out << "{open " << query.open << ", result " << query.result << ", type " << query.type
               << ", " << ::testing::PrintToString(query.data) << "}";
}

// Opens `key`, queries `value` into a buffer of `bufferSize` bytes and closes it.
Query query(const std::string &key, const std::string &value, std::uint32_t bufferSize = 1024)
{
    RegistryHandle handle = 0;
    const RegistryResult opened = regOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle);
    if (opened != ERROR_SUCCESS)
        return {opened};
    // The filler is not zero, so a NUL that the call failed to write cannot be mistaken for the
    // end of a string.
    std::string buffer(bufferSize, '\x7f');
    Query result{ERROR_SUCCESS};
    std::uint32_t size = bufferSize;
    result.result = regQueryValueEx(handle, value, &result.type,
                                    reinterpret_cast<unsigned char *>(buffer.data()), &size);
    // The size counts the bytes written only on success. After ERROR_MORE_DATA it is the size
    // needed, which is larger than the buffer, so the data stays empty.
    if (result.result == ERROR_SUCCESS)
        result.data = buffer.substr(0, size);
    // Checked after a failed value query as well: the handle is still open then and must close
    // normally.
    EXPECT_EQ(regCloseKey(handle), ERROR_SUCCESS);
    return result;
}

// The version 4 header makes the parser take the hex bytes of Expand and Multi as they stand, so
// 25,00 is "%" with its NUL. The one key line names the full path; SOFTWARE and SOFTWARE\Test
// appear only as its leading parts.
const std::string Hive = "REGEDIT4\n"
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Values]\n"
                         "\"Text\"=\"abc\"\n"
                         "\"Number\"=dword:0000002a\n"
                         "\"Bytes\"=hex:01,02\n"
                         "\"Expand\"=hex(2):25,00\n"
                         "\"Multi\"=hex(7):61,00,00\n"
                         "@=\"default\"\n";

} // namespace

TEST(Registry, QueriesGiveEachValueWithItsTypeAndBytes)
{
    using namespace std::string_literals;
    TempEnvironment environment;
    writeHive(environment, Hive);
    struct Case
    {
        const char *name;
        std::string key;
        std::string value;
        Query expected;
    };
    // The last rows fix what counts as a key. SOFTWARE\Test opens because it is a whole leading
    // part of a longer path, though it holds no values. SOFTWARE\Te does not, as a match has to
    // end where a name ends. A value that is not found leaves the type at REG_NONE and the data
    // empty.
    const Case cases[] = {
        {"string with its NUL",
         "SOFTWARE\\Test\\Values",
         "Text",
         {ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, "abc\0"s}},
        {"dword",
         "SOFTWARE\\Test\\Values",
         "Number",
         {ERROR_SUCCESS, ERROR_SUCCESS, REG_DWORD, "\x2a\0\0\0"s}},
        {"binary",
         "SOFTWARE\\Test\\Values",
         "Bytes",
         {ERROR_SUCCESS, ERROR_SUCCESS, REG_BINARY, "\x01\x02"s}},
        {"expandable string",
         "SOFTWARE\\Test\\Values",
         "Expand",
         {ERROR_SUCCESS, ERROR_SUCCESS, REG_EXPAND_SZ, "%\0"s}},
        {"multi-string",
         "SOFTWARE\\Test\\Values",
         "Multi",
         {ERROR_SUCCESS, ERROR_SUCCESS, REG_MULTI_SZ, "a\0\0"s}},
        {"default value by the empty name",
         "SOFTWARE\\Test\\Values",
         "",
         {ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, "default\0"s}},
        {"names ignore case",
         "software\\TEST\\values",
         "tEXT",
         {ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, "abc\0"s}},
        {"missing value", "SOFTWARE\\Test\\Values", "Other", {ERROR_SUCCESS, ERROR_FILE_NOT_FOUND}},
        {"missing key", "SOFTWARE\\Test\\Other", "Text", {ERROR_FILE_NOT_FOUND}},
        {"key named only as part of a longer path has no values",
         "SOFTWARE\\Test",
         "Text",
         {ERROR_SUCCESS, ERROR_FILE_NOT_FOUND}},
        {"a part of a key name is no key", "SOFTWARE\\Te", "Text", {ERROR_FILE_NOT_FOUND}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(query(c.key, c.value), c.expected) << c.name;
}

TEST(Registry, AValueLargerThanTheBufferFailsAndTellsTheSizeNeeded)
{
    using namespace std::string_literals;
    TempEnvironment environment;
    writeHive(environment, Hive);
    // "abc" and its NUL take four bytes, so 4 is an exact fit and 3 is one short. The type is
    // reported in both cases.
    EXPECT_EQ(query("SOFTWARE\\Test\\Values", "Text", 4),
              (Query{ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, "abc\0"s}));
    EXPECT_EQ(query("SOFTWARE\\Test\\Values", "Text", 3),
              (Query{ERROR_SUCCESS, ERROR_MORE_DATA, REG_SZ}));

    RegistryHandle handle = 0;
    ASSERT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Values", 0, KEY_READ, &handle),
              ERROR_SUCCESS);
    // The nines mark the buffer, so that a partial copy before the failure would show.
    unsigned char buffer[3] = {9, 9, 9};
    std::uint32_t size = sizeof buffer;
    EXPECT_EQ(regQueryValueEx(handle, "Text", nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer[0], 9) << "a failed query leaves the buffer alone";
    // With no buffer, even a size of 0 is no error: the call succeeds and sets the size to 2, for
    // the bytes 01 and 02.
    size = 0;
    EXPECT_EQ(regQueryValueEx(handle, "Bytes", nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u) << "no buffer asks for the size";
    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(regQueryValueEx(handle, "Bytes", nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(regCloseKey(handle), ERROR_SUCCESS);
}

TEST(Registry, HandlesAndAccess)
{
    TempEnvironment environment;
    writeHive(environment, Hive);
    RegistryHandle handle = 0;
    // This call and the four after it each change one argument of an open that would otherwise
    // succeed, so each result code can be tied to that argument.
    EXPECT_EQ(regOpenKeyEx(0x80000001, "SOFTWARE\\Test\\Values", 0, KEY_READ, &handle),
              ERROR_INVALID_HANDLE)
        << "only HKEY_LOCAL_MACHINE is held";
    EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Values", 0, 0x2003F, &handle),
              ERROR_ACCESS_DENIED)
        << "write rights are never granted";
    EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Values", 0, KEY_SET_VALUE, &handle),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Values", 1, KEY_READ, &handle),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Values", 0, KEY_READ, nullptr),
              ERROR_INVALID_PARAMETER);

    RegistryHandle first = 0;
    RegistryHandle second = 0;
    ASSERT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Values", 0, KEY_READ, &first),
              ERROR_SUCCESS);
    // Has to come after `first` is opened. The new hive holds no keys, so a fresh open fails while
    // `first` still answers from what it read before.
    writeHive(environment, "REGEDIT4\n");
    EXPECT_EQ(query("SOFTWARE\\Test\\Values", "Text").open, ERROR_FILE_NOT_FOUND)
        << "every open reads the file anew";
    ASSERT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, "", 0, KEY_QUERY_VALUE, &second), ERROR_SUCCESS)
        << "the root itself opens";
    // Both handles are open at this point, so they must differ.
    EXPECT_NE(first, second);
    std::uint32_t size = 0;
    EXPECT_EQ(regQueryValueEx(first, "Text", nullptr, nullptr, &size), ERROR_SUCCESS)
        << "an open handle keeps its values";
    EXPECT_EQ(regCloseKey(first), ERROR_SUCCESS);
    // A closed handle is no longer valid, neither for a second close nor for a query.
    EXPECT_EQ(regCloseKey(first), ERROR_INVALID_HANDLE);
    EXPECT_EQ(regQueryValueEx(first, "Text", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(regCloseKey(second), ERROR_SUCCESS);
}

TEST(Registry, AHiveFileThatCannotBeReadDeniesAccess)
{
    TempEnvironment environment;
    // Puts a folder where the hive file belongs, so the path exists but cannot be read as a file.
    // Unlike removed read rights, this also works when the tests run as root.
    std::filesystem::create_directories(registryFilePath());
    RegistryHandle handle = 0;
    // Opens the built-in key on purpose: a hive that cannot be read must give an error and not
    // count as a missing file.
    EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, MsinfoKey, 0, KEY_READ, &handle),
              ERROR_ACCESS_DENIED);
}

TEST(Registry, AHiveFileReplacesTheBuiltInKey)
{
    TempEnvironment environment;
    // Without the hive file this program would make the key exist, so the failed open below can
    // only come from the file, even though it holds nothing but a header.
    makeProgram(environment.root() / "bin" / "hardinfo");
    const testing_support::ScopedVariable path("PATH", (environment.root() / "bin").string());
    writeHive(environment, "REGEDIT4\n");
    EXPECT_EQ(query(MsinfoKey, "PATH").open, ERROR_FILE_NOT_FOUND);
}

TEST(Registry, WithoutAHiveFileThePathNamesTheFirstSystemInformationProgram)
{
    using namespace std::string_literals;
    TempEnvironment environment;
    const std::filesystem::path first = environment.root() / "first";
    // The blank in the name checks that such a path comes back whole and without quotes.
    const std::filesystem::path second = environment.root() / "second folder";
    struct Case
    {
        const char *name;
        std::vector<std::filesystem::path> programs;
        std::vector<std::filesystem::path> notExecutable;
        std::string path;
        Query expected;
    };
    // The search goes by program first and by folder second: hardinfo in the second folder beats
    // xfce4-taskmanager in the first, and the order of PATH decides only between copies of the
    // same program. The NUL is added as a char because the literal "\0" would add nothing.
    const Case cases[] = {
        {"the preferred program wins over the order of PATH",
         {first / "xfce4-taskmanager", second / "hardinfo"},
         {},
         first.string() + ":" + second.string(),
         {ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, (second / "hardinfo").string() + '\0'}},
        {"the first folder of PATH wins for one program",
         {first / "kinfocenter", second / "kinfocenter"},
         {},
         second.string() + ":" + first.string(),
         {ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, (second / "kinfocenter").string() + '\0'}},
        {"a file that cannot be run is passed over",
         {second / "lxtask"},
         {first / "hardinfo"},
         first.string() + ":" + second.string(),
         {ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, (second / "lxtask").string() + '\0'}},
        {"a relative folder of PATH is passed over",
         {first / "hardinfo"},
         {},
         "first",
         {ERROR_FILE_NOT_FOUND}},
        {"no program, no key", {}, {}, first.string(), {ERROR_FILE_NOT_FOUND}},
    };
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    // Makes the relative entry "first" lead to a real folder with hardinfo in it. From elsewhere
    // that row would pass simply because nothing was found.
    std::filesystem::current_path(environment.root());
    for (const Case &c : cases) {
        // Each row starts without the programs of the row before. remove_all accepts a folder that
        // does not exist yet, as in the first round.
        std::filesystem::remove_all(first);
        std::filesystem::remove_all(second);
        for (const std::filesystem::path &program : c.programs)
            makeProgram(program);
        for (const std::filesystem::path &program : c.notExecutable)
            makeProgram(program, false);
        const testing_support::ScopedVariable path("PATH", c.path);
        EXPECT_EQ(query(MsinfoKey, "PATH"), c.expected) << c.name;
    }
    // The process must leave the temporary folder before the next test runs. The loop uses
    // EXPECT_EQ so that a failed row still gets here; an ASSERT would return early.
    std::filesystem::current_path(workingFolder);
}
