// The process-wide editor geometry: the GUI size with its two scale factors, the editor's
// width and height, and per text style its font size and the measured ink of a sample
// text, so controls centre text by its ink rather than by font metrics.
//
// Sizes: 0 (and any other value) 1.0 / 1.0, 991 x 581; 1 1.25 / 1.25, 1238 x 726;
// 2 1.5 / 1.4, 1486 x 871. Every length is a design value for size 0 times mScaleX, every
// font size one times mScaleY, truncated. UI thread only; shared by every editor.
#pragma once

#include "framework/text.h"

#include <cstdint>

class IGraphics;

struct GuiSizeInfo
{
    int32_t mMedium14Size;
    int32_t mMedium14InkHeight;
    int32_t mMedium14InkTop;
    int32_t mMedium14XInkHeight;
    int32_t mMedium14XInkTop;
    int32_t mSemiBold14Size;
    int32_t mSemiBold14InkHeight;
    int32_t mSemiBold14InkTop;
    int32_t mBoxHeight;
    int32_t mBoxHeightPlus4;
    int32_t mArrowWidth;
    int32_t mBadgeWidth;
    int32_t mBadgeHeight;
    int32_t mExtraBold14Size;
    int32_t mExtraBold14InkHeight;
    int32_t mExtraBold14InkTop;
    int32_t mBold14Size;
    int32_t mBold14InkHeight;
    int32_t mBold14InkTop;
    int32_t mSemiBold12Size;
    int32_t mSemiBold12InkHeight;
    int32_t mSemiBold12InkTop;
    int32_t mMedium11Size;
    int32_t mMedium11XInkHeight;
    int32_t mMedium11XInkTop;
    int32_t mBold30Size;
    int32_t mBold30InkHeight;
    int32_t mBold30InkTop;
    float mScaleX;
    float mScaleY;
    int32_t mGuiSize;
    int32_t mWidth;
    int32_t mHeight;
    // The context of the first editor built; informational only. Measuring never draws
    // into it, so a plug-in object that goes away leaves nothing dangling to draw into.
    IGraphics* mGraphics;
};

// nullptr until the first editor build creates it; never freed.
extern GuiSizeInfo* g_GuiSizeInfo;

// Creates the record on first call (scales 1.0, size 0, 991 x 581, no metrics yet).
GuiSizeInfo* GuiSize_Create();

// Scales, width and height for the size.
void GuiSize_Set(int32_t size);

// The editor's width and height at a size (any value but 1 and 2 is size 0). Any thread.
void GuiSize_EditorSize(int32_t size, int32_t* width, int32_t* height);

// Every size and ink metric from the current scales, measured on the Oxanium faces.
void GuiFonts_Measure();

// Draws the text in white on black into a measuring bitmap of its own and finds the first
// row with ink (inkTop) and how many rows follow with ink (inkHeight); -1 when not found.
void Text_MeasureInk(GuiSizeInfo* info, TextStyle* style, const char* text, int32_t* inkHeight,
                     int32_t* inkTop);

// A GUI size chosen in one editor, applied to all: the record is set and measured again,
// every live editor's bitmap takes the new size and its plug-in lays its controls out
// again and redraws them. The reaction to parameter 952 calls this.
void GuiSize_Change(int32_t size);

// A graphics context about to be destroyed is forgotten by the record.
void GuiSize_ForgetGraphics(IGraphics* graphics);

// The five Oxanium faces: those not installed are registered from the module's fonts/
// folder. Once per process, from the first editor build.
void Fonts_Register(IGraphics* graphics);

extern const char* const kOxaniumFaces[5];
extern const char* const kOxaniumFiles[5];
