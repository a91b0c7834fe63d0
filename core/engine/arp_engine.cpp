/*
 * Brings an engine to its initial state and keeps its four monitor texts current. The
 * initialisation zeroes the whole object and then sets the fields whose start value isn't zero.
 * The text update formats each text into a local buffer, compares it with the stored one and calls
 * the plug-in's hook only on a difference, so an unchanged text costs no redraw.
 */
#include "core/engine/arp_engine.h"

#include "core/bank/edit_clipboard.h"
#include "core/engine/keys.h"
#include "core/engine/plug_interface.h"
#include "core/params/value_lists.h"

#include <cstdio>
#include <cstring>

void ArpEngine_Init(ArpEngine* engine)
{
    // Set by the plug-in beforehand; the memset would lose it.
    PlugInterface* plug = engine->Plug;
    std::memset(static_cast<void*>(engine), 0, sizeof *engine);
    engine->Plug = plug;

    engine->ActiveChain = engine->CallerChain = -1;
    engine->ActiveProgram = 0;
    engine->Step = engine->PrevStep = -1;
    engine->BlockHostSamples = engine->NextHostSamples = kNoSamplePosition;
    engine->ChainSlot = engine->PrevChainSlot = -1;
    engine->PrevSelectedPage = engine->PrevPlayingPage = -1;
    engine->TextsDirty = 1;
    engine->PatternShiftAcc = 0;
    engine->PatchVer_loaded = 0;
    engine->EngineIndex = 0;
    engine->ArpModeSeen = engine->BankParams[Par::ArpMode];

    // These point into the object itself, so a byte copy of an engine would still refer to the
    // first one's storage.
    engine->ProgParamsPtr = engine->ProgParams;
    engine->LaneStepsPtr = engine->LaneSteps;
    engine->ProgNamesPtr = engine->ProgNames;
    engine->ChainNamesPtr = engine->ChainNames;
    engine->CurProgParams = engine->ProgParams[0];

    Keys_Reset(engine);
    engine->SoundingNotes.count = 0;
    engine->SoundingByPitch.count = 0;

    if (engine->EngineIndex == 0)
        EditClipboard_Clear();
}

namespace
{

// Five records, active ones by note name, inactive ones as " - ", joined by ", ".
void key_text(const KeyList& list, char* out)
{
    out[0] = 0;
    size_t n = 0;
    for (int i = 0; i < 5; ++i)
    {
        const KeyRecord& k = list.keys[i];
        const char* part = k.active ? NoteName_ForNote(k.note) : " - ";
        // snprintf returns the length it wanted, so n can pass the buffer's end; the check below
        // stops before the remaining size wraps around.
        n += std::snprintf(out + n, kMonitorTextLength - n, "%s%s", i ? ", " : "", part);
        if (n >= size_t(kMonitorTextLength))
            break;
    }
}

void notes_out_text(const KeyList& list, char* out)
{
    // Active records are expected at the front, so an inactive first one means nothing sounds.
    if (!list.keys[0].active)
    {
        std::snprintf(out, kMonitorTextLength, " - ");
        return;
    }
    out[0] = 0;
    size_t n = 0;
    for (int i = 0; i < 5 && n < size_t(kMonitorTextLength); ++i)
    {
        const KeyRecord& k = list.keys[i];
        // The comma depends on text already written, not on i, since inactive records are skipped.
        if (k.active)
            n += std::snprintf(out + n, kMonitorTextLength - n, "%s%s", n ? ", " : "", NoteName_ForNote(k.note));
    }
}

bool store_if_changed(char* stored, const char* text)
{
    if (std::strcmp(stored, text) == 0)
        return false;
    std::snprintf(stored, kMonitorTextLength, "%s", text);
    return true;
}

} // namespace

void ArpEngine_UpdateKeyTexts(ArpEngine* engine)
{
    char text[kMonitorTextLength];
    PlugInterface* plug = engine->Plug;

    key_text(engine->MemoryKeys, text);
    // Comparing comes first, so the text is stored even without a plug-in to notify.
    if (store_if_changed(engine->InputKeysText, text) && plug)
        plug->InputKeysTextHook(engine->InputKeysText);

    key_text(engine->PlayList, text);
    if (store_if_changed(engine->PlayListText, text) && plug)
        plug->PlayListTextHook(engine->PlayListText);

    Chord_GetDisplayName(engine, text);
    if (store_if_changed(engine->ChordText, text) && plug)
        plug->ChordTextHook(engine->ChordText);

    notes_out_text(engine->SoundingByPitch, text);
    if (store_if_changed(engine->NotesOutText, text) && plug)
        plug->NotesOutTextHook(engine->NotesOutText);
}
