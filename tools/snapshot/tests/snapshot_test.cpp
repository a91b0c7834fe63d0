/*
 * Renders the snapshot picture for each pairing of three GUI sizes and two skins, then compares
 * pixels at fixed corners and at the returned layout positions with the colours of the skin in
 * use.
 */
#include "../snapshot.h"

#include "editor/infra/gui_size.h"
#include "editor/infra/skins.h"
#include "framework/igraphics.h"

#include <gtest/gtest.h>

TEST(Snapshot, EachGuiSizeDrawsTheSkinsColoursWhereTheyBelong)
{
    IGraphics g(nullptr, 10, 10);
    g.SetPluginPath(NIMBREL_DATA_DIR);
    for (int32_t size : {0, 1, 2})
        for (int32_t skin : {0, 3})
        {
            // Where skin 3 does not exist the defaults are used, and the checks still hold because
            // Skin_Color reads the current skin.
            Snapshot_Prepare(&g, size, skin);
            const SnapshotLayout at = Snapshot_Render(&g);
            const LICE_SysBitmap* bm = g.GetDrawBitmap();
            EXPECT_EQ(g.Width(), g_GuiSizeInfo->mWidth);
            EXPECT_EQ(Lice_GetPixel(bm, 1, 1), Skin_Color(65))
                << "background, size " << size << " skin " << skin;
            EXPECT_EQ(Lice_GetPixel(bm, g.Width() - 1, g.Height() - 1), Skin_Color(65));
            // The first swatch is box_LineColorNrm, the first value box's frame corner the same slot.
            EXPECT_EQ(Lice_GetPixel(bm, at.swatchLeft + 2, at.swatchTop + 2), Skin_Color(1));
            EXPECT_EQ(Lice_GetPixel(bm, at.frameLeft, at.frameTop), Skin_Color(1));
            EXPECT_EQ(Lice_GetPixel(bm, at.frameLeft + 2, at.frameTop + 2), Skin_Color(3)) << "box fill";
        }
}
