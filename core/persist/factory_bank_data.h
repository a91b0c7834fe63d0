// The factory bank as the build embeds it: the run-length coded FXB image made from
// core/persist/factory/factory_bank.txt by tools/factory_bank.
#pragma once

#include <cstdint>

extern const uint8_t FactoryBankData[];
extern const int32_t FactoryBankDataSize;

// The bank chunk starts behind the FXB header.
constexpr int32_t kFxbHeaderSize = 160;
