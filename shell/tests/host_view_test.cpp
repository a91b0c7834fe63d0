// The record of the bank the host knows: every change it did not make is found, wherever
// in the bank it lies, and a change the host made itself is not.
#include "shell/host_view.h"

#include "core/params/param_def.h"
#include "core/params/param_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace
{

struct Fixture
{
    std::unique_ptr<ArpEngine> engine = std::make_unique<ArpEngine>();
    std::unique_ptr<HostView> view = std::make_unique<HostView>();

    Fixture()
    {
        ArpEngine_Init(engine.get());
        // Distinct bytes everywhere, so that a swap of two words changes the bank.
        for (int32_t p = 0; p < kProgramCount; ++p)
            for (int32_t k = 0; k < kProgParamCount; ++k)
                engine->ProgParams[p][k] = int8_t(p * 7 + k);
        static const double kDefaults[kHostIdCount] = {};
        HostView_Start(view.get(), engine.get(), kDefaults);
        HostView_Check(view.get(), engine.get());
    }
    bool BankFound() { return HostView_Check(view.get(), engine.get()).bank; }
};

void SwapWords(int8_t* a, int8_t* b)
{
    int8_t t[8];
    std::memcpy(t, a, 8);
    std::memcpy(a, b, 8);
    std::memcpy(b, t, 8);
}

} // namespace

TEST(HostViewBank, EveryChangeTheHostDidNotMakeIsFoundWhereverItLies)
{
    const std::pair<std::string, std::function<void(ArpEngine*)>> kChanges[] = {
        {"the image's first byte", [](ArpEngine* e) { ++e->BankParams[0]; }},
        {"the first span's last byte", [](ArpEngine* e) { ++e->BankProgParams[kProgParamCount - 1]; }},
        {"the second span's first byte", [](ArpEngine* e) { ++e->ProgParams[0][0]; }},
        {"the image's last byte", [](ArpEngine* e) { ++e->ChainNames[kChainCount - 1][kNameLength - 1]; }},
        {"a word's top bit", [](ArpEngine* e) { e->ProgParams[9][7] = int8_t(e->ProgParams[9][7] ^ 0x80); }},
        {"a lane step of the last program", [](ArpEngine* e) { ++e->LaneSteps[kProgramCount - 1][5]; }},
        {"two words of one block swapped", [](ArpEngine* e) { SwapWords(&e->ProgParams[2][0], &e->ProgParams[2][8]); }},
        {"one byte up and one down", [](ArpEngine* e) { ++e->ProgParams[3][1], --e->ProgParams[3][2]; }},
    };
    for (const auto& [what, change] : kChanges)
    {
        Fixture f;
        EXPECT_FALSE(f.BankFound()) << what << ": nothing changed yet";
        change(f.engine.get());
        EXPECT_TRUE(f.BankFound()) << what;
        EXPECT_FALSE(f.BankFound()) << what << ": the host was told, the bank is known again";
    }
}

TEST(HostViewBank, AHostsOwnWriteIsKnownAndAChangeBesideItIsStillFound)
{
    Fixture f;
    ArpEngine* e = f.engine.get();
    const uint32_t before = e->StoreChanges;
    ASSERT_TRUE(HostView_HostSet(f.view.get(), e, Par::Swing, 0.9));
    ASSERT_NE(e->StoreChanges, before);
    EXPECT_FALSE(f.BankFound()) << "the host made the change itself";

    // Its neighbour in the same word of the image changes behind the host's back, then the
    // host writes again.
    int8_t* swing = &e->CurProgParams[Par::Swing - Par::PatchVerProg];
    const size_t offset = kBankImageFirstSize + size_t(swing - &e->ProgParams[0][0]);
    ++*(offset % 8 == 7 ? swing - 1 : swing + 1);
    ASSERT_TRUE(HostView_HostSet(f.view.get(), e, Par::Swing, 0.1));
    EXPECT_TRUE(f.BankFound());
}
