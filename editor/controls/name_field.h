// The name fields of the current program and of the current chain: the name, centred and
// underlined. A press opens a text entry over it (none for the chain field while no chain is
// current); while the entry is open the field draws nothing. The entry takes as many
// characters as a name holds (47), a commit stores and shows them; a cancel leaves the name
// and shows the field again. A name wider than the field is shown shortened with "..", and
// nothing is drawn outside the field. UI thread only.
#pragma once

#include "core/params/param_def.h"
#include "framework/icontrol.h"

#include <cstdint>

class EditorPlug;

enum NameFieldKind : int32_t
{
    NameField_Program = 0,
    NameField_Chain = 1,
};

constexpr int32_t kNameFieldTextLength = 100;
// What the store, the chunk and the host's program names hold: a name and its terminator.
constexpr int32_t kNameFieldEntryLength = kNameLength - 1;
constexpr char kNameFieldFullMessage[] = "Can't type more, a name holds 47 characters";
static_assert(kNameFieldEntryLength == 47, "the message names the length");

class INimbEdit : public IControl
{
  public:
    // backgroundSlot: the colour slot of the panel the field sits on, 0 for none.
    INimbEdit(EditorPlug* plugin, IGraphics* graphics, int32_t backgroundSlot);

    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    bool Draw(IGraphics* graphics) override;
    void TextFromEntry(const char* text) override;
    void TextEntryCancelled() override;
    // A character typed past what a name holds: the timed message says why it did not go in.
    void TextEntryFull() override;

    // The field's text and the entry open over it lie in the same rectangle: the sample's
    // ink ends on the row above the underline.
    PixelRect TextRect() const;

    char mText[kNameFieldTextLength] = {};
    int32_t mKind = NameField_Program; // set by the builder right after construction
    uint8_t mEditing = 0;              // 1 exactly while an entry is open over the field
    int32_t mBgSlot;
};
