/*
 * Checks the conversions between Latin-1, UTF-8 and wide text against tables of literal byte
 * strings. Latin-1 input is turned into both other forms and brought back; UTF-8 input is narrowed
 * into a fixed buffer, where a character Latin-1 lacks becomes a question mark and a small
 * capacity cuts the result. The char buffers hold known text beforehand, so a call that writes
 * nothing shows up as a mismatch.
 */
#include "framework/text_encoding.h"

#ifdef _WIN32
#include "framework/platform/win32_utf8.h"
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TextEncoding, ALatin1TextBecomesUtf8AndWideCharacterByCharacter)
{
    // Latin-1 codes equal the first 256 Unicode code points, so 0xE9 becomes U+00E9 in wide text
    // and the two bytes C3 A9 in UTF-8.
    struct Row
    {
        const char* what;
        const char* latin1;
        const char* utf8;
        std::wstring wide;
    } rows[] = {
        {"ASCII", "Nimbrel_Bank", "Nimbrel_Bank", L"Nimbrel_Bank"},
        {"e acute", "Caf\xE9", "Caf\xC3\xA9", L"Caf\u00E9"},
        {"y diaeresis, the last one", "\xFF", "\xC3\xBF", L"\u00FF"},
        {"0x80 to 0x9F are the C1 controls", "\x80\x9F", "\xC2\x80\xC2\x9F", L"\u0080\u009F"},
        {"a name that reads as UTF-8 stays two characters", "\xC3\xA9", "\xC3\x83\xC2\xA9", L"\u00C3\u00A9"},
        {"empty", "", "", L""},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(Text_Latin1ToUtf8(r.latin1), r.utf8);
        EXPECT_EQ(Text_Latin1ToWide(r.latin1), r.wide);
        // And back, whole.
        char back[16] = "stale";
        EXPECT_TRUE(Text_Utf8ToLatin1(r.utf8, back, sizeof back));
        EXPECT_STREQ(back, r.latin1);
    }
    EXPECT_EQ(Text_Latin1ToUtf8(nullptr), "");
    EXPECT_EQ(Text_Latin1ToWide(nullptr), L"");
}

TEST(TextEncoding, AUtf8TextShownInLatin1HasOneStandInForEachCharacterItLacksOrBrokenSequence)
{
    struct Row
    {
        const char* what;
        const char* utf8;
        const char* latin1;
    } rows[] = {
        {"ASCII", "/home/user/", "/home/user/"},
        {"two-byte characters within Latin-1", "/Caf\xC3\xA9/\xC3\xBF", "/Caf\xE9/\xFF"},
        {"a two-byte character beyond Latin-1", "\xC4\x80.fxp", "?.fxp"},
        {"three-byte characters", "/\xE6\x97\xA5\xE6\x9C\xAC/", "/?\?/"},
        {"a four-byte character", "a\xF0\x9F\x8E\xB9z", "a?z"},
        {"a lone continuation byte", "a\x80z", "a?z"},
        {"a Latin-1 byte where UTF-8 was due", "Caf\xE9.fxp", "Caf?.fxp"},
        {"overlong forms", "\xC0\xAF\xE0\x80\xAF", "?????"},
        {"a surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"bytes that never start a character", "\xF5\xFE\xFF", "???"},
        {"a sequence broken by the next character", "\xE6\x97z", "?z"},
        {"a sequence cut by the end", "ab\xF0\x9F\x8E", "ab?"},
        {"empty", "", ""},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        char out[32] = "stale";
        EXPECT_TRUE(Text_Utf8ToLatin1(r.utf8, out, sizeof out));
        EXPECT_STREQ(out, r.latin1);
    }
}

TEST(TextEncoding, AUtf8TextCutAtTheCapacityEndsAfterAWholeCharacter)
{
    struct Row
    {
        // Counts the terminating zero: the four characters of the full result need 5, and 4 leaves
        // room for three.
        int32_t capacity;
        const char* latin1;
        bool whole;
    } rows[] = {
        {1, "", false},       {2, "\xE9", false},      {3, "\xE9?", false},
        {4, "\xE9?z", false}, {5, "\xE9?z\xFF", true}, {6, "\xE9?z\xFF", true},
    };
    const char* utf8 = "\xC3\xA9\xE6\x97\xA5z\xC3\xBF"; // é, a CJK character, z, ÿ
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.capacity);
        // Larger than the greatest capacity, 6, so that out[capacity] is a byte the test may read.
        char out[8];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(Text_Utf8ToLatin1(utf8, out, r.capacity), r.whole);
        EXPECT_STREQ(out, r.latin1);
        EXPECT_EQ(out[r.capacity], 'x') << "nothing written past the capacity";
    }
    // With a capacity of 0 not even the terminator fits, so the call fails and leaves the buffer
    // as it was.
    char none[2] = "x";
    EXPECT_FALSE(Text_Utf8ToLatin1("a", none, 0));
    EXPECT_STREQ(none, "x");
    EXPECT_TRUE(Text_Utf8ToLatin1(nullptr, none, sizeof none));
    EXPECT_STREQ(none, "");
}

#ifdef _WIN32
// The system's two ways in: a name of the plug-in's is Latin-1, a path is UTF-8.
TEST(TextEncoding, OnWindowsALatin1NameAndAUtf8PathBecomeTheWideTextsTheyStandFor)
{
    EXPECT_EQ(Text_Latin1ToWide("Caf\xE9.fxp"), L"Caf\u00E9.fxp");
    const char* path = "C:\\Users\\\xE6\x97\xA5\xE6\x9C\xAC\\Caf\xC3\xA9.fxp";
    std::wstring wide;
    ASSERT_TRUE(Utf8_ToWide(path, &wide));
    EXPECT_EQ(wide, L"C:\\Users\\\u65E5\u672C\\Caf\u00E9.fxp");
    EXPECT_EQ(Utf8_FromWide(wide.c_str()), path);
    // E9 announces a three-byte character but a dot follows, so the conversion fails, and it
    // empties the earlier result instead of leaving it.
    EXPECT_FALSE(Utf8_ToWide("Caf\xE9.fxp", &wide)) << "a Latin-1 name is no path";
    EXPECT_EQ(wide, L"");
}
#endif
