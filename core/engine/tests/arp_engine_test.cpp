/*
 * Checks the engine's initial fields, the clipboard shared by all engines, and the key texts for
 * the editor. The text tests write key lists directly and call ArpEngine_UpdateKeyTexts, so no
 * audio block has to run.
 */
#include "core/bank/edit_clipboard.h"
#include "core/engine/arp_engine.h"
#include "core/testing/fake_plug.h"

#include <gtest/gtest.h>

#include <string>

TEST(ArpEngineInit, FieldsStartAtTheirInitialValues)
{
    EngineFixture f;
    ArpEngine* e = f.get();
    ArpEngine_Init(e); // the fixture's bank initialisation has changed some of them
    EXPECT_EQ(e->ActiveChain, -1);
    EXPECT_EQ(e->CallerChain, -1);
    EXPECT_EQ(e->Step, -1);
    EXPECT_EQ(e->PrevStep, -1);
    EXPECT_EQ(e->ChainSlot, -1);
    EXPECT_EQ(e->PrevChainSlot, -1);
    EXPECT_EQ(e->PrevSelectedPage, -1);
    EXPECT_EQ(e->PrevPlayingPage, -1);
    EXPECT_EQ(e->ActiveProgram, 0);
    EXPECT_EQ(e->TextsDirty, 1);
    EXPECT_EQ(e->Plug, &f.plug);
    // The engine points into its own arrays, so these pointers must refer to this very object.
    EXPECT_EQ(e->CurProgParams, e->ProgParams[0]);
    EXPECT_EQ(e->ProgNamesPtr, e->ProgNames);
    EXPECT_STREQ(e->Chord.name, "none");
}

TEST(ArpEngineInit, EmptiesTheSharedClipboard)
{
    EngineFixture first;
    g_EditClipboard.kind = ClipKind_Program;
    g_EditClipboard.operation = ClipOp_Copy;
    g_EditClipboard.sourceEngine = first.get();
    // Constructing another engine is what empties the global clipboard, dropping its pointer to
    // the first one.
    EngineFixture second;
    EXPECT_EQ(g_EditClipboard.kind, ClipKind_Empty);
    EXPECT_EQ(g_EditClipboard.operation, ClipOp_None);
    EXPECT_EQ(g_EditClipboard.sourceEngine, nullptr);
}

TEST(ArpEngineKeyTexts, EmptyListsShowPlaceholders)
{
    EngineFixture f;
    ArpEngine_UpdateKeyTexts(f.get());
    EXPECT_STREQ(f->InputKeysText, " - ,  - ,  - ,  - ,  - ");
    EXPECT_STREQ(f->PlayListText, " - ,  - ,  - ,  - ,  - ");
    EXPECT_STREQ(f->NotesOutText, " - ");
}

TEST(ArpEngineKeyTexts, HooksRunOnlyForChangedTexts)
{
    EngineFixture f;
    ArpEngine_UpdateKeyTexts(f.get());
    // The first update reports every text as changed; the second finds them equal and must stay
    // silent.
    EXPECT_EQ(f.plug.callNames().size(), 4u);
    f.plug.clear();
    ArpEngine_UpdateKeyTexts(f.get());
    EXPECT_TRUE(f.plug.callNames().empty());

    KeyRecord& k = f->MemoryKeys.keys[1];
    k.active = 1;
    k.note = k.origNote = 60;
    // The count covers slot 0 too. That slot is inactive and keeps its placeholder, so C3 appears
    // second.
    f->MemoryKeys.count = 2;
    ArpEngine_UpdateKeyTexts(f.get());
    EXPECT_STREQ(f->InputKeysText, " - , C3,  - ,  - ,  - ");
    ASSERT_EQ(f.plug.callNames().size(), 1u);
    EXPECT_EQ(f.plug.callNames()[0], "InputKeysTextHook(\" - , C3,  - ,  - ,  - \")");
}

TEST(ArpEngineKeyTexts, NotesOutListsTheActiveSoundingNotes)
{
    EngineFixture f;
    int notes[] = {60, 64, 67};
    for (int i = 0; i < 3; ++i)
    {
        f->SoundingByPitch.keys[i].active = 1;
        f->SoundingByPitch.keys[i].note = uint8_t(notes[i]);
    }
    // Only active notes within the count are listed, without placeholders for the rest.
    f->SoundingByPitch.count = 3;
    ArpEngine_UpdateKeyTexts(f.get());
    EXPECT_STREQ(f->NotesOutText, "C3, E3, G3");
}
