// How every editor edit of a parameter ends. UI thread.
#pragma once

#include <cstdint>

struct ArpEngine;
class PlugLock;

// What an edit decided later (a menu's choice) is for: the current program and chain when
// the menu opened. A playing chain may move either on before the answer, and a value stored
// per program (or per chain) then belongs to another one than the user saw.
struct EditTarget
{
    int32_t program;
    int32_t chain;
};

// The edit sequence after a control computed value v for index i: store it for the current
// program, react (showing the parameter in the monitor line) and tell the host, all under
// the plug-in's lock, which the host hears of once it is released; the settings (950 and up)
// take no lock, and 951 and up save the settings file. With a target, under the same hold,
// a value kept per program (or per chain) is stored only while that program (or chain) is
// still current; false when nothing was stored for that reason.
bool Param_ApplyGuiEdit(ArpEngine* engine, int32_t index, int32_t value, int32_t indexToBit,
                        const EditTarget* target = nullptr);

// The host's part of it for callers that stored and reacted themselves, made under the same
// hold as the change: what the host is told is then known when the hold's release compares
// the host's values with the store, and reaches the host as an edit of its own id, never as
// a plain "values changed". For 951 and up (edited under a hold of nothing) it saves the
// settings file.
void Param_CommitGuiEdit(const PlugLock& hold, ArpEngine* engine, int32_t index);
