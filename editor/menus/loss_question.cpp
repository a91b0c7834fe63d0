/*
 * Builds the text that tells the user what an initialize, insert, delete or mode change would
 * destroy, and asks for consent. Each builder first clears the LossQuestion, returns early when
 * nothing would be lost, and otherwise fills caption and text through ask. LossQuestion_Confirm
 * then reads that result: an empty text means the action runs at once, any other text goes into a
 * dialog first. The builders only read the engine, so they have to run before the change they
 * describe.
 */
#include "editor/menus/loss_question.h"

#include "core/bank/chain_edit.h"
#include "core/bank/page_edit.h"
#include "core/bank/program_defaults.h"
#include "core/bank/program_edit.h"
#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "framework/igraphics.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{

// Divides a lane into pages; LossQuestion_PageInit derives the highest valid page from it.
constexpr int32_t kPageSteps = 16;

bool valid_program(int32_t program)
{
    return program >= 0 && program < kProgramCount;
}

// "P005 "Lead"": a stored name may fill its 48 bytes without a terminator.
void program_title(const ArpEngine* e, int32_t p, char* out, size_t capacity)
{
    // The precision limits the read to the bytes of the name, so a name without a terminator does
    // not run into the next one. Index 4 is shown as P005.
    std::snprintf(out, capacity, "P%03d \"%.*s\"", int(p + 1), int(strnlen(e->ProgNames[p], kNameLength)),
                  e->ProgNames[p]);
}

bool valid_chain(int32_t chain)
{
    return chain >= 0 && chain < kChainCount;
}

// "C03 "Intro"".
void chain_title(const ArpEngine* e, int32_t c, char* out, size_t capacity)
{
    std::snprintf(out, capacity, "C%02d \"%.*s\"", int(c + 1), int(strnlen(e->ChainNames[c], kNameLength)),
                  e->ChainNames[c]);
}

// Shared by initializing a chain and by deleting one that no other chain goes on to.
constexpr char kChainLost[] = "Its slots, name and settings will be lost.";

// "1 chain", "14 chains".
void count_of(int32_t n, const char* one, char* out, size_t capacity)
{
    std::snprintf(out, capacity, "%d %s%s", int(n), one, n == 1 ? "" : "s");
}

// Writing the text is what makes LossQuestion_Confirm open a dialog. Overlong parts are cut at the
// buffer size and stay terminated.
void ask(LossQuestion* q, const char* caption, const char* question, const char* lost)
{
    std::snprintf(q->caption, sizeof q->caption, "%s", caption);
    std::snprintf(q->text, sizeof q->text, "%s\n\n%s", question, lost);
}

// "the 2 chains that go on to it will have no next chain."
void followers_lose_next(int32_t followers, char* out, size_t capacity)
{
    // Starts in lower case because the phrase can follow "and"; callers that open a sentence with
    // it raise the first letter themselves.
    if (followers == 1)
        std::snprintf(out, capacity, "the chain that goes on to it will have no next chain.");
    else
        std::snprintf(out, capacity, "the %d chains that go on to it will have no next chain.",
                      int(followers));
}

// An insert at place pushes the last program or chain, lastTitle, out of the bank.
void ask_pushed_out(LossQuestion* q, const char* kind, const char* place, const char* lastTitle)
{
    char caption[40], question[64], lost[160];
    std::snprintf(caption, sizeof caption, "Insert initial %s", kind);
    std::snprintf(question, sizeof question, "Insert an initial %s at %s?", kind, place);
    // Raises the first letter of kind and appends the rest, so "program" opens the sentence as
    // "Program". The cast keeps a negative char out of toupper, which is not defined for it.
    std::snprintf(lost, sizeof lost, "%c%s %s is pushed out of the bank and will be lost.",
                  std::toupper(uint8_t(kind[0])), kind + 1, lastTitle);
    ask(q, caption, question, lost);
}

} // namespace

void LossQuestion_BankInit(const ArpEngine* e, LossQuestion* q)
{
    *q = LossQuestion{};
    // Counts only what differs from its initial state, since the rest would look the same
    // afterwards.
    int32_t programs = 0, chains = 0;
    for (int32_t p = 0; p < kProgramCount; ++p)
        programs += !Program_IsInitial(e, p);
    for (int32_t c = 0; c < kChainCount; ++c)
        chains += !Chain_IsInitial(e, c);
    const bool settings = !Bank_SettingsAreInitial(e);

    // "62 programs, 16 chains and the bank settings will be lost."
    const char* parts[3] = {};
    // Declared outside the blocks below because parts keeps pointers into these buffers until the
    // sentence is put together.
    char programText[24], chainText[24];
    int32_t n = 0;
    if (programs)
    {
        count_of(programs, "program", programText, sizeof programText);
        parts[n++] = programText;
    }
    if (chains)
    {
        count_of(chains, "chain", chainText, sizeof chainText);
        parts[n++] = chainText;
    }
    if (settings) parts[n++] = "the bank settings";
    // An entirely initial bank leaves the text empty, so no question is asked.
    if (n == 0) return;
    char lost[128];
    if (n == 1)
        std::snprintf(lost, sizeof lost, "%s will be lost.", parts[0]);
    else if (n == 2)
        std::snprintf(lost, sizeof lost, "%s and %s will be lost.", parts[0], parts[1]);
    else
        std::snprintf(lost, sizeof lost, "%s, %s and %s will be lost.", parts[0], parts[1], parts[2]);
    // Changes something only when the bank settings come first; a sentence that starts with a
    // count keeps its digit.
    lost[0] = char(std::toupper(uint8_t(lost[0]))); // "The bank settings ..."
    ask(q, "Initialize bank", "Initialize the whole bank?", lost);
}

