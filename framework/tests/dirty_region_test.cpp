/*
 * Tests how a DirtyRegion merges, caps, clips and intersects its rectangles. The two helpers build
 * a region by adding rectangles in order and turn it back into a vector, so a case compares whole
 * lists, order included.
 */
#include "framework/dirty_region.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<PixelRect> listOf(const DirtyRegion& region)
{
    return std::vector<PixelRect>(region.begin(), region.end());
}

DirtyRegion regionOf(const std::vector<PixelRect>& rects)
{
    DirtyRegion region;
    for (const PixelRect& r : rects)
        DirtyRegion_Add(&region, r);
    return region;
}

} // namespace

TEST(DirtyRegion, RectanglesInsideOthersAreDroppedAndOverlappingOrTouchingOnesMerge)
{
    // Rectangles are left, top, right, bottom, with right and bottom exclusive: {0, 0, 10, 10} and
    // {10, 2, 20, 8} share the edge x = 10 without overlapping. In the row with a third, {5, 5,
    // 35, 8} overlaps both earlier boxes, so all three become {0, 0, 40, 10}.
    struct Row
    {
        const char* what;
        std::vector<PixelRect> added;
        std::vector<PixelRect> listed;
    } rows[] = {
        {"apart, each on its own", {{0, 0, 10, 10}, {50, 50, 60, 60}}, {{0, 0, 10, 10}, {50, 50, 60, 60}}},
        {"one inside another is dropped", {{0, 0, 40, 40}, {10, 10, 20, 20}}, {{0, 0, 40, 40}}},
        {"one around another takes its place", {{10, 10, 20, 20}, {0, 0, 40, 40}}, {{0, 0, 40, 40}}},
        {"overlapping ones merge", {{0, 0, 20, 20}, {10, 5, 30, 15}}, {{0, 0, 30, 20}}},
        {"ones sharing an edge merge", {{0, 0, 10, 10}, {10, 2, 20, 8}}, {{0, 0, 20, 10}}},
        {"corners that only meet do not",
         {{0, 0, 10, 10}, {10, 10, 20, 20}},
         {{0, 0, 10, 10}, {10, 10, 20, 20}}},
        {"a merge reaching a third takes it in",
         {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 5, 35, 8}},
         {{0, 0, 40, 10}}},
        {"empty ones are left out", {{5, 5, 5, 20}, {0, 0, 0, 0}}, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(listOf(regionOf(r.added)), r.listed) << r.what;
}

TEST(DirtyRegion, AFullListMergesTheNewRectangleWhereThatAddsTheLeastArea)
{
    std::vector<PixelRect> added;
    // Boxes 10 wide with gaps of 10 never touch, so each keeps its own entry and the list is
    // exactly full.
    for (int32_t k = 0; k < DirtyRegion::kCapacity; ++k)
        added.push_back({k * 20, 0, k * 20 + 10, 10});
    DirtyRegion region = regionOf(added);
    ASSERT_EQ(region.count, DirtyRegion::kCapacity);
    DirtyRegion_Add(&region, {63, 0, 65, 10}); // nearest the box at 60..70: inside its merge
    EXPECT_EQ(region.count, DirtyRegion::kCapacity);
    // It touches no box, as rows 10 and 11 lie between. Joining the first box gives 10 x 20, 100
    // pixels more than that box; joining the second would give 30 x 20, 500 more.
    DirtyRegion_Add(&region, {0, 12, 10, 20}); // under the first box: merged with it
    EXPECT_EQ(region.count, DirtyRegion::kCapacity);
    std::vector<PixelRect> listed = listOf(region);
    EXPECT_NE(std::find(listed.begin(), listed.end(), PixelRect{60, 0, 70, 10}), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), PixelRect{0, 0, 10, 20}), listed.end());
    // The right edge 310 is 15 * 20 + 10, the end of the sixteenth box, so this line depends on
    // kCapacity being 16.
    EXPECT_EQ(DirtyRegion_Bounds(region), (PixelRect{0, 0, 310, 20}));
}

TEST(DirtyRegion, ClippingCutsEachRectangleAndDropsWhatLiesOutside)
{
    // One rectangle crosses the top left corner, one the bottom right, and one lies wholly outside
    // the clip.
    DirtyRegion region = regionOf({{-5, -5, 10, 10}, {90, 70, 120, 90}, {200, 200, 210, 210}});
    DirtyRegion_Clip(&region, {0, 0, 100, 80});
    EXPECT_EQ(listOf(region), (std::vector<PixelRect>{{0, 0, 10, 10}, {90, 70, 100, 80}}));
    EXPECT_TRUE(DirtyRegion_Intersects(region, {95, 75, 96, 76}));
    // This lies between the two remaining rectangles but inside their common bounds, so testing
    // against the bounds alone would wrongly report a hit.
    EXPECT_FALSE(DirtyRegion_Intersects(region, {50, 50, 60, 60}));
}
