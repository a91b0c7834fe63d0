/*
 * Turns a GUI size into scales, window dimensions, font sizes and ink positions, held in one
 * record that the live editors share. A change runs in a fixed direction: the scales are set, the
 * sample texts are measured at the resulting font sizes, and the live editors are then resized and
 * laid out from the record. Ink is found by drawing a text into a private bitmap and scanning its
 * rows. Measurements depend on the font faces, so these belong in place before the first one.
 */
#include "editor/infra/gui_size.h"

#include "framework/igraphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

GuiSizeInfo* g_GuiSizeInfo = nullptr;

// Fonts_Register pairs entry i here with entry i of kOxaniumFiles, so the two arrays must keep the
// same order and length.
const char* const kOxaniumFaces[5] = {"Oxanium Regular", "Oxanium Medium", "Oxanium SemiBold", "Oxanium Bold",
                                      "Oxanium ExtraBold"};
const char* const kOxaniumFiles[5] = {"Oxanium-Regular.ttf", "Oxanium-Medium.ttf", "Oxanium-SemiBold.ttf",
                                      "Oxanium-Bold.ttf", "Oxanium-ExtraBold.ttf"};

namespace
{

GuiSizeInfo g_GuiSizeStorage;

// The measuring bitmap: ink is found here, never in an editor's back buffer.
LICE_SysBitmap g_InkBitmap;

// Rows searched for ink. Text_MeasureInk makes the bitmap at least this tall, so its pixel reads
// stay inside even for small text.
constexpr int32_t kInkRows = 100;

// Truncates instead of rounding: 14 at scale 1.25 is 17.5 and gives 17, and 14 at 1.4 is 19.6 and
// gives 19.
int32_t scaled(float design, float scale)
{
    return int32_t(design * scale);
}

// Builds a style of its own for each call, since Text_MeasureInk overwrites the colour of the
// style it is given.
void measure(GuiSizeInfo* info, const char* face, int32_t size, const char* text, int32_t* height,
             int32_t* top)
{
    TextStyle style = TextStyle_Make(face, size, LICE_ARGB(255, 255, 255, 255), kAlignCenter);
    style.mQuality = 3;
    Text_MeasureInk(info, &style, text, height, top);
}

} // namespace

GuiSizeInfo* GuiSize_Create()
{
    // Later calls return the record untouched, so GuiSize_Set and GuiFonts_Measure can call this
    // without losing a chosen size.
    if (!g_GuiSizeInfo)
    {
        g_GuiSizeStorage = GuiSizeInfo{};
        g_GuiSizeStorage.mScaleX = 1.0f;
        g_GuiSizeStorage.mScaleY = 1.0f;
        g_GuiSizeStorage.mGuiSize = 0;
        g_GuiSizeStorage.mWidth = 991;
        g_GuiSizeStorage.mHeight = 581;
        g_GuiSizeInfo = &g_GuiSizeStorage;
    }
    return g_GuiSizeInfo;
}

void GuiSize_Set(int32_t size)
{
    GuiSizeInfo* g = GuiSize_Create();
    g->mGuiSize = size;
    // Scales and window size come from the same value, so they always agree.
    g->mScaleX = size == 1 ? 1.25f : size == 2 ? 1.5f : 1.0f;
    g->mScaleY = size == 1 ? 1.25f : size == 2 ? 1.4f : 1.0f;
    GuiSize_EditorSize(size, &g->mWidth, &g->mHeight);
}

void GuiSize_EditorSize(int32_t size, int32_t* width, int32_t* height)
{
    *width = size == 1 ? 1238 : size == 2 ? 1486 : 991;
    *height = size == 1 ? 726 : size == 2 ? 871 : 581;
}

// The caller's style comes back with its colour set to white. Either output pointer may be null; a
// null style or text, or a failed Text_Measure, gives -1 for both results.
void Text_MeasureInk(GuiSizeInfo*, TextStyle* style, const char* text, int32_t* inkHeight, int32_t* inkTop)
{
    int32_t height = -1, top = -1;
    if (style && text)
    {
        style->mColor = LICE_ARGB(255, 255, 255, 255);
        PixelRect r;
        if (Text_Measure(*style, text, &r))
        {
            const int32_t w = r.W() + 10;
            g_InkBitmap.resize(w, std::max(kInkRows, r.B + 10));
            // The bitmap is reused between measurements, so the strip the text is drawn into is
            // blackened first; leftover white pixels there would count as ink.
            Lice_FillRectangle(&g_InkBitmap, 0, r.T, w, (r.B + 10) - r.T, LICE_ARGB(255, 0, 0, 0), 1.0f,
                               LICE_BLIT_MODE_COPY);
            Text_Draw(&g_InkBitmap, *style, text, PixelRect{0, r.T, w, r.B + 10});
            for (int32_t y = 0; y < kInkRows; ++y)
            {
                bool lit = false;
                for (int32_t x = 0; x < w && !lit; ++x)
                {
                    const LICE_pixel p = Lice_GetPixel(&g_InkBitmap, x, y);
                    // A pixel is ink from a channel sum of 243 out of 765, about 81 per channel
                    // for grey, so faint antialiased edges do not count.
                    lit = LICE_GETR(p) + LICE_GETG(p) + LICE_GETB(p) >= 243;
                }
                if (lit && top < 0)
                    top = y;
                else if (!lit && top >= 0)
                {
                    // The first blank row below the ink ends the search: ink on rows 3 to 12 gives
                    // top 3 and, at row 13, height 10. Ink that runs on to row 99 leaves the
                    // height at -1.
                    height = y - top;
                    break;
                }
            }
        }
    }
    if (inkHeight) *inkHeight = height;
    if (inkTop) *inkTop = top;
}