void LossQuestion_ProgramInit(const ArpEngine* e, int32_t p, LossQuestion* q)
{
    *q = LossQuestion{};
    // The range check stands first, so Program_IsInitial is never called with an index outside the
    // bank.
    if (!valid_program(p) || Program_IsInitial(e, p)) return;
    char title[80], question[128];
    program_title(e, p, title, sizeof title);
    std::snprintf(question, sizeof question, "Initialize program %s?", title);
    ask(q, "Initialize program", question, "Its values, steps and name will be lost.");
}

void LossQuestion_ProgramInsert(const ArpEngine* e, int32_t p, LossQuestion* q)
{
    *q = LossQuestion{};
    constexpr int32_t kLast = kProgramCount - 1;
    // The slots that played the last program then play the inserted one: with an initial
    // last program they play what they played.
    if (!valid_program(p) || Program_IsInitial(e, kLast)) return;
    char title[80], place[8];
    // Two different programs are involved: the title is that of the last one, which is lost, while
    // the place is where the new one goes.
    program_title(e, kLast, title, sizeof title);
    std::snprintf(place, sizeof place, "P%03d", int(p + 1));
    ask_pushed_out(q, "program", place, title);
}

void LossQuestion_ProgramDelete(const ArpEngine* e, int32_t p, LossQuestion* q)
{
    *q = LossQuestion{};
    if (!valid_program(p)) return;
    // Two independent losses: the program's own content and the chain slots that play it. An
    // initial program played by two slots still asks: "The 2 chain slots playing it will be
    // emptied."
    const bool program = !Program_IsInitial(e, p);
    const int32_t slots = Program_ChainSlotCount(e, p);
    if (!program && slots == 0) return;
    char title[80], question[128], slotText[24], lost[160];
    program_title(e, p, title, sizeof title);
    std::snprintf(question, sizeof question, "Delete program %s?", title);
    // "the chain slot", "the 2 chain slots"
    if (slots == 1)
        std::snprintf(slotText, sizeof slotText, "chain slot");
    else
        count_of(slots, "chain slot", slotText, sizeof slotText);
    if (slots == 0)
        std::snprintf(lost, sizeof lost, "Its values, steps and name will be lost.");
    else if (program)
        std::snprintf(lost, sizeof lost,
                      "Its values, steps and name will be lost, and the %s playing it will be emptied.",
                      slotText);
    else
        std::snprintf(lost, sizeof lost, "The %s playing it will be emptied.", slotText);
    ask(q, "Delete program", question, lost);
}

void LossQuestion_PageInit(const ArpEngine* e, int32_t page, int32_t p, LossQuestion* q)
{
    *q = LossQuestion{};
    // Page_IsInitial comes last, so it is reached only with a valid program and page.
    if (!valid_program(p) || page < 0 || page >= kLaneSteps / kPageSteps || Page_IsInitial(e, page, p))
        return;
    char title[80], question[128];
    program_title(e, p, title, sizeof title);
    std::snprintf(question, sizeof question, "Initialize page %d of program %s?", int(page + 1), title);
    ask(q, "Initialize page", question, "Its steps in all six lanes will be lost.");
}

void LossQuestion_LaneInit(const ArpEngine* e, int32_t lane, int32_t p, LossQuestion* q)
{
    *q = LossQuestion{};
    if (!valid_program(p) || lane < 0 || lane >= Lane_Count || Lane_HoldsDefault(e, p, lane)) return;
    // The lane's title as its row shows it.
    static const char* const kTitles[Lane_Count] = {"SCALE STEP", "OCTAVE",   "STEP TYPE",
                                                    "KEY SELECT", "VELOCITY", "GATE TIME"};
    const char* name = kTitles[lane];
    // In gate mode 1 the same lane holds channels, and the question has to use the title that the
    // user sees.
    if (lane == Lane_Gate && Param_Get(e, Par::GateLaneMode, p, 0) == 1) name = "CHANNEL";
    char title[80], question[128];
    program_title(e, p, title, sizeof title);
    std::snprintf(question, sizeof question, "Initialize lane %s of program %s?", name, title);
    ask(q, "Initialize lane", question, "Its 64 steps will be lost.");
}

