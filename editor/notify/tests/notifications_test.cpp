// The engine's notifications and the idle tick on the editor of a real plug-in object.
#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/midi_in.h"
#include "core/engine/reactions.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "editor/controls/label.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/led.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/name_field.h"
#include "editor/controls/value_box.h"
#include "editor/notify/notify_replay.h"
#include "shell/testing/editor_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

using editortest::PluginEditor;

namespace
{

// Milliseconds, moved by hand, so expiry tests need not wait for real time.
uint32_t g_Now = 0;
uint32_t fakeClock()
{
    return g_Now;
}

struct Notifications : ::testing::Test
{
    void SetUp() override { editortest::UseHeadlessEditors(NIMBREL_DATA_DIR); }
};

// A plug-in object whose editor is built, with a clock the test sets.
struct Built : Notifications
{
    // The members below are initialised from e, so e must stay declared first.
    PluginEditor e;
    EditorControls& c = e.controls();
    Nimbrel* plug = e.plug;
    ArpEngine* engine = e.plug->ArpEngine;

    // The editor is a member and so already exists when this runs; only what happens afterwards
    // reads the fake clock. Tests move g_Now, a global, so each one has to start again from 1000.
    void SetUp() override
    {
        Notifications::SetUp();
        plug->mClock = &fakeClock;
        g_Now = 1000;
    }
    int32_t param(int32_t index) const { return Param_Get(engine, index, engine->ActiveProgram, 0); }
    // Writes the value of the active program; the tests then raise the notification or reaction
    // whose effect they check.
    void set(int32_t index, int32_t value) { Param_Set(engine, index, engine->ActiveProgram, value, 0); }
    // Every LED of the step bar that is lit.
    std::string litSteps() const
    {
        // Each index is followed by a space, so LED 5 alone gives "5 " and a dark bar gives an
        // empty string. Comparing the whole string also catches LEDs that should have gone out.
        std::string s;
        for (int32_t i = 0; i < 16; ++i)
            if (c.mStepLedBar->mLeds[i]->mLit) s += std::to_string(i) + " ";
        return s;
    }
};

TEST_F(Notifications, BeforeAnyEditorOnlyTheEnginePartsRun)
{
    // With false the editor is not built, and none of the calls below may build one: graphics() is
    // still null at the end.
    PluginEditor e(false);
    ArpEngine* engine = e.plug->ArpEngine;
    e.plug->GUI_SetSequencePos(3);
    EXPECT_EQ(engine->ChainSlot, 3);

    Param_Set(engine, Par::Steps, engine->ActiveProgram, 40, 0);
    e.plug->GUI_UpdateProgram();
    // 40 steps at 16 a page fill two pages and half of a third, hence 3.
    EXPECT_EQ(engine->PageCount, 3) << "the page bookkeeping ran";

    // Every other notification returns at once: there are no controls to touch.
    e.plug->GUI_SetStepLed(2);
    e.plug->GUI_SetPageLed(1);
    e.plug->GUI_ShowPage(1);
    e.plug->GUI_SelectLane(2);
    e.plug->GUI_ShowMessage("m");
    e.plug->GUI_ShowMessageTimed("m");
    e.plug->GUI_UpdateParam(41);
    e.plug->GUI_UpdateGlobals();
    e.plug->GUI_UpdateChains();
    e.plug->GUI_UpdateProgramName();
    e.plug->GUI_UpdateChainName();
    e.plug->GUI_RedrawMatrix();
    e.plug->GUI_RedrawLane(3);
    e.plug->GUI_UpdateLaneTitle(5);
    e.plug->GUI_UpdatePageButtons(1);
    e.plug->GUI_ShowParamInfo(41);
    e.plug->GUI_RedrawAll();
    e.plug->GUI_Layout();
    e.plug->GUI_Idle();
    EXPECT_EQ(e.graphics(), nullptr);
    // Without a matrix there is no lane to name, and -1 says so.
    EXPECT_EQ(e.plug->GUI_MatrixLaneParam(), -1);
}

TEST_F(Built, ShowingAPageLightsTheStepLedOnlyWhenThePlayingStepLiesOnIt)
{
    // Step 37 is column 5 of page 2, since 37 = 2 * 16 + 5. Only the column is lit on the step
    // bar.
    engine->Step = 37;
    plug->GUI_ShowPage(2);
    EXPECT_EQ(litSteps(), "5 ");
    EXPECT_EQ(c.mEditPageLedBar->mLitLed, 2);
    for (INimbDragBoxBar* row : c.mLaneRows)
        for (int32_t k = 0; k < 16; ++k)
        {
            // A cell finds its parameter by adding the page's offset to its base index, and page 2
            // starts 2 * 16 = 32 steps in. A cell left on its old page would edit a step the user
            // doesn't see.
            EXPECT_EQ(row->mLine->mCells[k]->mParamIndex, row->mLine->mCells[k]->mBaseParamIdx + 32);
            EXPECT_EQ(row->mLine->mCells[k]->mPage, 2);
        }

    // Step 5 lies on page 0, so showing page 2 has to put out the LED lit above, not just skip
    // lighting a new one.
    engine->Step = 5;
    plug->GUI_ShowPage(2);
    EXPECT_EQ(litSteps(), "");
    EXPECT_EQ(c.mStepLedBar->mLitLed, -1);

    // Stopped: step -1 counts as page 0, column -1, which lights nothing.
    engine->Step = -1;
    plug->GUI_ShowPage(0);
    EXPECT_EQ(litSteps(), "");
    EXPECT_EQ(c.mEditPageLedBar->mLitLed, 0);
}

// Regression: the monitor line ran into "In keys post-filter:" at size 1 and was cut in the
// middle of its value at size 0.
TEST_F(Notifications, ARegressionTheMonitorLineStaysInsideItsControlWithItsValueWholeAtEverySize)
{
    PluginEditor e; // built on the fonts of the build folder
    // The text widths, and with them the shortening under test, depend on this font.
    if (!Font_IsInstalled("Oxanium Regular")) GTEST_SKIP() << "no Oxanium fonts";
    const EditorControls& c = e.controls();
    ArpEngine* engine = e.plug->ArpEngine;
    Param_Set(engine, Par::OutputWrapHigh, engine->ActiveProgram, 127, 0);
    // This reaction is what writes the monitor line; the Param_Set before it supplies the value
    // shown.
    ArpEngine_OnParamChange(engine, Par::OutputWrapHigh, 1);
    const std::string full = "P048:Output range wrap (high) = 127 / 127";
    EXPECT_EQ(std::string(c.mParamInfoLabel->mText), full);
    // A colour the label is not expected to draw, so that every pixel differing from it after the
    // draw counts as ink.
    constexpr LICE_pixel kMarker = LICE_ARGB(255, 1, 254, 3);
    for (int32_t size = 0; size < 3; ++size)
    {
        // Resizes and lays out the live editor, so the rectangles and the draw bitmap have to be
        // fetched again in each round.
        Editor_SetSize(size);
        INimbLabel* line = c.mParamInfoLabel;
        char shown[kLabelTextLength];
        line->ShownText(e.graphics(), shown);
        const std::string s = shown;
        // " = 127 / 127" is 12 characters long. Together with the next check this allows the
        // shortening to cut only the name between the "P048:" prefix and the value. A text shorter
        // than 12 characters would make substr throw.
        EXPECT_EQ(s.substr(s.size() - 12), " = 127 / 127") << "size " << size << ": " << s;
        EXPECT_EQ(s.rfind("P048:", 0), 0u) << s;

        // Drawn alone, every pixel it writes lies in its rectangle.
        LICE_SysBitmap* bm = e.graphics()->GetDrawBitmap();
        // The whole bitmap is filled, not just the label's rectangle, or ink that strays outside
        // could not be told from what was drawn earlier.
        Lice_FillRectangle(bm, 0, 0, bm->getWidth(), bm->getHeight(), kMarker, 1.0f, LICE_BLIT_MODE_COPY);
        line->mTextWidth = 0; // no background: the ink alone
        line->Draw(e.graphics());
        const PixelRect r = line->mDrawRect;
        int32_t outside = 0, inside = 0;
        // The right and bottom edges count as inside, as in the scan below, which also runs up to
        // and including r.R and r.B.
        for (int32_t y = 0; y < bm->getHeight(); ++y)
            for (int32_t x = 0; x < bm->getWidth(); ++x)
                if (Lice_GetPixel(bm, x, y) != kMarker)
                    ++(x >= r.L && x <= r.R && y >= r.T && y <= r.B ? inside : outside);
        EXPECT_EQ(outside, 0) << "size " << size;
        // Without this, a label that draws nothing at all would pass the check for stray ink.
        EXPECT_GT(inside, 0) << "size " << size;
        // Whatever the shortened text, the ink ends left of the next label.
        int32_t right = -1;
        // Finds the rightmost ink column. The rectangle alone does not settle this, as the next
        // label could begin inside it.
        for (int32_t y = r.T; y <= r.B; ++y)
            for (int32_t x = r.L; x <= r.R; ++x)
                if (Lice_GetPixel(bm, x, y) != kMarker) right = std::max(right, x);
        EXPECT_LT(right, c.mItems[80]->mDrawRect.L) << "size " << size;
    }
    // The size belongs to the whole process, so it is put back for the tests that run after this
    // one.
    Editor_SetSize(0);
}

TEST_F(Built, TheMonitorLineNamesTheParameterItsValueAndItsHostValue)
{
    set(Par::Gate, 90);
    // The stored value 90 and the host value 91 differ, so the expected text shows that both are
    // printed and not one of them twice.
    ArpEngine_OnParamChange(engine, Par::Gate, 1);
    EXPECT_STREQ(c.mParamInfoLabel->mText, "P041:Gate = 90 / 91");

    // An index without a control changes nothing.
    plug->GUI_ShowParamInfo(Par::MidiInPort);
    EXPECT_STREQ(c.mParamInfoLabel->mText, "P041:Gate = 90 / 91");
}

TEST_F(Built, ATimedMessageEndsAtTheFirstTickMoreThanTwoSecondsLaterWhateverTheClockReads)
{
    // The second start gives an expiry that is negative as a signed number: 0xFFFFF000 + 2000 is
    // 0xFFFFF7D0, or -2096. A tick that took only positive expiries for timed ones would never end
    // that message.
    for (uint32_t shown : {1000u, 0xFFFFF000u})
    {
        g_Now = shown;
        // Raised on the editor's own thread, the message is in the matrix at once, without a tick.
        plug->GUI_ShowMessageTimed("Copying Program P001 ...");
        EXPECT_STREQ(c.mMatrixEditor->mMessage, "Copying Program P001 ...");
        EXPECT_EQ(c.mMatrixEditor->mOverlayMode, 1);
        // Here the clock equals the expiry, 1000 + 2000 = 3000 in the first round, and the message
        // must still be up. It goes at 3001, so the comparison has to be strict.
        g_Now = shown + 2000;
        e.tick();
        EXPECT_EQ(c.mMatrixEditor->mOverlayMode, 1) << "shown at " << shown;
        g_Now = shown + 2001;
        e.tick();
        EXPECT_EQ(c.mMatrixEditor->mOverlayMode, 0) << "shown at " << shown;
        // A cleared expiry is 0 again, so a later untimed message can't inherit an old deadline.
        EXPECT_EQ(c.mMatrixEditor->mExpiry, 0);
    }
}

TEST_F(Built, AnUntimedMessageStaysUntilTheMatrixIsClicked)
{
    plug->GUI_ShowMessage("error: invalid FXB header");
    // About 2.8 hours in milliseconds, far beyond the 2000 a timed message lasts.
    g_Now += 10'000'000;
    e.tick();
    EXPECT_EQ(c.mMatrixEditor->mOverlayMode, 1);
    const PixelRect r = c.mMatrixEditor->mDrawRect;
    MouseMods left;
    left.l = 1;
    // The click enters through the graphics object and not the control, so finding the matrix
    // under the pointer is part of what is tested. The point is taken relative to the matrix's own
    // rectangle.
    e.graphics()->OnMouseDown(r.L + 100, r.T + 50, left);
    e.graphics()->OnMouseUp(r.L + 100, r.T + 50, left);
    EXPECT_EQ(c.mMatrixEditor->mOverlayMode, 0);
}

TEST_F(Built, TheProgramNumberReadsItsPlaceAmongTheProgramsAndTheNameFieldItsName)
{
    // Building the editor has already filled both fields, before any notification. The number
    // shown counts from 1, so program 0 reads 01 and program 5 below reads 06.
    EXPECT_STREQ(c.mProgramNumberLabel->mText, "01 / 128");
    EXPECT_STREQ(c.mProgramNameEdit->mText, engine->ProgNames[0]);
    engine->ActiveProgram = 5;
    plug->GUI_UpdateProgramName();
    EXPECT_STREQ(c.mProgramNumberLabel->mText, "06 / 128");
    EXPECT_STREQ(c.mProgramNameEdit->mText, engine->ProgNames[5]);
}

TEST_F(Built, NamesGoIntoTheirFieldsBoundedAndTerminated)
{
    // A name that fills its 48 bytes without a terminator (a damaged bank).
    std::memset(engine->ProgNames[0], 'p', kNameLength);
    plug->GUI_UpdateProgramName();
    // All 48 characters must survive and the field has to add its own terminator, which takes 49
    // bytes. A copy that looked for the terminator in the source would read on past the name.
    EXPECT_EQ(std::strlen(c.mProgramNameEdit->mText), size_t(kNameLength));
    EXPECT_EQ(std::string(c.mProgramNameEdit->mText), std::string(kNameLength, 'p'));

    engine->ActiveChain = 2;
    std::memset(engine->ChainNames[2], 'c', kNameLength);
    plug->GUI_UpdateChainName();
    EXPECT_EQ(std::string(c.mChainNameEdit->mText), std::string(kNameLength, 'c'));
    // -1 means that no chain is active. It must be caught before it is used as an index into
    // ChainNames.
    engine->ActiveChain = -1;
    plug->GUI_UpdateChainName();
    EXPECT_STREQ(c.mChainNameEdit->mText, "- no chain -");
}

TEST_F(Built, TheGateLaneTitleFollowsItsModeAndOtherLanesKeepTheirs)
{
    set(Par::GateLaneMode, 1);
    plug->GUI_UpdateLaneTitle(5);
    EXPECT_STREQ(c.mLaneRows[Lane_Gate]->mBarLabel->mLabel->mText, "CHANNEL");
    // Lane 2 is refreshed while the gate mode is still 1, which shows that the mode changes the
    // gate lane's title alone.
    plug->GUI_UpdateLaneTitle(2);
    EXPECT_STREQ(c.mLaneRows[Lane_StepType]->mBarLabel->mLabel->mText, "STEP TYPE");
    set(Par::GateLaneMode, 0);
    // A full program update has to renew the lane title too, as no GUI_UpdateLaneTitle call
    // follows the mode change here.
    plug->GUI_UpdateProgram();
    EXPECT_STREQ(c.mLaneRows[Lane_Gate]->mBarLabel->mLabel->mText, "GATE TIME");
}

TEST_F(Built, TheSequenceRowMarksThePlayingSlotAndTheChainBoxAChainNotYetPlaying)
{
    INimbDragBoxLine* row = c.mSequenceRow;
    plug->GUI_SetSequencePos(2);
    EXPECT_TRUE(row->mCells[2]->mMarked);
    plug->GUI_SetSequencePos(5);
    EXPECT_FALSE(row->mCells[2]->mMarked);
    EXPECT_TRUE(row->mCells[5]->mMarked);
    // Position 9 is past the row's eight cells. The old mark must go and no cell may be touched,
    // yet the row and the engine both keep the 9.
    plug->GUI_SetSequencePos(9);
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_FALSE(row->mCells[k]->mMarked) << k;
    EXPECT_EQ(row->mMarkedCell, 9);
    EXPECT_EQ(engine->ChainSlot, 9);

    // Playing chain 0 while chain 3 is chosen: the box is marked until the switch.
    engine->Step = 4;
    // The mark comes from comparing two values: the chain the engine plays, ActiveChain, and the
    // chain chosen, the CurChain parameter. 0 against 3 marks the box; once both are 3 the next
    // update clears it.
    engine->ActiveChain = 0;
    set(Par::CurChain, 3);
    plug->GUI_UpdateParam(Par::CurChain);
    EXPECT_TRUE(c.mCurrentChainBox->mBox->mMarked);
    engine->ActiveChain = 3;
    plug->GUI_UpdateParam(Par::CurChain);
    EXPECT_FALSE(c.mCurrentChainBox->mBox->mMarked);
}

TEST_F(Built, APageLabelIsLitOnlyWhileItsPageIsShownAndPlaying)
{
    // The two calls set the two halves of the condition: page 2 is playing, then page 2 is shown.
    // With page 1 shown further down while page 2 still plays, no label may be lit.
    plug->GUI_SetPageLed(2);
    plug->GUI_UpdatePageButtons(2);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(c.mPageLabels[k]->mIsHighlighted, k == 2) << k;
    plug->GUI_UpdatePageButtons(1);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_FALSE(c.mPageLabels[k]->mIsHighlighted) << k;
}

TEST_F(Built, SelectingALaneShowsItInTheMatrixAndLightsOnlyItsTitle)
{
    plug->GUI_SelectLane(4);
    // The matrix holds the first parameter of its lane. Lane 0 starts at 128 and each lane takes
    // 64, so lane 4 starts at 128 + 4 * 64 = 384.
    EXPECT_EQ(c.mMatrixEditor->mLaneParam, 384);
    EXPECT_EQ(plug->GUI_MatrixLaneParam(), 384);
    for (int32_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ(c.mLaneRows[k]->mBarLabel->mLED->mLit, k == 4) << k;
        EXPECT_EQ(c.mLaneRows[k]->mBarLabel->mLabel->mSelected, k == 4) << k;
    }
    // A lane number out of range leaves the matrix on lane 4 but still puts out all six title
    // LEDs.
    plug->GUI_SelectLane(7);
    EXPECT_EQ(c.mMatrixEditor->mLaneParam, 384) << "no lane 7";
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_FALSE(c.mLaneRows[k]->mBarLabel->mLED->mLit) << k;
}

TEST_F(Built, AMonitorTextThatStaysTheSameDoesNotDirtyItsLabel)
{
    // The first tick writes the texts, and the second leaves the labels clean. The GUI_Idle after
    // them meets an unchanged engine, so any label found dirty was rewritten with the text it
    // already had.
    e.tick();
    EXPECT_STREQ(c.mExtPosValue->mText, "-");
    EXPECT_STREQ(c.mStepValue->mText, "-");
    e.tick();
    plug->GUI_Idle();
    for (const INimbLabel* l : {c.mExtPosValue, c.mIntPosValue, c.mStepValue, c.mKeysPreValue,
                                c.mKeysPostValue, c.mNoteOutValue, c.mChordValue})
        EXPECT_FALSE(l->IsDirty()) << l->mText;

    // A held key renews the key texts at the next tick.
    {
        // The braces release the lock before GUI_Idle runs.
        EngineLock hold(plug);
        ArpEngine_ProcessMidiIn(engine, 0x90, 0, 60, 100);
        // Key texts are made again only when this flag is set, so the test raises it along with
        // the note.
        engine->TextsDirty = 1;
    }
    plug->GUI_Idle();
    EXPECT_TRUE(c.mKeysPreValue->IsDirty());
    // MIDI note 60 reads as C3 here, and position 0 means that the text begins with it.
    EXPECT_EQ(std::string(c.mKeysPreValue->mText).find("C3"), 0u) << c.mKeysPreValue->mText;
}

// Position texts are made only when a position moves: each row is one tick's engine state
// and what the three labels read after it.
TEST_F(Built, ThePositionTextsFollowEveryMoveOfTheEngineTickByTick)
{
    struct Row
    {
        int32_t step; // < 0: stopped
        float absPos, pos, shownStep;
        const char *ext, *in, *shownStepText;
    };
    // Fractions are cut, not rounded: 1.5 and 1.9 both read 001. Rows that repeat the numbers
    // check that the texts hold, and the stopped row keeps its positions, so the dashes can come
    // only from the step being negative.
    const Row rows[] = {
        {-1, 0, 0, 0, "-", "-", "-"},
        {0, 0, 0, 0, "000", "000", "00"},
        {0, 0, 0, 0, "000", "000", "00"},
        {1, 1.5f, 0, 0, "001", "000", "00"},
        {1, 1.9f, 0, 0, "001", "000", "00"},
        {2, 1.9f, 2, 0, "001", "002", "00"},
        {3, 1.9f, 2, 7, "001", "002", "07"},
        {-1, 1.9f, 2, 7, "-", "-", "-"},
        // Playing again where it stopped: the same numbers, shown again.
        {3, 1.9f, 2, 7, "001", "002", "07"},
        {4, 123, 45, 15, "123", "045", "15"},
    };
    for (const Row& r : rows)
    {
        {
            EngineLock hold(plug);
            engine->Step = r.step;
            engine->AbsPos = r.absPos;
            engine->Pos = r.pos;
            engine->ShownStepPos = r.shownStep;
        }
        plug->GUI_Idle();
        const std::string where = "step " + std::to_string(r.step) + " at " + std::to_string(r.absPos);
        EXPECT_STREQ(c.mExtPosValue->mText, r.ext) << where;
        EXPECT_STREQ(c.mIntPosValue->mText, r.in) << where;
        EXPECT_STREQ(c.mStepValue->mText, r.shownStepText) << where;
    }

    // A new editor of an engine already playing shows the positions at its first tick.
    PluginEditor other;
    {
        // All-zero positions are the hard case: a tick that compares them with zeroed remembered
        // values would see no move and leave the dashes standing.
        EngineLock hold(other.plug);
        other.plug->ArpEngine->Step = 0;
        other.plug->ArpEngine->AbsPos = 0;
        other.plug->ArpEngine->Pos = 0;
        other.plug->ArpEngine->ShownStepPos = 0;
    }
    other.plug->GUI_Idle();
    EXPECT_STREQ(other.controls().mExtPosValue->mText, "000");
    EXPECT_STREQ(other.controls().mIntPosValue->mText, "000");
    EXPECT_STREQ(other.controls().mStepValue->mText, "00");
}

// Each row: a notification raised on another thread, and what it shows once applied.
struct OffThread
{
    const char* name;
    std::function<void(Nimbrel*)> raise;
    std::function<bool(const EditorControls&)> shown;
};

TEST_F(Built, NotificationsFromAnotherThreadReachTheControlsAtTheNextTickOnly)
{
    // The order matters. A program update also renews the gate lane's title, so the lane title row
    // has to come before the program row; otherwise its text would be there too early and the
    // check before the tick would fail.
    const OffThread rows[] = {
        {"step LED", [](Nimbrel* p) { p->GUI_SetStepLed(7); },
         [](const EditorControls& c) { return c.mStepLedBar->mLeds[7]->mLit != 0; }},
        {"page LED", [](Nimbrel* p) { p->GUI_SetPageLed(3); },
         [](const EditorControls& c) { return c.mPlayPageLedBar->mLitLed == 3; }},
        {"page", [](Nimbrel* p) { p->GUI_ShowPage(1); },
         [](const EditorControls& c) { return c.mEditPageLedBar->mLitLed == 1; }},
        {"sequence position", [](Nimbrel* p) { p->GUI_SetSequencePos(4); },
         [](const EditorControls& c) { return c.mSequenceRow->mCells[4]->mMarked != 0; }},
        {"lane", [](Nimbrel* p) { p->GUI_SelectLane(0); },
         [](const EditorControls& c) { return c.mMatrixEditor->mLaneParam == 128; }},
        {"message", [](Nimbrel* p) { p->GUI_ShowMessageTimed("from the audio thread"); },
         [](const EditorControls& c)
         { return !std::strcmp(c.mMatrixEditor->mMessage, "from the audio thread"); }},
        {"parameter info", [](Nimbrel* p) { p->GUI_ShowParamInfo(Par::Steps); },
         [](const EditorControls& c) { return std::strncmp(c.mParamInfoLabel->mText, "P040:", 5) == 0; }},
        {"lane title", [](Nimbrel* p) { p->GUI_UpdateLaneTitle(5); },
         [](const EditorControls& c)
         { return !std::strcmp(c.mLaneRows[Lane_Gate]->mBarLabel->mLabel->mText, "CHANNEL"); }},
        {"program", [](Nimbrel* p) { p->GUI_UpdateProgram(); },
         [](const EditorControls& c) { return !std::strcmp(c.mProgramNumberLabel->mText, "04 / 128"); }},
    };
    // Sets up what two rows wait for, program 3 reading "04 / 128" and the gate title reading
    // "CHANNEL". Neither is announced here, so the controls still show the old texts.
    engine->ActiveProgram = 3;
    set(Par::GateLaneMode, 1);
    for (const OffThread& row : rows)
    {
        std::thread audio(row.raise, plug);
        // After the join the call has fully returned, so a control that hasn't changed means that
        // the work was deferred, not that the thread was late.
        audio.join();
        EXPECT_FALSE(row.shown(c)) << row.name << " reached the controls off the editor's thread";
        e.tick();
        EXPECT_TRUE(row.shown(c)) << row.name << " missing after the tick";
    }
}

TEST_F(Built, TheAudioThreadsPlayingStepReachesTheStepLedsAtTheNextTick)
{
    plug->mContext.state = Steinberg::Vst::ProcessContext::kPlaying |
                           Steinberg::Vst::ProcessContext::kTempoValid |
                           Steinberg::Vst::ProcessContext::kProjectTimeMusicValid;
    plug->mContext.tempo = 120.0;
    // Plays 20 blocks of 512 samples on another thread, so that the engine's own notifications
    // take the inbox route.
    std::thread audio(
        [this]
        {
            for (int32_t block = 0; block < 20; ++block)
            {
                PlugLock hold(plug);
                if (block == 0) ArpEngine_ProcessMidiIn(engine, 0x90, 0, 60, 100);
                // The position is in quarter notes. At 120 bpm a quarter lasts half a second,
                // 22050 samples at 44100 Hz, so block 19 starts at 9728 / 22050, about 0.44. The
                // divisor is a double, or the integer division would give 0 for all of them.
                plug->mContext.projectTimeMusic = block * 512 / 22050.0;
                ArpEngine_ProcessBlock(engine, 512);
            }
        });
    audio.join();
    // A stopped engine would have step -1 and make the comparison below meaningless, so the test
    // ends here in that case.
    ASSERT_GE(engine->Step, 0);
    EXPECT_EQ(litSteps(), "") << "nothing before the tick";
    e.tick();
    EXPECT_EQ(litSteps(), std::to_string(engine->Step % 16) + " ");
    EXPECT_STRNE(c.mStepValue->mText, "-");
}

// Regression: the bank's initialisation took page 1 for the playing page already shown, so the
// playing-page LED stayed dark on the first play of a one-page pattern after the plug-in was
// made (with 32 steps the move to page 2 lit it); an editor built while such a pattern played
// showed no playing page either.
TEST_F(Notifications, ARegressionThePlayingPageLedLightsOnTheFirstPlayOfAOnePagePattern)
{
    for (const bool builtWhilePlaying : {false, true})
    {
        // In the second case the plug-in starts without an editor, and GUI_Create builds it
        // between the two stretches of play.
        PluginEditor e(!builtWhilePlaying);
        Nimbrel* plug = e.plug;
        ArpEngine* engine = plug->ArpEngine;
        // 16 steps fill exactly one page, so the playing page never moves and no later page change
        // can light the LED by chance.
        Param_Set(engine, Par::Steps, engine->ActiveProgram, 16, 0);
        ArpEngine_OnParamChange(engine, Par::Steps, 0);
        plug->mContext.state = Steinberg::Vst::ProcessContext::kPlaying |
                               Steinberg::Vst::ProcessContext::kTempoValid |
                               Steinberg::Vst::ProcessContext::kProjectTimeMusicValid;
        plug->mContext.tempo = 120.0;
        // Plays blocks from up to but not including to. The key goes down in block 0 only, so a
        // second call carries on with the same held note and a continuous position. The lambda
        // joins its thread before returning, which keeps the captured references valid.
        auto play = [&](int32_t from, int32_t to)
        {
            std::thread audio(
                [&]
                {
                    for (int32_t block = from; block < to; ++block)
                    {
                        PlugLock hold(plug);
                        if (block == 0) ArpEngine_ProcessMidiIn(engine, 0x90, 0, 60, 100);
                        plug->mContext.projectTimeMusic = block * 512 / 22050.0;
                        ArpEngine_ProcessBlock(engine, 512);
                    }
                });
            audio.join();
        };
        play(0, 10);
        // The audio thread has been joined, so nothing is processed while the editor is being
        // built.
        if (builtWhilePlaying) plug->GUI_Create();
        play(10, 30);
        ASSERT_GE(engine->Step, 0);
        // Below 16 the playing step is on page 0, which the checks below rely on.
        ASSERT_LT(engine->Step, 16);
        e.tick();
        const EditorControls& c = e.controls();
        EXPECT_EQ(c.mPlayPageLedBar->mLitLed, 0)
            << (builtWhilePlaying ? "built while playing" : "built first");
        // The bar's index and the LED's own state are separate fields, and the index alone could
        // read 0 with the LED dark.
        EXPECT_TRUE(c.mPlayPageLedBar->mLeds[0]->mLit);
        EXPECT_TRUE(c.mPageLabels[0]->mIsHighlighted) << "the page shown is the page playing";
    }
}

} // namespace
