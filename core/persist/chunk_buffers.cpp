/*
 * Keeps two 80,000-byte chunks in zeroed static storage, off the stack, beside a mutex.
 */
#include "core/persist/rle.h"

BankChunk FileChunk = {};
BankChunk RleScratch = {};
std::mutex FileChunkLock;