void LossQuestion_GateModeChange(const ArpEngine* e, int32_t p, int32_t mode, LossQuestion* q)
{
    *q = LossQuestion{};
    // A gate lane that still holds its default has nothing to lose, whichever way the mode
    // changes.
    if (!valid_program(p) || Lane_HoldsDefault(e, p, Lane_Gate)) return;
    const bool channel = Param_Get(e, Par::GateLaneMode, p, 0) == 1;
    // Only 1 means channel; every other value counts as gate. A change from 0 to 2 therefore asks
    // nothing.
    if ((mode == 1) == channel) return; // the same mode clears nothing
    char title[80], question[160];
    program_title(e, p, title, sizeof title);
    // Names the lane by its present mode and the target by the requested one, so the two texts
    // always differ here.
    std::snprintf(question, sizeof question, "Change lane %s of program %s to %s?",
                  channel ? "CHANNEL" : "GATE TIME", title, mode == 1 ? "CHANNEL / STEP" : "GATE / STEP");
    ask(q, "Change lane mode", question, "Its 64 steps will be lost.");
}

void LossQuestion_ChainInit(const ArpEngine* e, int32_t c, LossQuestion* q)
{
    *q = LossQuestion{};
    // A chain counts as initial by its own content; other chains that go on to it play no part
    // when it is initialized.
    if (!valid_chain(c) || Chain_IsInitial(e, c)) return;
    char title[80], question[128];
    chain_title(e, c, title, sizeof title);
    std::snprintf(question, sizeof question, "Initialize chain %s?", title);
    ask(q, "Initialize chain", question, kChainLost);
}

void LossQuestion_ChainInsert(const ArpEngine* e, int32_t c, LossQuestion* q)
{
    *q = LossQuestion{};
    constexpr int32_t kLast = kChainCount - 1;
    if (!valid_chain(c)) return;
    // The last chain leaves the bank, so chains that go on to it lose their next chain.
    const int32_t followers = Chain_NextChainReferenceCount(e, kLast);
    // Unlike the last program, an initial last chain can still cause a question, because links to
    // it would be cut.
    if (Chain_IsInitial(e, kLast) && followers == 0) return;
    char title[80], place[8];
    chain_title(e, kLast, title, sizeof title);
    std::snprintf(place, sizeof place, "C%02d", int(c + 1));
    ask_pushed_out(q, "chain", place, title);
    if (followers == 0) return;
    char next[80];
    followers_lose_next(followers, next, sizeof next);
    // Appends to the text that ask has just written, within the space that is left: "... will be
    // lost. The 2 chains that go on to it will have no next chain."
    const size_t n = std::strlen(q->text);
    std::snprintf(q->text + n, sizeof q->text - n, " %c%s", std::toupper(uint8_t(next[0])), next + 1);
}

void LossQuestion_ChainDelete(const ArpEngine* e, int32_t c, LossQuestion* q)
{
    *q = LossQuestion{};
    if (!valid_chain(c)) return;
    const bool chain = !Chain_IsInitial(e, c);
    const int32_t followers = Chain_NextChainReferenceCount(e, c);
    // An initial chain that no other chain goes on to can go without a question.
    if (!chain && followers == 0) return;
    char title[80], question[128], next[80], lost[160];
    chain_title(e, c, title, sizeof title);
    std::snprintf(question, sizeof question, "Delete chain %s?", title);
    followers_lose_next(followers, next, sizeof next);
    // Three wordings: own content only, content and links joined by "and", or links only. In the
    // last case the phrase opens the sentence and gets a capital.
    if (followers == 0)
        std::snprintf(lost, sizeof lost, "%s", kChainLost);
    else if (chain)
        std::snprintf(lost, sizeof lost, "Its slots, name and settings will be lost, and %s", next);
    else
        std::snprintf(lost, sizeof lost, "%c%s", std::toupper(uint8_t(next[0])), next + 1);
    ask(q, "Delete chain", question, lost);
}

void LossQuestion_ChainInitAll(const ArpEngine* e, LossQuestion* q)
{
    *q = LossQuestion{};
    int32_t chains = 0;
    // Counts chains with content only; with 14 of them the text starts "14 chains with their
    // slots, names and settings".
    for (int32_t c = 0; c < kChainCount; ++c)
        chains += !Chain_IsInitial(e, c);
    if (chains == 0) return;
    char count[24], lost[96];
    count_of(chains, "chain", count, sizeof count);
    std::snprintf(lost, sizeof lost, "%s with their slots, names and settings will be lost.", count);
    ask(q, "Initialize all chains", "Initialize all chains?", lost);
}

void LossQuestion_Confirm(IGraphics* graphics, const LossQuestion& q, std::function<void()> action)
{
    // An empty text stands for nothing to lose, but the builders also leave it empty for an index
    // out of range. The action then runs without a dialog, so it has to check its own index.
    if (!q.text[0])
    {
        action();
        return;
    }
    // The callback owns the action, so it does not depend on this function's parameter still
    // existing when the answer arrives. Any answer but yes drops the action and changes nothing.
    graphics->MessageDialog(q.text, q.caption, 1,
                            [action = std::move(action)](bool yes)
                            {
                                if (yes) action();
                            });
}
