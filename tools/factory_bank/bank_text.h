// The factory bank's text form: what a person edits and reviews. Sections, one a line:
//
//   [bank]                    bank-wide values
//   [chain N] Name            chain N (1..16)
//   [program N] Name          program N (1..128)
//
// and inside a section "Parameter name = value" with the names the parameter list gives
// and the values as the editor shows them ("1/16", "by pitch", "C3", "+2", "---").
// Numbers are also accepted where the editor shows a number. A chain's programs are
// "slots = 3 4 - 7" (program numbers, "-" for an empty slot). A lane row
// "StepType_ = Nrm Rst Tie Chr" gives one value per step; a repeated row of the same lane
// continues where the last one ended (a page of 16 steps per row reads best). Several
// values of a polyphonic mask step are joined by commas: "k1,k3", "-1,+1". "#" starts a
// comment. Every value is checked against its parameter's range; nothing is clamped.
#pragma once

#include <string>

struct ArpEngine;

// Sets the bank to the defaults of the parameter definitions (every program "Program NN",
// every chain "Chain NN", both counted from 1), as a new bank holds them.
void BankText_SetDefaults(ArpEngine* engine);

// Applies the text on top of what the engine holds. False with a message
// ("line 12: unknown parameter ...") at the first fault.
bool BankText_Apply(ArpEngine* engine, const std::string& text, std::string* error);
