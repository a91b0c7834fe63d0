// Construction, initialize and terminate, buses and the processing set-up.
#include "shell_fixture.h"

#include "core/bank/edit_clipboard.h"
#include "core/bank/program_edit.h"
#include "core/params/settings.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <atomic>
#include <memory>
#include <thread>

using namespace shelltest;

namespace
{

// Builds objects with the silent outputs switched on or off, as the settings had it at
// construction, and puts the setting back.
struct DummyOuts
{
    // The initializer list copies the old value before the body overwrites it. Declare the guard
    // before the Plugin it is meant for: the setting is read while the object is built, and locals
    // are destroyed in reverse order, so the object goes first and the setting comes back after
    // it.
    explicit DummyOuts(int32_t on) : saved(g_Settings.dummy_audio_outs_vst3)
    {
        g_Settings.dummy_audio_outs_vst3 = on;
    }
    ~DummyOuts() { g_Settings.dummy_audio_outs_vst3 = saved; }
    int32_t saved;
};

std::string BusName(IComponent* c, MediaType type, BusDirection dir, int32 index, int32* channels = nullptr)
{
    BusInfo info{};
    if (c->getBusInfo(type, dir, index, info) != kResultTrue) return "<none>";
    if (channels) *channels = info.channelCount;
    return ToUtf8(info.name);
}

} // namespace

TEST(PluginObject, AFreshObjectHasFactoryDefaultsAndNoEditor)
{
    Plugin p(false);
    EXPECT_EQ(p.plug->HostSampleRate(), 44100.0f);
    EXPECT_EQ(p.processor->getLatencySamples(), 0u);
    EXPECT_EQ(p.processor->getTailSamples(), 0u);
    EXPECT_EQ(p.plug->mGraphics, nullptr);
    EXPECT_EQ(p.plug->mMatrixEditor, nullptr);
    EXPECT_EQ(p.plug->mEditorBuilt, 0);
    // The engine is a member of the plug-in object, so these pointers lead into the object itself
    // and the engine's Plug leads back to it. The cast compares addresses of the PlugInterface
    // base, which need not equal the address of the whole object.
    EXPECT_EQ(p.plug->ArpEngine, &p.plug->mEngine);
    EXPECT_EQ(p.plug->ArpEngine->Plug, static_cast<PlugInterface*>(p.plug));
    EXPECT_EQ(p.plug->mEngines[0], p.plug->ArpEngine);
    EXPECT_STREQ(p.plug->isA(), "IPlugVST3");
    // With true as second argument the base classes are asked too, so a class name other than the
    // one isA returns still matches.
    EXPECT_TRUE(p.plug->isTypeOf("EditControllerEx1", true));
}

TEST(PluginObject, ChannelDeclarationsFollowTheSettingAtConstruction)
{
    {
        // The inner scope ends the first object and its guard, so the setting is back before the
        // second guard saves it.
        DummyOuts on(1);
        Plugin p(false);
        // Stops the test here on a wrong count, because the next lines index both entries. The two
        // layouts have one and two outputs, and the output channels are made for the wider one: 2
        // channels, but a single label for the one bus.
        ASSERT_EQ(p.plug->mChannelIO.size(), 2u);
        EXPECT_EQ(p.plug->mChannelIO[0].in, 0);
        EXPECT_EQ(p.plug->mChannelIO[0].out, 1);
        EXPECT_EQ(p.plug->mChannelIO[1].out, 2);
        EXPECT_EQ(p.plug->mOutChannels.size(), 2u);
        EXPECT_EQ(p.plug->mInChannels.size(), 0u);
        ASSERT_EQ(p.plug->mOutLabels.size(), 1u);
        EXPECT_EQ(p.plug->mOutLabels[0], "Output 1");
    }
    DummyOuts off(0);
    Plugin p(false);
    EXPECT_TRUE(p.plug->mChannelIO.empty());
    EXPECT_TRUE(p.plug->mOutChannels.empty());
    EXPECT_TRUE(p.plug->mOutLabels.empty());
}

