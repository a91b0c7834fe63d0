// The questions the main menu and the lane menu ask before an action that would destroy
// what is not yet initial: each names what would be lost, and stays empty when nothing
// would be. Asked with the yes/no box, the plug-in's lock released.
#pragma once

#include <cstdint>
#include <functional>

struct ArpEngine;
class IGraphics;

struct LossQuestion
{
    char caption[48];
    char text[320]; // empty: nothing would be lost, ask nothing
};

// Each reads the engine: under the plug-in's lock. UI thread.
void LossQuestion_BankInit(const ArpEngine* engine, LossQuestion* q);
void LossQuestion_ProgramInit(const ArpEngine* engine, int32_t program, LossQuestion* q);
// Program 128 is pushed out of the bank.
void LossQuestion_ProgramInsert(const ArpEngine* engine, int32_t program, LossQuestion* q);
// The program and the chain slots that play it.
void LossQuestion_ProgramDelete(const ArpEngine* engine, int32_t program, LossQuestion* q);
void LossQuestion_PageInit(const ArpEngine* engine, int32_t page, int32_t program, LossQuestion* q);
// The lane menu's: the lane's 64 steps.
void LossQuestion_LaneInit(const ArpEngine* engine, int32_t lane, int32_t program, LossQuestion* q);
// The gate lane's mode mark's: another mode clears the gate lane's 64 steps.
void LossQuestion_GateModeChange(const ArpEngine* engine, int32_t program, int32_t mode, LossQuestion* q);
void LossQuestion_ChainInit(const ArpEngine* engine, int32_t chain, LossQuestion* q);
// Chain 16 is pushed out of the bank.
void LossQuestion_ChainInsert(const ArpEngine* engine, int32_t chain, LossQuestion* q);
void LossQuestion_ChainDelete(const ArpEngine* engine, int32_t chain, LossQuestion* q);
void LossQuestion_ChainInitAll(const ArpEngine* engine, LossQuestion* q);

// Runs the action now when the question is empty, else after a yes to it, at a later tick.
// UI thread, without the lock.
void LossQuestion_Confirm(IGraphics* graphics, const LossQuestion& q, std::function<void()> action);
