// The plug-in in hosts that keep values of their own (shell/testing/daw_host.h): a project
// saved, opened and saved again keeps every byte of the bank and its current program, and the
// editor's edits reach the host's record one step at a time.
#include "shell/tests/daw_fixture.h"

#include "core/engine/engine_params.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "editor/controls/block_selector.h"
#include "editor/controls/control_edit.h"
#include "editor/controls/lane_mark.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/value_box.h"
#include "shell/testing/editor_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace shelltest;

namespace
{

// The bank edited as a user does in the editor, the host playing between two actions:
// values of the current program, a program pasted over another, the current program
// changed, a name typed, a polyphonic octave step holding several octaves, the gate lane
// holding channels.
void EditTheBank(DawWithEditor& d)
{
    IGraphics* g = d.graphics();
    const EditorControls& c = d.controls();
    const std::function<void()> actions[] = {
        [&] { Click(g, static_cast<INimbDragBoxBt*>(c.mItems[32])->mSecondArrow); }, // gate time
        [&] { Wheel(g, static_cast<INimbDragBoxBt*>(c.mItems[30])->mBox, -1); },     // steps
        [&] { d.plug->Program_Copy(0, 0); },
        [&] { d.plug->Program_Paste(9, 0); },
        [&] { Click(g, c.mItems[14]); }, // the next program
        [&] { Click(g, c.mItems[14]); },
        [&]
        {
            Click(g, c.mItems[15]); // its name
            g->OnEntryText("Edited in a DAW");
            g->OnEntryKey(kKeyEnter);
            g->OnTimer();
        },
        [&] { Click(g, c.mLaneRows[Lane_Octave]->mToggleMark); }, // polyphonic octave
        [&] { Control_ApplyGestureEdit(d.plug, Lane_StepIndex(Lane_Octave, 2), 0x15, 0); },
        [&] { Control_ApplyGestureEdit(d.plug, Par::GateLaneMode, 1, 0); },
        [&] { Control_ApplyGestureEdit(d.plug, Lane_StepIndex(Lane_Gate, 3), 12, 0); },
        [&] { d.plug->Lane_Transpose(Lane_ScaleStep, d.engine()->ActiveProgram, 0, 2); },
    };
    for (const auto& action : actions)
    {
        action();
        d.Settle();
    }
    ASSERT_EQ(d.Value(Lane_StepIndex(Lane_Gate, 3)), 12);
    ASSERT_EQ(Param_Get(d.engine(), Lane_StepIndex(Lane_Octave, 2), 2, 0), 0x15);
}

// Saved, opened in a new instance and saved, opened again and saved.
void SaveOpenSaveOpenSave(host::Keeping keeping, const std::function<void(DawWithEditor&)>& edit,
                          int32_t currentProgram)
{
    SCOPED_TRACE(Name(keeping));
    host::Project first, second, third;
    {
        DawWithEditor d(keeping);
        edit(d);
        d.ExpectRecordIsTheBank("after the edits");
        first = d.host.Save();
        EXPECT_EQ(d.engine()->ActiveProgram, currentProgram);
    }
    for (host::Project* saved : {&second, &third})
    {
        DawWithEditor d(keeping);
        d.host.Open(saved == &second ? first : second);
        d.Settle();
        EXPECT_EQ(d.engine()->ActiveProgram, currentProgram);
        d.ExpectRecordIsTheBank("opened");
        *saved = d.host.Save();
    }
    EXPECT_EQ(first.state, second.state);
    EXPECT_EQ(second.state, third.state);
    EXPECT_EQ(first.values, second.values);
}

} // namespace

TEST_F(DawHosts, TheFactoryBankSavedOpenedAndSavedAgainKeepsEveryByteAndItsFirstProgram)
{
    for (host::Keeping keeping : kKeepings)
        SaveOpenSaveOpenSave(
            keeping, [](DawWithEditor&) {}, 0);
}

TEST_F(DawHosts, AnEditedBankSavedOpenedAndSavedAgainKeepsEveryByteAndItsCurrentProgram)
{
    for (host::Keeping keeping : kKeepings)
        SaveOpenSaveOpenSave(keeping, EditTheBank, 2);
}