TEST(PluginObject, InitializeTwiceIsRefusedAndTerminateAllowsItAgain)
{
    Plugin p;
    // The default Plugin is already initialized, so this is the second call. It must add nothing:
    // a repeated registration would show as more than 469 parameters.
    EXPECT_EQ(p.component->initialize(nullptr), kResultFalse);
    EXPECT_EQ(p.controller->getParameterCount(), 469);
    EXPECT_EQ(p.component->terminate(), kResultOk);
    // Terminate has to empty the parameters as well as the buses. Leftovers would be joined by
    // those of the next initialize, giving 938 parameters and two event inputs instead of 469 and
    // one.
    EXPECT_EQ(p.controller->getParameterCount(), 0);
    EXPECT_EQ(p.component->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(p.component->initialize(nullptr), kResultOk);
    EXPECT_EQ(p.controller->getParameterCount(), 469);
    EXPECT_EQ(p.component->getBusCount(kEvent, kInput), 1);
}

TEST(PluginObject, ComponentAndControllerAnswerTheirOwnCalls)
{
    Plugin p;
    host::MemoryStream s;
    // Component and controller are one object, yet both interfaces have setState and getState. A
    // call through the controller pointer must end in the controller's version, and the stream
    // staying empty shows that no component state was written by it.
    EXPECT_EQ(p.controller->setState(&s), kNotImplemented);
    EXPECT_EQ(p.controller->getState(&s), kNotImplemented);
    EXPECT_EQ(p.controller->setComponentState(&s), kResultOk); // the component's own state: nothing to read
    EXPECT_TRUE(s.bytes.empty());
    TUID cid;
    EXPECT_EQ(p.component->getControllerClassId(cid), kNotImplemented);
    EXPECT_EQ(p.component->setIoMode(kSimple), kNotImplemented);
    EXPECT_EQ(p.processor->setProcessing(true), kNotImplemented);
    // The temporary smart pointer gives up its reference at the end of this statement, so c2 owns
    // nothing and is valid just as long as p lives.
    auto* c2 = FUnknownPtr<IEditController2>(p.component).getInterface();
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c2->setKnobMode(kLinearMode), kResultOk);
    // False asks for the help to be opened, not merely whether there is one, so the refusal covers
    // the real request.
    EXPECT_EQ(c2->openHelp(false), kResultFalse);
    EXPECT_EQ(c2->openAboutBox(false), kResultFalse);
}

