/*
 * Runs parseRegistryExport on registry export texts and compares what it returns with the expected
 * values. Most tests hold a table of Case rows, whose text usually comes from export4 or export5;
 * expectValues passes each text through valuesOf, which parses it and picks out the one key the
 * tables use. The two fixture tests compare the whole hive instead, so an extra or a missing key
 * fails them too. Expected data is written as bytes, including the closing NUL of strings, which
 * is why such literals need the `s` suffix.
 */
#include "platform/registry/RegistryFormat.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace platform;
using namespace std::string_literals;

namespace platform {

// GoogleTest finds this through the namespace of RegistryValue, so it has to stay in `platform`.
// PrintToString escapes unprintable bytes, which keeps a missing NUL visible in a failure message.
void PrintTo(const RegistryValue &value, std::ostream *out)
{
    *out << "{type " << value.type << ", " << ::testing::PrintToString(value.data) << "}";
}

} // namespace platform

namespace {

// Has to name the same key as the key lines in export4 and export5. If they differed, valuesOf
// would find nothing and the rows that expect no values would still pass.
constexpr const char *Key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Test";

// The header matters beyond the line ends: under this one, text given as hex bytes is taken as it
// is, so hex(1):61,00 gives "a" and a NUL.
std::string export4(const std::string &body)
{
    return "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n" + body;
}

// Under this header the hex bytes of text values are UTF-16 and come out as UTF-8, while those of
// hex: binary stay as they are. Line ends are CRLF here and LF in export4, so both are covered.
std::string export5(const std::string &body)
{
    return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n" +
           body;
}

// The values of the one key of a test export.
RegistryValues valuesOf(const std::string &text)
{
    const RegistryHive hive = parseRegistryExport(text);
    const auto key = hive.find(Key);
    // A key that is absent and a key without values both give an empty map. A test that must tell
    // them apart has to compare the hive itself.
    return key == hive.end() ? RegistryValues{} : key->second;
}

RegistryHive readFixture(const char *name)
{
    return parseRegistryExport(
        testing_support::readFile(std::string(SORVANE_TEST_DATA) + "/registry/" + name));
}

struct Case
{
    const char *name;
    std::string text;
    RegistryValues expected;
};

// Taking the array by reference lets N follow the table. EXPECT_EQ goes on after a failed row, and
// the printed name tells which row it was.
template <std::size_t N> void expectValues(const Case (&cases)[N])
{
    for (const Case &c : cases)
        EXPECT_EQ(valuesOf(c.text), c.expected) << c.name;
}

} // namespace

TEST(RegistryFormat, ReadsARegedit4Export)
{
    // The value with the empty name is the key's default value. Count is 0x2a stored in four
    // bytes, lowest first.
    const RegistryHive expected = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
         {{"PATH",
           {REG_SZ, "C:\\Program Files\\Common Files\\Microsoft Shared\\MSINFO\\MSINFO32.EXE\0"s}},
          {"", {REG_SZ, "default\0"s}}}},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorvane Test",
         {{"Quote", {REG_SZ, "say \"hi\"\0"s}},
          {"Count", {REG_DWORD, "\x2a\0\0\0"s}},
          {"Bytes", {REG_BINARY, "\x01\xff\0"s}},
          {"Expand", {REG_EXPAND_SZ, "%PATH%\0"s}}}},
    };
    EXPECT_EQ(readFixture("regedit4.reg"), expected);
}

TEST(RegistryFormat, ReadsAVersion5ExportSavedAsUtf16WithItsTextInUtf8)
{
    // Multi holds two strings, each with its own NUL, and one more NUL that ends the list: five
    // bytes in all. Big has all 32 bits set, so a parser that goes through a signed 32-bit number
    // would fail here.
    const RegistryHive expected = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location",
         {{"MSINFO", {REG_SZ, "C:\\Program Files\\MSINFO\0"s}},
          {"日本語", {REG_SZ, "システム情報\0"s}},
          {"Expand", {REG_EXPAND_SZ, "%PATH%\0"s}},
          {"Multi", {REG_MULTI_SZ, "a\0b\0\0"s}},
          {"Big", {REG_DWORD, "\xff\xff\xff\xff"s}}}},
    };
    EXPECT_EQ(readFixture("regedit5-utf16le.reg"), expected);
}