// The host started from the defaults of the infos and was never told the factory bank's
// values: its record went back into the bank when the project opened.
TEST_F(DawHosts, ARegressionTheFirstOpeningNoLongerReplacesTheCurrentProgramWithTheDefaults)
{
    DawWithEditor d(host::Keeping::PlainValues);
    const host::Project saved = d.host.Save();
    const int32_t velocity = Lane_StepIndex(Lane_Velocity, 0);
    EXPECT_EQ(saved.values.at(velocity), d.Value(velocity));
    EXPECT_NE(d.Value(velocity), Param_GetDef(velocity).def) << "the factory's first program";
    DawWithEditor opened(host::Keeping::PlainValues);
    opened.host.Open(saved);
    opened.Settle();
    for (int32_t index : {velocity, int32_t(Par::Gate), Lane_StepIndex(Lane_KeySelect, 1)})
        EXPECT_EQ(opened.Value(index), d.Value(index)) << index;
}

TEST_F(DawHosts, ArrowWheelAndDragEditsMoveExactlyOneStep)
{
    struct Row
    {
        int32_t item;
        int32_t index;
        int32_t dragUp, dragDown; // pixels that move the box one step each way
    } rows[] = {{32, Par::Gate, 6, 12}, {30, Par::Steps, 6, 16}, {10, Par::MidiOutChannel, 12, 30}};
    for (host::Keeping keeping : kKeepings)
        for (const Row& r : rows)
        {
            SCOPED_TRACE(std::string(Name(keeping)) + ", parameter " + std::to_string(r.index));
            DawWithEditor d(keeping);
            IGraphics* g = d.graphics();
            auto* box = static_cast<INimbDragBoxBt*>(d.controls().mItems[r.item]);
            const int32_t start = d.Value(r.index);
            const std::pair<std::function<void()>, int32_t> edits[] = {
                {[&] { Click(g, box->mSecondArrow); }, 1},   {[&] { Click(g, box->mFirstArrow); }, -1},
                {[&] { Wheel(g, box->mBox, 1); }, 1},        {[&] { Wheel(g, box->mBox, -1); }, -1},
                {[&] { Drag(g, box->mBox, -r.dragUp); }, 1}, {[&] { Drag(g, box->mBox, r.dragDown); }, -1},
            };
            int32_t want = start;
            for (const auto& [edit, step] : edits)
            {
                edit();
                want += step;
                EXPECT_EQ(d.Value(r.index), want) << "the editor's own step";
                d.Settle();
                EXPECT_EQ(d.Value(r.index), want) << "after the host's echo";
                EXPECT_EQ(d.host.Plain(r.index), want) << "in the host's record";
            }
        }
}

// From chain "8", "num. of chains" wheeled down to 4 made chain "4" current, and wheeled back
// to 16 before a block ran brought chain "8" back: the reset of a pattern waiting for a key
// wrote the playing chain over the one waiting for its switch. The host hears of the chain
// it did not choose as an edit of it, and its record holds the bank, with or without blocks
// between the wheel's notches.
TEST_F(DawHosts, ARegressionTheChainCountWheeledDownAndUpLeavesTheChainItMovedTo)
{
    for (host::Keeping keeping : kKeepings)
        for (int32_t restartOn : {RestartOn_Beat0, RestartOn_Key})
            for (bool blocksBetween : {true, false})
            {
                SCOPED_TRACE(std::string(Name(keeping)) + ", restart on " + std::to_string(restartOn) +
                             (blocksBetween ? ", blocks between" : ", no block between"));
                DawWithEditor d(keeping);
                Control_ApplyGestureEdit(d.plug, Par::CurChain, 7, 0);
                d.Settle();
                Control_ApplyGestureEdit(d.plug, Par::RestartOn, restartOn, 0);
                d.Settle();
                ASSERT_EQ(d.engine()->ActiveChain, 7);
                ASSERT_EQ(d.Value(Par::NumChains), 16);
                IGraphics* g = d.graphics();
                auto* chains = static_cast<INimbDragBoxBt*>(d.controls().mItems[49]);
                d.host.edits.clear();
                for (int32_t notches : {-12, 12})
                    for (int32_t k = 0; k < 12; ++k)
                    {
                        Wheel(g, chains->mBox, notches / 12);
                        if (blocksBetween)
                            d.Settle();
                        else
                        {
                            d.host.Idle();
                            g->OnTimer();
                        }
                    }
                d.Settle();
                EXPECT_EQ(d.Value(Par::NumChains), 16);
                EXPECT_EQ(d.Value(Par::CurChain), 3);
                EXPECT_EQ(d.engine()->ActiveChain, 3);
                EXPECT_NE(std::find(d.host.edits.begin(), d.host.edits.end(), "perform 11"),
                          d.host.edits.end());
                d.ExpectRecordIsTheBank("after the wheel");
            }
}

