// The plug-in object as a sheet of controls or a benchmark sees it: a stopped transport, no
// host, nothing recorded. Header only, for tools and benchmarks that do not link the tests'
// fakes. UI thread.
#pragma once

#include "editor/infra/editor_plug.h"

class QuietEditorPlug : public EditorPlug
{
  public:
    float HostSampleRate() override { return 48000.0f; }
    float HostPosition() override { return 0.0f; }
    bool IsTransportPlaying() override { return false; }
    float HostTempo() override { return 120.0f; }
    bool QueueMidiOut(const MidiMsg&) override { return true; }
    void NotifyHostParam(int32_t) override {}
    void BeginHostParamEdit(int32_t) override {}
    void EndHostParamEdit(int32_t) override {}
    void ShowHostParamMenu(int32_t, int32_t, int32_t) override {}
    void RequestEditorResize(int32_t, int32_t) override {}
};