void GuiFonts_Measure()
{
    GuiSizeInfo* g = GuiSize_Create();
    const float sX = g->mScaleX, sY = g->mScaleY;
    g->mBoxHeight = scaled(16.0f, sX);
    g->mBoxHeightPlus4 = g->mBoxHeight + 4;
    g->mMedium14Size = scaled(14.0f, sY);
    g->mBadgeWidth = scaled(8.0f, sY);
    g->mBadgeHeight = int32_t(8.0f * sY + 2.0f);
    // The sample decides what is measured: "TIyg" spans capitals and descenders, while "oooo" has
    // neither and gives the height of small letters for the X fields.
    measure(g, "Oxanium Medium", g->mMedium14Size, "TIyg", &g->mMedium14InkHeight, &g->mMedium14InkTop);
    measure(g, "Oxanium Medium", g->mMedium14Size, "oooo", &g->mMedium14XInkHeight, &g->mMedium14XInkTop);
    g->mSemiBold14Size = scaled(14.0f, sY);
    measure(g, "Oxanium SemiBold", g->mSemiBold14Size, "TIT", &g->mSemiBold14InkHeight,
            &g->mSemiBold14InkTop);
    g->mArrowWidth = scaled(13.0f, sX);
    g->mExtraBold14Size = scaled(14.0f, sY);
    measure(g, "Oxanium ExtraBold", g->mExtraBold14Size, "MENU", &g->mExtraBold14InkHeight,
            &g->mExtraBold14InkTop);
    g->mBold14Size = scaled(14.0f, sY);
    measure(g, "Oxanium Bold", g->mBold14Size, "KEY SELECT", &g->mBold14InkHeight, &g->mBold14InkTop);
    g->mSemiBold12Size = scaled(12.0f, sY);
    measure(g, "Oxanium SemiBold", g->mSemiBold12Size, "Chord", &g->mSemiBold12InkHeight,
            &g->mSemiBold12InkTop);
    g->mMedium11Size = scaled(11.0f, sY);
    measure(g, "Oxanium Medium", g->mMedium11Size, "oooo", &g->mMedium11XInkHeight, &g->mMedium11XInkTop);
    g->mBold30Size = scaled(30.0f, sY);
    measure(g, "Oxanium Bold", g->mBold30Size, "NIMB", &g->mBold30InkHeight, &g->mBold30InkTop);
}

void GuiSize_Change(int32_t size)
{
    // Measuring reads the scales and GUI_Layout may read the metrics, so both steps finish before
    // the first editor is touched.
    GuiSize_Set(size);
    GuiFonts_Measure();
    const GuiSizeInfo* g = g_GuiSizeInfo;
    for (int32_t i = 0; i < IGraphics_LiveCount(); ++i)
    {
        IGraphics* graphics = IGraphics_Live(i);
        if (graphics->Width() != g->mWidth || graphics->Height() != g->mHeight)
            graphics->ResizeEditor(g->mWidth, g->mHeight);
        if (graphics->Host()) graphics->Host()->GUI_Layout();
        graphics->SetAllControlsDirty();
    }
}

void GuiSize_ForgetGraphics(IGraphics* graphics)
{
    // Compares first, so destroying some other editor's context leaves the stored one in place.
    if (g_GuiSizeInfo && g_GuiSizeInfo->mGraphics == graphics) g_GuiSizeInfo->mGraphics = nullptr;
}

void Fonts_Register(IGraphics* graphics)
{
    if (!graphics) return;
    bool installed[5];
    for (int i = 0; i < 5; ++i)
        installed[i] = graphics->IsFontInstalled(kOxaniumFaces[i]);
    char folder[1024] = {};
    char path[1100];
    // Without a module folder a bare file name would be looked up in the host's working folder.
    if (!graphics->PluginPath(folder, int32_t(sizeof folder) - 8)) return;
    // "fonts", the separator and the terminator take 7 of the 8 bytes held back from PluginPath.
    // The text is appended directly, so the folder has to end in its own separator.
    std::snprintf(folder + std::strlen(folder), 8, "fonts%c", kPathSeparator);
    for (int i = 0; i < 5; ++i)
        if (!installed[i])
        {
            std::snprintf(path, sizeof path, "%s%s", folder, kOxaniumFiles[i]);
            graphics->AddFontFile(path);
        }
}