// A click on row k5 of step 1 stored k4 once the host had sent its plain value back.
TEST_F(DawHosts, ARegressionAMatrixClickOnARowStoresThatRowAfterTheHostsEcho)
{
    for (host::Keeping keeping : kKeepings)
    {
        SCOPED_TRACE(Name(keeping));
        DawWithEditor d(keeping);
        INimbMatrixEditor* m = d.controls().mMatrixEditor;
        ASSERT_EQ(m->mLaneParam, Lane_StepIndex(Lane_KeySelect, 0));
        ASSERT_FALSE(m->IsKeyOrderDescending());
        d.graphics()->SetAllControlsDirty();
        d.graphics()->Paint(PixelRect{0, 0, d.graphics()->Width(), d.graphics()->Height()});
        const int32_t rows = 7; // Fix, Rt, k1 .. k5
        const float half = float(m->mGridHeight) / rows * 0.5f;
        const int32_t x = m->mGridLeft + m->mGridWidth / 32;
        for (int32_t k : {6, 3, 0})
        {
            const int32_t y =
                m->mGridTop + int32_t(half + (1.0f - float(k) / (rows - 1)) * (m->mGridHeight - 2 * half));
            d.graphics()->OnMouseDown(x, y, Left());
            d.graphics()->OnMouseUp(x, y, Left());
            d.Settle();
            EXPECT_EQ(d.Value(Lane_StepIndex(Lane_KeySelect, 0)), k - 1) << "row " << k;
        }
    }
}

// Regression: a new editor always opened on "ARP / MAIN" and stored that page in the current
// program, so a project saved with the settings showing was marked modified by the host as
// soon as its window opened, and saved one byte different.
TEST_F(DawHosts, ARegressionOpeningTheEditorShowsTheStoredPageAndChangesNothingTheHostSaves)
{
    for (host::Keeping keeping : kKeepings)
        for (const int32_t page : {1, 0})
        {
            SCOPED_TRACE(std::string(Name(keeping)) + ", page " + std::to_string(page));
            host::Project saved;
            {
                DawWithEditor d(keeping);
                Click(d.graphics(), d.plug->mBlockSelector->mTabs[page]);
                d.Settle();
                ASSERT_EQ(d.Value(Par::SelectedLayer), page);
                saved = d.host.Save();
            }
            DawWithEditor d(keeping, false);
            d.host.Open(saved);
            d.Settle();
            d.host.dirtyMarks = 0;
            d.OpenEditor();
            for (int tick = 0; tick < 3; ++tick)
            {
                d.graphics()->OnTimer();
                d.Settle();
            }
            EXPECT_EQ(d.host.dirtyMarks, 0) << "opening a window is no edit";
            EXPECT_EQ(d.host.Save().state, saved.state);
            EXPECT_EQ(d.plug->mBlockSelector->mTabs[page]->mSelected, 1);
            EXPECT_EQ(d.plug->mBlockSelector->mTabs[1 - page]->mSelected, 0);
            // The page's own controls show, the other page's stay hidden.
            int32_t shown[3] = {}, hidden[3] = {};
            for (int32_t k = 0; k < d.graphics()->NControls(); ++k)
            {
                const IControl* c = d.graphics()->GetControl(k);
                if (c->mGroup == 1 || c->mGroup == 2) ++(c->mIsHidden ? hidden : shown)[c->mGroup];
            }
            EXPECT_EQ(shown[page == 1 ? 1 : 2], 0);
            EXPECT_EQ(hidden[page == 1 ? 2 : 1], 0);
            EXPECT_GT(shown[page == 1 ? 2 : 1], 0);
        }
}
