// Operations whose bodies are still being built. Weak, so the real definition in its own
// file replaces each one; this file goes away once every operation exists.
#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/chain.h"
#include "core/engine/chord.h"
#include "core/engine/clock.h"
#include "core/engine/keys.h"
#include "core/engine/lane.h"
#include "core/engine/midi_in.h"
#include "core/engine/program.h"
#include "core/engine/reactions.h"
#include "core/engine/step_gen.h"
#include "core/persist/bank_chunk.h"
#include "core/persist/rle.h"

#include <cstdio>
#include <cstring>

#define PENDING __attribute__((weak))