TEST(Buses, WithSilentOutputsTheStereoOutputAndBothEventBusesAreThere)
{
    DummyOuts on(1);
    Plugin p;
    int32 channels = 0;
    EXPECT_EQ(p.component->getBusCount(kAudio, kInput), 0);
    ASSERT_EQ(p.component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(BusName(p.component, kAudio, kOutput, 0, &channels), "Output 1");
    EXPECT_EQ(channels, 2);
    // Starts as the empty arrangement, so stereo can come from nowhere but the call.
    SpeakerArrangement arr = 0;
    EXPECT_EQ(p.processor->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);
    ASSERT_EQ(p.component->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(BusName(p.component, kEvent, kInput, 0, &channels), "MIDI Input");
    EXPECT_EQ(channels, 16); // the input filter chooses among 16
    ASSERT_EQ(p.component->getBusCount(kEvent, kOutput), 1);
    EXPECT_EQ(BusName(p.component, kEvent, kOutput, 0, &channels), "MIDI Output");
    EXPECT_EQ(channels, 16); // MIDI Out Channel and the gate lane's channels reach 16
    BusInfo info{};
    // BusName hands out the name and channel count alone, so the type and flags need a query of
    // their own.
    p.component->getBusInfo(kEvent, kOutput, 0, info);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, uint32(BusInfo::kDefaultActive));
    EXPECT_EQ(p.component->activateBus(kEvent, kOutput, 0, true), kResultTrue);
    // The single event output has index 0, which makes 1 the first index out of range.
    EXPECT_EQ(p.component->activateBus(kEvent, kOutput, 1, true), kInvalidArgument);
    EXPECT_EQ(BusName(p.component, kAudio, kOutput, 1), "<none>");
}

TEST(Buses, WithoutSilentOutputsThereIsNoAudioBusAndEveryArrangementIsRefused)
{
    DummyOuts off(0);
    Plugin p;
    EXPECT_EQ(p.component->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(p.component->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(p.component->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(p.component->getBusCount(kEvent, kOutput), 1);
    // Stereo would be legal with the silent outputs on. Here even the request for no buses at all,
    // which matches the present state, is refused, and the stereo request leaves no bus behind.
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    EXPECT_EQ(p.processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultFalse);
    EXPECT_EQ(p.processor->setBusArrangements(nullptr, 0, nullptr, 0), kResultFalse);
    EXPECT_EQ(p.component->getBusCount(kAudio, kOutput), 0);
}

TEST(Buses, ArrangementRequestsChangeTheOutputOnlyWhenLegal)
{
    DummyOuts on(1);
    Plugin p;
    // Mono and stereo match the declared layouts of one and two outputs; the four channels of quad
    // match neither.
    SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo, quad = SpeakerArr::k40Music;
    SpeakerArrangement arr = 0;
    int32 channels = 0;

    EXPECT_EQ(p.processor->setBusArrangements(nullptr, 0, &mono, 1), kResultOk);
    // An accepted request replaces the bus, and the new one is called "Output" instead of "Output
    // 1". Going back to stereo below restores the channel count but not the first name.
    EXPECT_EQ(BusName(p.component, kAudio, kOutput, 0, &channels), "Output");
    EXPECT_EQ(channels, 1);
    p.processor->getBusArrangement(kOutput, 0, arr);
    EXPECT_EQ(arr, SpeakerArr::kMono);

    EXPECT_EQ(p.processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
    p.processor->getBusArrangement(kOutput, 0, arr);
    EXPECT_EQ(arr, SpeakerArr::kStereo);
    EXPECT_EQ(BusName(p.component, kAudio, kOutput, 0), "Output");

    EXPECT_EQ(p.processor->setBusArrangements(nullptr, 0, &quad, 1), kResultFalse);
    p.processor->getBusArrangement(kOutput, 0, arr);
    EXPECT_EQ(arr, SpeakerArr::kStereo);
}

TEST(Buses, ARefusedRequestWithTwoInputArrangementsLeavesTheOutputBusAsItWas)
{
    DummyOuts on(1);
    Plugin p;
    // The plug-in has no audio input, so two input arrangements are too many. The mono output
    // asked for along with them would be accepted on its own, which leaves the inputs as the
    // reason for the refusal.
    SpeakerArrangement inputs[2] = {SpeakerArr::kEmpty, SpeakerArr::kStereo};
    SpeakerArrangement mono = SpeakerArr::kMono;
    // Mended: the output bus used to be replaced before the input count was refused.
    EXPECT_EQ(p.processor->setBusArrangements(inputs, 2, &mono, 1), kResultFalse);
    int32 channels = 0;
    EXPECT_EQ(BusName(p.component, kAudio, kOutput, 0, &channels), "Output 1");
    EXPECT_EQ(channels, 2);
}

TEST(Setup, SampleSizesAndRatesAreTakenOrRefusedWhole)
{
    Plugin p;
    EXPECT_EQ(p.processor->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(p.processor->canProcessSampleSize(kSample64), kResultOk);
    // The two sizes are 0 and 1, so 2 is the first value past them.
    EXPECT_EQ(p.processor->canProcessSampleSize(2), kResultFalse);

    // The rate and block size are usable and the sample size is not. A set-up that stored fields
    // before checking them all would leave 96000 behind instead of 44100.
    ProcessSetup bad{kRealtime, 2, 256, 96000.0};
    EXPECT_EQ(p.processor->setupProcessing(bad), kResultFalse);
    EXPECT_EQ(p.plug->HostSampleRate(), 44100.0f);
    ProcessSetup zero{kRealtime, kSample32, 256, 0.0};
    EXPECT_EQ(p.processor->setupProcessing(zero), kResultFalse);
    EXPECT_EQ(p.plug->HostSampleRate(), 44100.0f);
    // Both refused set-ups carried a block of 256, so 0 shows that neither was stored in part.
    EXPECT_EQ(p.plug->mBlockSize, 0);

    // Set by hand so that the accepted set-up has a bypass to clear.
    p.plug->mBypassed = 1;
    ProcessSetup good{kRealtime, kSample64, 256, 48000.0};
    EXPECT_EQ(p.processor->setupProcessing(good), kResultOk);
    EXPECT_EQ(p.plug->HostSampleRate(), 48000.0f);
    EXPECT_EQ(p.plug->mBlockSize, 256);
    EXPECT_EQ(p.plug->mBypassed, 0);
    EXPECT_EQ(p.plug->Setup().symbolicSampleSize, kSample64);
}

TEST(Setup, ScratchBuffersAreRecreatedZeroedOnlyWhenTheBlockSizeChanges)
{
    // The scratch buffers belong to the output channels, and there are none with the setting off.
    DummyOuts on(1);
    Plugin p;
    p.Start(44100.0, 128);
    ShellChannel& c = p.plug->mOutChannels[0];
    ASSERT_EQ(c.scratch.size(), 128u);
    // A mark and the storage address together tell a kept buffer from a new one: the second Start
    // with 128 samples must preserve both.
    c.scratch[5] = 1.5;
    const double* before = c.scratch.data();
    p.Start(44100.0, 128);
    EXPECT_EQ(c.scratch.data(), before);
    EXPECT_EQ(c.scratch[5], 1.5);
    p.Start(44100.0, 1024);
    ASSERT_EQ(c.scratch.size(), 1024u);
    // Growing from 128 to 1024 by a plain resize would keep the 1.5 at index 5, so zero proves the
    // whole buffer was filled anew.
    EXPECT_EQ(c.scratch[5], 0.0);
}

TEST(Setup, TheProcessContextFieldsTheEngineReadsAreRequested)
{
    Plugin p;
    auto* req = FUnknownPtr<IProcessContextRequirements>(p.component).getInterface();
    ASSERT_NE(req, nullptr);
    using R = IProcessContextRequirements;
    // The result is a bit mask. Each needed bit is tested by itself, so a failure prints the one
    // that is absent, and additional bits do no harm.
    uint32 flags = req->getProcessContextRequirements();
    for (uint32 need : {R::kNeedTempo, R::kNeedProjectTimeMusic, R::kNeedTransportState,
                        R::kNeedBarPositionMusic, R::kNeedCycleMusic, R::kNeedTimeSignature})
        EXPECT_NE(flags & need, 0u) << need;
}

TEST(PluginObject, ObjectsCreatedFromSeveralThreadsAtOnceAreAllWhole)
{
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [&made]
            {
                for (int i = 0; i < 3; ++i)
                {
                    Plugin p;
                    // The threads count successes in an atomic instead of asserting, and the sum
                    // is checked after the join: 6 threads times 3 objects make 18. A parameter
                    // table or back pointer mixed up between objects lowers it.
                    if (p.controller->getParameterCount() == 469 && p.plug->ArpEngine->Plug == p.plug) ++made;
                }
            });
    // Joining comes before the count is read, and a thread still joinable when the vector is
    // destroyed would end the process.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(made.load(), 18);
}

TEST(PluginObject, ANewObjectEmptiesTheClipboardAndADestroyedOneIsForgotten)
{
    // Held by pointer so that the test can destroy it midway, while the clipboard is still to be
    // looked at.
    auto first = std::make_unique<Plugin>();
    Program_Copy(first->plug->ArpEngine, 3);
    ASSERT_EQ(EditClipboard_Get().kind, ClipKind_Program);
    {
        Plugin second;
        EXPECT_EQ(EditClipboard_Get().kind, ClipKind_Empty);
        // Copied while the second object lives, after its construction emptied the clipboard. The
        // second's destruction must then leave this copy alone, because its source is the first
        // object's engine.
        Program_Copy(first->plug->ArpEngine, 4);
    }
    ASSERT_EQ(EditClipboard_Get().sourceEngine, first->plug->ArpEngine);
    // The engine goes with its object, so the clipboard has to drop the pointer here or it would
    // lead to freed memory.
    first.reset();
    EXPECT_EQ(EditClipboard_Get().kind, ClipKind_Empty);
    EXPECT_EQ(EditClipboard_Get().sourceEngine, nullptr);
}
