// A small engine fixture for the key-list, chord and lane tests: every parameter of the
// current program at its definition's default, and helpers to press keys and read lists.
#pragma once

#include "core/engine/arp_engine.h"
#include "core/engine/keys.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/testing/fake_plug.h"

#include <vector>

struct KeysFixture
{
    EngineFixture f;
    ArpEngine* e;

    KeysFixture() : e(f.get())
    {
        // Independent of what the bank's initialisation does: the defaults of every value.
        for (int32_t i = 1; i <= Par::RotateInputKeys; ++i)
            if (Param_GetDef(i).max >= 1) Param_Set(e, i, e->ActiveProgram, Param_GetDef(i).def, 0);
        for (int32_t i = Par::LaneFirst; i < Par::LaneEnd; ++i)
            Param_Set(e, i, e->ActiveProgram, Param_GetDef(i).def, 1);
        Keys_Clear(e);
        f.plug.clear();
    }

    void set(int32_t index, int32_t value) { Param_Set(e, index, e->ActiveProgram, value, 0); }

    // A stored byte that bypasses the store's limits, as a damaged bank could hold it.
    void poke(int32_t index, int8_t value)
    {
        if (Param_GetDef(index).group == ParamGroup_Program)
            e->ProgParams[e->ActiveProgram][index - Par::PatchVerProg] = value;
        else
            e->BankProgParams[index - Par::PatchVerProg] = value;
    }

    void press(const std::vector<int>& notes, uint8_t velocity = 100)
    {
        for (int n : notes)
            Keys_NoteOn(e, uint8_t(n), velocity, 0);
    }

    // Releases a key as the MIDI input does with latch off.
    void release(int note)
    {
        Keys_Remove(&e->HeldKeys, uint8_t(note));
        Keys_Remove(&e->MemoryKeys, uint8_t(note));
    }

    std::vector<int> build()
    {
        Keys_PreparePlayList(e);
        return Notes(e->PlayList);
    }

    static std::vector<int> Notes(const KeyList& list)
    {
        std::vector<int> notes;
        for (int i = 0; i < list.count && i < kMaxKeys; ++i)
            notes.push_back(list.keys[i].note);
        return notes;
    }

    static std::vector<int> Velocities(const KeyList& list)
    {
        std::vector<int> v;
        for (int i = 0; i < list.count && i < kMaxKeys; ++i)
            v.push_back(list.keys[i].velocity);
        return v;
    }

    static KeyList MakeList(const std::vector<int>& notes, const std::vector<int>& velocities = {})
    {
        KeyList list{};
        for (size_t i = 0; i < notes.size() && i < size_t(kMaxKeys); ++i)
        {
            KeyRecord& k = list.keys[i];
            k.active = 1;
            k.origNote = k.note = uint8_t(notes[i]);
            k.velocity = uint8_t(i < velocities.size() ? velocities[i] : 100);
            ++list.count;
        }
        return list;
    }
};
