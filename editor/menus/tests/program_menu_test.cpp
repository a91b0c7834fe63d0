// The program menu: one submenu per block of 16 programs in use, the choice as a program.
#include "editor/menus/program_menu.h"

#include "core/params/param_store.h"
#include "editor/testing/fake_editor_plug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Each test runs on a fresh engine and editor. The menu's answer is scripted in advance, and the
// items it was opened with are kept in a flat list that shown() and titles() read.
struct ProgramMenuTest : ::testing::Test
{
    EditorFixture fx;
    ProgramList list{};
    PixelRect anchor{100, 40, 160, 58};

    // The parameter holds the count less 8, so take(120) gives 128 programs and take(16) gives 24.
    void take(int32_t numPrograms)
    {
        Param_Set(fx.engine.get(), Par::NumPrograms, 0, numPrograms, 0);
        ProgramList_Take(fx.engine.get(), &list);
    }
    // The path holds one index per menu level, and {1, 7} means block 1, entry 7, thus program 16
    // + 7 = 23. The answer arrives while fx.settle() runs, so chosen may be read only after it; it
    // stays -1 when the callback never comes.
    int32_t pick(std::vector<int32_t> path)
    {
        fx.script().menuPicks.push_back(std::move(path));
        int32_t chosen = -1;
        EXPECT_TRUE(ProgramMenu_Popup(fx.graphics.get(), anchor, list, [&](int32_t p) { chosen = p; }));
        EXPECT_FALSE(fx.graphics->Headless()->ModalShown() && chosen >= 0) << "no answer inside the call";
        fx.settle();
        return chosen;
    }
    // Needs an earlier pick(), since back() has no meaning before a menu was shown.
    const std::vector<std::string>& shown() { return fx.script().menusShown.back().items; }
    std::vector<std::string> titles()
    {
        std::vector<std::string> t;
        // Entries are written as "title/entry", so an item without a slash is a submenu title.
        for (const std::string& item : shown())
            if (item.find('/') == std::string::npos) t.push_back(item);
        return t;
    }
};

} // namespace

TEST_F(ProgramMenuTest, With128ProgramsEightSubmenusOf16AndP018ChoosesProgram17)
{
    std::snprintf(fx.engine->ProgNames[17], kNameLength, "Eighteenth");
    take(120);
    EXPECT_EQ(list.count, 128);
    EXPECT_EQ(pick({1, 1}), 17);
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"Program 001 .. 016", "Program 017 .. 032", "Program 033 .. 048",
                                        "Program 049 .. 064", "Program 065 .. 080", "Program 081 .. 096",
                                        "Program 097 .. 112", "Program 113 .. 128"}));
    EXPECT_EQ(shown().size(), 8u + 128u);
    EXPECT_EQ(shown()[1], "Program 001 .. 016/P001: Program 01");
    // Two titles and the 17 entries P001 to P017 come before P018, which puts it at index 19.
    EXPECT_EQ(shown()[17 + 2], "Program 017 .. 032/P018: Eighteenth");
    EXPECT_EQ(shown().back(), "Program 113 .. 128/P128: Program 128");
    EXPECT_EQ(fx.script().menusShown.back().x, 100);
    // The menu opens at the anchor's left edge and its bottom, 58, not its top, 40.
    EXPECT_EQ(fx.script().menusShown.back().y, 58);
}

TEST_F(ProgramMenuTest, With24ProgramsTheSecondSubmenuHoldsPrograms17To24)
{
    take(16);
    EXPECT_EQ(list.count, 24);
    EXPECT_EQ(pick({1, 7}), 23);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Program 001 .. 016", "Program 017 .. 032"}));
    std::vector<std::string> second;
    // The prefix is 19 characters long, so substr(19, 4) yields just the "P017" part.
    for (const std::string& item : shown())
        if (item.rfind("Program 017 .. 032/", 0) == 0) second.push_back(item.substr(19, 4));
    EXPECT_EQ(second,
              (std::vector<std::string>{"P017", "P018", "P019", "P020", "P021", "P022", "P023", "P024"}));
    EXPECT_EQ(pick({1, 8}), -1); // past the programs in use
}

TEST_F(ProgramMenuTest, ACountOutsideEightTo128IsHeldToIt)
{
    // A stray count never reads past the 128 names nor builds a ninth submenu.
    for (int32_t stray : {200, 10000, -5, 0})
    {
        // Written straight into the list, past ProgramList_Take, so the popup has to hold the
        // range by itself.
        list.count = stray;
        pick({});
        EXPECT_EQ(titles().size(), stray > 8 ? 8u : 1u) << stray;
        EXPECT_EQ(shown().size(), stray > 8 ? 8u + 128u : 1u + 8u) << stray;
    }
    // Stored past Param_Set: 127 + 8 = 135 has to come out as 128, and -20 + 8 = -12 as 8.
    fx.engine->BankParams[Par::NumPrograms] = 127; // a bank's byte past the range
    ProgramList_Take(fx.engine.get(), &list);
    EXPECT_EQ(list.count, 128);
    fx.engine->BankParams[Par::NumPrograms] = -20;
    ProgramList_Take(fx.engine.get(), &list);
    EXPECT_EQ(list.count, 8);
}

TEST_F(ProgramMenuTest, ANameOfAll48CharactersIsShownWholeAndEndsThere)
{
    // All bytes are filled, so only the length limit can end the name.
    std::memset(fx.engine->ProgNames[0], 'x', kNameLength); // no terminator in the engine
    take(120);
    pick({});
    EXPECT_EQ(shown()[1], "Program 001 .. 016/P001: " + std::string(kNameLength, 'x'));
}

TEST_F(ProgramMenuTest, ADismissedMenuChoosesNothing)
{
    take(120);
    EXPECT_EQ(pick({}), -1);
    EXPECT_EQ(pick({2}), -1); // a submenu's title
}
