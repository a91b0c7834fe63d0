/*
 * Checks how an error text is put together from plain words and a technical detail, by
 * Error_SetExplained from two strings and by Error_Explain from the words and a detail already in
 * the buffer.
 */
#include "core/persist/error_text.h"

#include "core/persist/bank_chunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(ErrorText, TheWordsComeFirstAndTheDetailOnItsOwnLineInBracketsOnOneLine)
{
    struct Row
    {
        const char* words;
        const char* detail;
        const char* text;
    } rows[] = {
        {"The file is empty.", "error: empty file", "The file is empty.\n(error: empty file)"},
        {"The bank in this file is damaged or incomplete.",
         "error loading bank:\nBank_SetChunk: bbnk chunk not found",
         "The bank in this file is damaged or incomplete.\n(error loading bank: Bank_SetChunk: bbnk chunk "
         "not found)"},
        {"Words alone.", "", "Words alone."},
        {"Words alone.", nullptr, "Words alone."},
    };
    for (const Row& r : rows)
    {
        char text[kErrorTextLength];
        Error_SetExplained(text, r.words, r.detail);
        EXPECT_STREQ(text, r.text);
        // The reader's own text as the detail, in the same buffer.
        std::snprintf(text, sizeof text, "%s", r.detail ? r.detail : "");
        // The buffer is input and output at once: the detail must not be lost when the words are
        // put in front of it.
        Error_Explain(text, r.words);
        EXPECT_STREQ(text, r.text);
    }
}

TEST(ErrorText, ALongTextIsCutToTheBuffer)
{
    char text[kErrorTextLength + 16];
    std::memset(text, 'x', sizeof text);
    // Joined they make 300 + 3 + 300 = 603 characters, line break and brackets included; the test
    // needs this to be more than the buffer holds.
    const std::string words(300, 'w'), detail(300, 'd');
    Error_SetExplained(text, words.c_str(), detail.c_str());
    EXPECT_EQ(std::strlen(text), size_t(kErrorTextLength - 1));
    EXPECT_EQ(text[kErrorTextLength], 'x') << "nothing written past the buffer";
}
