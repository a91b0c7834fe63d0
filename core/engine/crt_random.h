#pragma once

#include <cstdint>

// The process-wide 15-bit pseudo-random generator (0..32767). Our own, because the
// C library's takes a lock; safe to call from any thread, the audio thread included.
int32_t Crt_Random();
void Crt_SeedRandom(uint32_t seed);
