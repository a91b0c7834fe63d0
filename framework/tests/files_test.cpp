/*
 * Checks Platform_ListFiles, which fills fixed-size slots with the names that match a pattern, and
 * the plugin folder an IGraphics reports. The listing tests put real files into a TempFolder,
 * build the pattern from its path and compare the returned count and the slots.
 */
#include "framework/igraphics.h"
#include "framework/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(ListFiles, MatchingFilesAreListedByNameWithoutFoldersOrLongNames)
{
    TempFolder t;
    // By byte value, capitals first; no two names differ by case alone (Windows folds them).
    for (const char* n : {"b.ini", "a.ini", "c.txt", "C.ini", ".hidden.ini"})
        t.file(n);
    // With its extension this name has 74 characters, too many for a slot. It has to be left out
    // whole, as a cut name would open no file.
    t.file(std::string(70, 'x') + ".ini");
    fs::create_directory(t.path / "folder.ini");
    char slots[16][kFileNameSlot];
    const int32_t n = Platform_ListFiles(t.pattern("*.ini").c_str(), slots, 16);
    // Three of seven entries remain: c.txt does not match, and the hidden file, the long name and
    // the folder are skipped.
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(slots[0], "C.ini");
    EXPECT_STREQ(slots[1], "a.ini");
    EXPECT_STREQ(slots[2], "b.ini");
}

TEST(ListFiles, AtMostTheCapacityAndNothingForAMissingFolder)
{
    TempFolder t;
    for (int i = 0; i < 20; ++i)
        t.file("skin" + std::to_string(100 + i) + ".ini");
    char slots[16][kFileNameSlot];
    EXPECT_EQ(Platform_ListFiles(t.pattern("*.ini").c_str(), slots, 16), 16);
    // Numbering from 100 keeps the names equally long, so byte order is number order and the
    // sixteenth is 115.
    EXPECT_STREQ(slots[15], "skin115.ini");
    EXPECT_EQ(Platform_ListFiles((t.path / "none" / "*.ini").string().c_str(), slots, 16), 0);
    EXPECT_EQ(Platform_ListFiles(nullptr, slots, 16), 0);
}

TEST(PluginPath, TheModuleFolderEndsWithASeparatorAndCanBeSetForTools)
{
    IGraphics g(nullptr, 10, 10);
    char path[1024];
    ASSERT_TRUE(g.PluginPath(path, sizeof path));
    EXPECT_EQ(path[std::strlen(path) - 1], kPathSeparator);
    EXPECT_TRUE(fs::is_directory(path));
    g.SetPluginPath("/opt/nimbrel");
    ASSERT_TRUE(g.PluginPath(path, sizeof path));
    EXPECT_EQ(std::string(path), std::string("/opt/nimbrel") + kPathSeparator);
    // Five bytes cannot hold the path, so the call has to fail.
    EXPECT_FALSE(g.PluginPath(path, 5)) << "too small for the path";
    g.SetPluginPath("");
    EXPECT_FALSE(g.PluginPath(path, sizeof path));
    EXPECT_STREQ(path, "");
}

TEST(ListFiles, AFolderOfAnyNameIsListedAndNamesComeBackAsTheyAre)
{
    TempFolder t;
    // UTF-8 names, which Windows sees as wide ones.
    const fs::path folder = t.path / std::u8string(u8"Sk\u00efns \u2013 Gr\u00fcn \u65e5\u672c");
    const std::u8string name = u8"D\u00fcster.ini";
    fs::create_directory(folder);
    std::ofstream(folder / name) << "x";
    char slots[4][kFileNameSlot];
    const std::string pattern = TempFolder::Text(folder / "*.ini");
    ASSERT_EQ(Platform_ListFiles(pattern.c_str(), slots, 4), 1);
    // Compared byte by byte as UTF-8, since a std::u8string does not compare with a std::string.
    EXPECT_EQ(std::string(slots[0]), std::string(name.begin(), name.end()));
}

TEST(ListFiles, TheWildcardMatchesTheWholeName)
{
    // Windows' own matching also finds a.inix through its short name A~1.INI.
    TempFolder t;
    for (const char* n : {"a.ini", "a.inix", "a.ini.bak", "ini"})
        t.file(n);
    char slots[8][kFileNameSlot];
    // Two names only begin like a match, and "ini" lacks the dot.
    ASSERT_EQ(Platform_ListFiles(t.pattern("*.ini").c_str(), slots, 8), 1);
    EXPECT_STREQ(slots[0], "a.ini");
}