TEST(RegistryFormat, HeaderDecidesWhetherTheTextIsAnExport)
{
    // The body brings its own key line because the header in front of it is what varies here.
    const std::string body = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"a\"=\"b\"\n";
    const RegistryValues read = {{"a", {REG_SZ, "b\0"s}}};
    // Blank lines, surrounding blanks and a byte-order mark may come before the header, but a
    // comment line may not. Text without an accepted header gives no values rather than an error.
    // In "\xBFREGEDIT4" the escape ends at R because R is no hex digit; a letter from A to F there
    // would be read as part of it.
    const Case cases[] = {
        {"regedit4", "REGEDIT4\n" + body, read},
        {"version 5.00", "Windows Registry Editor Version 5.00\n" + body, read},
        {"blank lines and blanks around the header", "\n \r\n REGEDIT4 \n" + body, read},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBFREGEDIT4\n" + body, read},
        {"no header", body, {}},
        {"header after the first line", "; note\nREGEDIT4\n" + body, {}},
        {"header in other case", "regedit4\n" + body, {}},
        {"another version", "Windows Registry Editor Version 6.00\n" + body, {}},
        {"empty text", "", {}},
    };
    expectValues(cases);
}

TEST(RegistryFormat, StringValuesAndNames)
{
    const Case cases[] = {
        {"escaped backslashes",
         export4("\"p\"=\"C:\\\\Windows\\\\\"\n"),
         {{"p", {REG_SZ, "C:\\Windows\\\0"s}}}},
        {"escaped quotes in name and value",
         export4("\"a \\\"b\\\"\"=\"\\\"c\\\"\"\n"),
         {{"a \"b\"", {REG_SZ, "\"c\"\0"s}}}},
        {"any other backslash stands for itself",
         export4("\"p\"=\"a\\nb\"\n"),
         {{"p", {REG_SZ, "a\\nb\0"s}}}},
        {"default value", export4("@=\"d\"\n"), {{"", {REG_SZ, "d\0"s}}}},
        {"empty string", export4("\"e\"=\"\"\n"), {{"e", {REG_SZ, "\0"s}}}},
        {"blanks around the equals sign",
         export4("  \"p\" = \"v\"  \n"),
         {{"p", {REG_SZ, "v\0"s}}}},
        {"UTF-8 text kept", export4("\"名前\"=\"値\"\n"), {{"名前", {REG_SZ, "値\0"s}}}},
        {"later value of the same name wins, ignoring case",
         export4("\"P\"=\"1\"\n\"p\"=\"2\"\n"),
         {{"P", {REG_SZ, "2\0"s}}}},
        {"CRLF line ends", export5("\"p\"=\"v\"\r\n"), {{"p", {REG_SZ, "v\0"s}}}},
    };
    expectValues(cases);
}

TEST(RegistryFormat, NumbersAndByteLists)
{
    // Worked values: dword:1f is padded to 1f 00 00 00; hex(b) is type 11, REG_QWORD; hex(100) is
    // type 0x100 and is kept though it has no name. The bytes 42,d8,b7,df are the units D842 DFB7,
    // which join to U+20BB7, or F0 A0 AE B7 in UTF-8. The lone unit D800 after them becomes
    // U+FFFD, or EF BF BD.
    const Case cases[] = {
        {"dword little-endian",
         export4("\"d\"=dword:01020304\n"),
         {{"d", {REG_DWORD, "\x04\x03\x02\x01"s}}}},
        {"dword with fewer digits",
         export4("\"d\"=dword:1f\n"),
         {{"d", {REG_DWORD, "\x1f\0\0\0"s}}}},
        {"empty binary", export4("\"b\"=hex:\n"), {{"b", {REG_BINARY, ""}}}},
        {"binary with blanks and upper case",
         export4("\"b\"=hex: 0A , FF\n"),
         {{"b", {REG_BINARY, "\x0a\xff"s}}}},
        {"hex type number is hexadecimal",
         export4("\"q\"=hex(b):01,00,00,00,00,00,00,00\n"),
         {{"q", {REG_QWORD, "\x01\0\0\0\0\0\0\0"s}}}},
        {"unknown type kept", export4("\"x\"=hex(100):aa\n"), {{"x", {0x100, "\xaa"s}}}},
        {"continued over lines",
         export4("\"b\"=hex:01,02,\\\n  03,\\\n  04\n"),
         {{"b", {REG_BINARY, "\x01\x02\x03\x04"s}}}},
        {"version 4 text bytes taken as they are",
         export4("\"s\"=hex(1):61,00\n"),
         {{"s", {REG_SZ, "a\0"s}}}},
        {"version 5 text bytes are UTF-16",
         export5("\"s\"=hex(1):61,00,e5,65,00,00\r\n"),
         {{"s", {REG_SZ, "a日\0"s}}}},
        {"version 5 surrogate pair and lone surrogate",
         export5("\"s\"=hex(1):42,d8,b7,df,00,d8,00,00\r\n"),
         {{"s", {REG_SZ, "\xF0\xA0\xAE\xB7\xEF\xBF\xBD\0"s}}}},
        {"version 5 binary bytes untouched",
         export5("\"b\"=hex:61,00\r\n"),
         {{"b", {REG_BINARY, "a\0"s}}}},
    };
    expectValues(cases);
}

