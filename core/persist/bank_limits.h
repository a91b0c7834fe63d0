// Loaded bytes come from host projects and preset files of any origin, and the engine
// uses them as table indices and divisors. After every load each value is brought into
// its parameter's range; a value the parameter store could have written stays as it is,
// so a bank written by this system reads back byte for byte.
#pragma once

#include <cstdint>

struct ArpEngine;

// Bank values, bank-wide program values, chains and their names; each program is brought
// into range as it is read. A Cur_Chain below -1 stands for a program and is kept; the
// limit of Num. chains is the reader's. Never while processing runs.
void Bank_ClampLoaded(ArpEngine* engine);

// One program's block, lanes (the gate lane by the program's own GATE lane mode, bit-mask
// lanes cut to their bits) and name (terminated inside its field). Program values of other
// groups in the block are left alone: the store never reads them. Never while processing runs.
void Program_ClampLoaded(ArpEngine* engine, int32_t program);