TEST(RegistryFormat, KeysCommentsAndDeletions)
{
    // A deleted or broken key line also ends the key before it, so the values that follow belong
    // to no key. Otherwise "b" in the last row would land in the Test key.
    const Case cases[] = {
        {"comments skipped",
         export4("; \"c\"=\"no\"\n  ;x\n\"v\"=\"yes\"\n"),
         {{"v", {REG_SZ, "yes\0"s}}}},
        {"a key that appears twice collects both, ignoring case",
         export4("\"a\"=\"1\"\n[hkey_local_machine\\software\\TEST]\n\"b\"=\"2\"\n"),
         {{"a", {REG_SZ, "1\0"s}}, {"b", {REG_SZ, "2\0"s}}}},
        {"deleted key takes its values with it",
         "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"a\"=\"1\"\n",
         {}},
        {"deleted value skipped", export4("\"a\"=-\n"), {}},
        {"values before any key skipped", "REGEDIT4\n\"a\"=\"1\"\n", {}},
        {"values after a broken key line skipped",
         export4("\"a\"=\"1\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\n\"b\"=\"2\"\n"),
         {{"a", {REG_SZ, "1\0"s}}}},
    };
    expectValues(cases);
    // Compares the hive itself, since valuesOf cannot show that a key without values still gets an
    // entry while an empty key name gets none.
    EXPECT_EQ(parseRegistryExport("REGEDIT4\n[]\n[HKEY_LOCAL_MACHINE]\n"),
              (RegistryHive{{"HKEY_LOCAL_MACHINE", {}}}));
}

TEST(RegistryFormat, MalformedValuesAreSkippedAndTheRestIsRead)
{
    // This line comes after the bad one in most rows, which shows that the parser picks up again
    // at the next line.
    const std::string good = "\"ok\"=\"1\"\n";
    const RegistryValues onlyGood = {{"ok", {REG_SZ, "1\0"s}}};
    // In the row broken by a value line, the good line directly follows the trailing backslash and
    // must be read as a value, not swallowed as more bytes. Where the text ends on the backslash,
    // the good line has to come first.
    const Case cases[] = {
        {"misplaced quote in the name", export4("\"a=\"x\n" + good), onlyGood},
        {"unterminated string", export4("\"a\"=\"x\n" + good), onlyGood},
        {"text after the string", export4("\"a\"=\"x\" y\n" + good), onlyGood},
        {"no equals sign", export4("\"a\" \"x\"\n" + good), onlyGood},
        {"no data", export4("\"a\"=\n" + good), onlyGood},
        {"unknown data form", export4("\"a\"=qword:1\n" + good), onlyGood},
        {"dword of nine digits", export4("\"a\"=dword:123456789\n" + good), onlyGood},
        {"dword not hex", export4("\"a\"=dword:12g4\n" + good), onlyGood},
        {"dword with nothing", export4("\"a\"=dword:\n" + good), onlyGood},
        {"bad byte", export4("\"a\"=hex:01,1g\n" + good), onlyGood},
        {"three-digit byte", export4("\"a\"=hex:100\n" + good), onlyGood},
        {"empty byte between commas", export4("\"a\"=hex:01,,02\n" + good), onlyGood},
        {"unclosed type", export4("\"a\"=hex(2:00\n" + good), onlyGood},
        {"empty type", export4("\"a\"=hex():00\n" + good), onlyGood},
        {"no colon after the type", export4("\"a\"=hex(2)00\n" + good), onlyGood},
        {"continuation broken by a value line", export4("\"a\"=hex:01,\\\n" + good), onlyGood},
        {"continuation broken by a bad line", export4("\"a\"=hex:01,\\\n  zz\n" + good), onlyGood},
        {"continuation past the end", export4(good + "\"a\"=hex:01,\\"), onlyGood},
        {"garbage line", export4("garbage\n=\"x\"\n" + good), onlyGood},
    };
    expectValues(cases);
}

TEST(RegistryFormat, ArbitraryBytesNeverBreakTheParser)
{
    // Among these are a byte-order mark with half a UTF-16 unit, a type number too large for 32
    // bits, texts that end inside a continuation or an escape, and bytes that are not valid UTF-8.
    const std::string inputs[] = {
        "\xFF\xFE",
        "\xFF\xFE\x52",
        "\xFF\xFE\x00\xD8",
        "REGEDIT4\n\0\0\0\n[\n]\n\"\n@\n@=\n\"\"=\n\\\n"s,
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\x]\n\"a\"=hex(ffffffffff):00\n\"b\"=hex:\\",
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\x]\n@=\"\\",
        "REGEDIT4\r\r\r\n\xC0\xAF\xFF",
    };
    for (const std::string &input : inputs) {
        const RegistryHive hive = parseRegistryExport(input);
        // Beyond returning at all, the parser must not make a key with an empty path out of stray
        // brackets.
        for (const auto &[path, values] : hive)
            EXPECT_FALSE(path.empty());
    }
}
