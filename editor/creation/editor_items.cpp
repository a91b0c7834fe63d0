/*
 * Describes the editor's controls as constant rows in eight tables, which joined in order run from
 * item 1 to item 121. Each constexpr builder starts, directly or through another builder, from
 * make and then sets the fields its kind of control uses, so whatever it leaves alone keeps the
 * default given in the header. kEditorTables strings the tables together, and EditorItem_Get
 * searches them by number. A row carries its own number, and the layout rules and the shared
 * captions refer to it, so renumbering a row means changing those places too.
 */
#include "editor/creation/editor_items.h"

#include "core/params/param_def.h"

#include <iterator>

// The extern declaration in the included header gives this const array external linkage; without
// it a const at namespace scope would be local to this source file. Row 97 stores a pointer to the
// array rather than a copy.
const char kCreditLine[] = "design & code: brackwater77";

namespace
{

using K = ItemKind;

// Colour slots of the panels the items stand on.
constexpr int8_t kBack = 65, kTop = 68, kLeft = 69, kMain = 70, kChains = 71, kInfo = 72, kAuthor = 74;
// Stands apart from the panel colours above: it is the background slot of the sixteen-LED bar
// (item 105), not of a panel.
constexpr int8_t kScreen = 50;

// Button actions and glyphs.
constexpr int8_t kPageStep = 0, kPatternShift = 1, kProgramStep = 2, kProgramMenu = 3;
// Glyphs count from 1, so a record's default glyph 0 names none of them. Actions count from 0,
// which is why the record's unset action has to be -1.
constexpr int8_t kLeftArrows = 1, kRightArrows = 2, kDownArrow = 3;

// Label styles, alignments and vertical modes.
constexpr int8_t kMedium14 = 0, kRegular13 = 1, kSemiBold11 = 2, kMedium11 = 3, kUnderlined = 4;
// Style 0 and alignment 0 are also the defaults of a record, so these fields mean something only
// when the row's kind is Label.
constexpr int8_t kLeftAlign = 0, kCentre = 1, kRightAlign = 2;

// The text defaults to an empty string, not a null pointer, so a row without a caption still has a
// readable text.
constexpr EditorItem make(int16_t item, ItemKind kind, int8_t slot = 0, const char* text = "")
{
    // Starting from the header's defaults keeps param and action at -1 and the LED bar's litLed at
    // -1 until a builder sets them. A zero in param or action would read as a real number.
    EditorItem e{};
    e.item = item;
    e.kind = kind;
    e.slot = slot;
    e.text = text;
    return e;
}

// Here the slot is the panel's own colour, while for the controls standing on a panel it is the
// background under them.
constexpr EditorItem panel(int16_t item, int8_t slot, int8_t kind = 0)
{
    EditorItem e = make(item, K::Panel, slot);
    e.aux = kind;
    return e;
}

// For a pair of range boxes the second has no caption and passes the first one's item number in
// sharesCaption: item 19 has an empty caption and names 18. That field is an int8_t, which holds
// every number up to 121. The group must match the block page the box lies on, or 0 if it is
// always shown.
constexpr EditorItem box(int16_t item, int16_t param, const char* caption, int8_t group, int8_t slot,
                         uint8_t listMode = 0, int8_t sharesCaption = 0)
{
    EditorItem e = make(item, K::ValueBox, slot, caption);
    e.param = param;
    e.group = group;
    e.listMode = listMode;
    e.sharesCaption = sharesCaption;
    return e;
}

// The slot is fixed to the left panel's colour, so a title built here suits that panel's block
// pages and no other background.
constexpr EditorItem title(int16_t item, const char* text, int8_t group)
{
    EditorItem e = make(item, K::BlockTitle, kLeft, text);
    e.group = group;
    return e;
}

// Takes no list mode or shared caption, since those fields belong to value boxes; both stay 0.
constexpr EditorItem check(int16_t item, int16_t param, const char* caption, int8_t group, int8_t slot)
{
    EditorItem e = make(item, K::CheckBox, slot, caption);
    e.param = param;
    e.group = group;
    return e;
}

// Highlighting is off unless asked for; item 112 is the one label that starts lit, matching LED 0
// that bar 111 starts with.
constexpr EditorItem label(int16_t item, const char* text, int8_t style, int8_t align, int8_t vmode,
                           int8_t slot, uint8_t highlighted = 0)
{
    EditorItem e = make(item, K::Label, slot, text);
    e.style = style;
    e.align = align;
    e.vmode = vmode;
    e.highlighted = highlighted;
    return e;
}

// Slot and param keep their defaults. The two arrows of a pair share one action and differ in the
// glyph alone, as items 11 and 14 do with kProgramStep, so the glyph is what tells their
// directions apart in the data.
constexpr EditorItem button(int16_t item, int8_t glyph, int8_t action)
{
    EditorItem e = make(item, K::Button);
    e.glyph = glyph;
    e.action = action;
    return e;
}

// The kind goes into aux: 0 for the program name (item 15), 1 for the chain name (item 91).
constexpr EditorItem nameField(int16_t item, const char* text, int8_t slot, int8_t kind)
{
    EditorItem e = make(item, K::NameField, slot, text);
    e.aux = kind;
    return e;
}

// Captions and values both come through here, so the two share one font style, alignment and
// background and cannot drift apart.
constexpr EditorItem monitor(int16_t item, const char* text)
{
    return label(item, text, kRegular13, kLeftAlign, 1, kInfo);
}

// A monitor value: whatever it reads, it never runs into the caption beside it.
constexpr EditorItem monitorValue(int16_t item, const char* text)
{
    // Built from the caption's record, so that clipping is the single difference between a value
    // and a caption.
    EditorItem e = monitor(item, text);
    e.clipped = 1;
    return e;
}

// The lane index picks the parameters, while the item number sets the place in the creation order.
// The two run differently: the main panel's first row is lane 4 and its last is lane 0.
constexpr EditorItem lane(int16_t item, int8_t laneIndex, const char* name)
{
    EditorItem e = make(item, K::LaneRow, 0, name);
    // Lanes lie 64 parameter numbers apart, so lane 4 starts at LaneFirst + 256 and lane 0 at
    // LaneFirst itself. The sum is an int, hence the cast back to the field's width.
    e.param = int16_t(Par::LaneFirst + 64 * laneIndex);
    e.aux = laneIndex;
    return e;
}

// Stores just the first parameter; the row's remaining slots are not listed in the table.
constexpr EditorItem sequenceRow(int16_t item, int16_t firstParam)
{
    EditorItem e = make(item, K::SequenceRow);
    e.param = firstParam;
    return e;
}

// The bar's arguments are copied into the row, so the temporary that leds returns need not outlive
// the call.
constexpr EditorItem ledBar(int16_t item, LedBarSpec bar)
{
    EditorItem e = make(item, K::LedBar);
    e.led = bar;
    return e;
}

// The arguments follow the field order of LedBarSpec. As most are plain int8_t numbers, swapping
// two of them still compiles. Leaving out the last gives -1, no LED lit: bars 111 and 116 differ
// in that argument alone, 111 starting with LED 0 lit.
constexpr LedBarSpec leds(int8_t count, int8_t ring, int8_t fill, int8_t separators, int8_t xOffset,
                          int8_t pitch, int8_t size, int8_t bgSlot, int8_t litLed = -1)
{
    LedBarSpec l{};
    l.count = count;
    l.ring = ring;
    l.fill = fill;
    l.separators = separators;
    l.xOffset = xOffset;
    l.pitch = pitch;
    l.size = size;
    l.bgSlot = bgSlot;
    l.litLed = litLed;
    return l;
}

// The panels (group 0), attached in this order.
const EditorItem kPanels[] = {
    make(1, K::Background, kBack),
    panel(2, kTop, 1), // the logo panel
    panel(3, kLeft),
    panel(4, kMain),
    panel(5, kChains),
    panel(6, kInfo),
    panel(7, kAuthor),
};

// The top panel (group 0, on slot 68). The value boxes are containers.
const EditorItem kTopPanel[] = {
    box(8, Par::ArpMode, "arp mode", 0, kTop),
    box(9, Par::MidiInChannel, "midi in ch.", 0, kTop),
    box(10, Par::MidiOutChannel, "midi out ch.", 0, kTop),
    button(11, kLeftArrows, kProgramStep),
    button(12, kDownArrow, kProgramMenu),
    label(13, "1 / 64", kUnderlined, kCentre, 0, kTop),
    button(14, kRightArrows, kProgramStep),
    nameField(15, "Program 01", kTop, 0),
    make(16, K::BlockSelector),
};

// The left panel's block page "ARP / MAIN" (group 1, on slot 69).
const EditorItem kArpMainPage[] = {
    title(17, "INPUT FILTER", 1),
    box(18, Par::InputRangeLow, "input range filter", 1, kLeft),
    box(19, Par::InputRangeHigh, "", 1, kLeft, 0, 18),
    box(20, Par::OrderAlgorithm, "order algorithm", 1, kLeft, 1),
    box(21, Par::MissingKeySubst, "missing keys substitution", 1, kLeft, 1),
    box(22, Par::InputQuantize, "in quantize", 1, kLeft, 1),
    box(23, Par::RotateInputKeys, "rotate keys", 1, kLeft),
    box(24, Par::InputRangeMode, "input range mode", 1, kLeft, 1),
    box(25, Par::InputWrapLow, "input range (wrap)", 1, kLeft),
    box(26, Par::InputWrapHigh, "", 1, kLeft, 0, 25),
    box(27, Par::MissingKeyOctave, "missing keys transpose", 1, kLeft, 1),
    check(28, Par::Latch, "arp. latch", 1, kLeft),
    title(29, "ARP ENGINE", 1),
    box(30, Par::Steps, "steps", 1, kLeft),
    box(31, Par::Sync, "sync", 1, kLeft, 1),
    box(32, Par::Gate, "gate time", 1, kLeft),
    box(33, Par::Swing, "swing", 1, kLeft),
    box(34, Par::RestartOn, "restart on", 1, kLeft, 1),
    box(35, Par::FixedKey, "fixed key", 1, kLeft),
    box(36, Par::OutputVeloMode, "output note velocity", 1, kLeft, 1),
    box(37, Par::ForceScaleKey, "force to scale: root key", 1, kLeft, 1),
    box(38, Par::ForceScaleScale, "force to scale: scale", 1, kLeft, 1),
    box(39, Par::ForceScaleMode, "force to scale: mode", 1, kLeft, 1),
    title(40, "OUTPUT FILTER", 1),
    box(41, Par::TransposeOct, "transp. oct", 1, kLeft),
    box(42, Par::TransposeSemi, "transpose", 1, kLeft),
    box(43, Par::OutputWrapLow, "output range (wrap)", 1, kLeft),
    box(44, Par::OutputWrapHigh, "", 1, kLeft, 0, 43),
    box(45, Par::RandomVelocity, "rand. velo", 1, kLeft),
    box(46, Par::RandomGate, "rand. gate", 1, kLeft),
    box(47, Par::RandomStart, "rand. start", 1, kLeft),
    title(48, "PROGRAM CHAINS", 1),
    box(49, Par::NumChains, "num. of chains", 1, kLeft),
    box(50, Par::ChainQuantize, "chain quantize", 1, kLeft, 1),
    box(51, Par::SendBankMsg, "send bank message", 1, kLeft, 1),
    check(52, Par::ChainRestartOnSwitch, "restart chain on switch", 1, kLeft),
};

// The left panel's block page "SETTINGS" (group 2, on slot 69): every box a list.
const EditorItem kSettingsPage[] = {
    title(53, "GUI", 2),
    box(54, Par::GuiSkin, "color scheme", 2, kLeft, 1),
    box(55, Par::GuiScale, "size / scaling", 2, kLeft, 1),
    box(56, Par::OctNumbering, "octave numbering", 2, kLeft, 1),
    title(57, "SYSTEM", 2),
    box(58, Par::DummyOutsVst2, "dummy audio outs / VST2", 2, kLeft, 1),
    box(59, Par::DummyOutsVst3, "dummy audio outs / VST3", 2, kLeft, 1),
    title(60, "MIDI", 2),
    box(61, Par::ProgChangeMsg, "prog.change msg", 2, kLeft, 1),
    box(62, Par::FltPitchBend, "pitch bend msg", 2, kLeft, 1),
    box(63, Par::FltModWheel, "mod wheel msg", 2, kLeft, 1),
    box(64, Par::FltAftertouch, "aftertouch msg", 2, kLeft, 1),
    box(65, Par::FltSustain, "sustain msg", 2, kLeft, 1),
    box(66, Par::SustainPolarity, "sustain polarity", 2, kLeft, 1),
    box(67, Par::FltOtherCC, "other CC msg", 2, kLeft, 1),
    title(68, "MATRIX EDITOR", 2),
    box(69, Par::FineVelocity, "velocity scale", 2, kLeft, 1),
    box(70, Par::SemitoneRange, "scale step range", 2, kLeft, 1),
};

// The info panel's monitor (group 0): captions, and values the notifications rewrite.
const EditorItem kMonitor[] = {
    monitor(71, "ExtPos:"),
    monitorValue(72, "0"),
    monitor(73, "IntPos:"),
    monitorValue(74, "0"),
    monitor(75, "Step:"),
    monitorValue(76, "0"),
    monitorValue(77, "Param [Tag: ParamName] = 0"),
    monitor(78, "In keys pre-filter:"),
    monitorValue(79, "- , - , - , - , -"),
    monitor(80, "In keys post-filter:"),
    monitorValue(81, "- , - , - , - , -"),
    monitor(82, "Note out:"),
    monitorValue(83, "-"),
    monitor(84, "Detected chord:"),
    monitorValue(85, "-"),
};

// The chains panel (group 0, on slot 71).
const EditorItem kChainsPanel[] = {
    box(86, Par::CurChain, "current chain", 0, kChains),
    box(87, Par::NextChain, "next chain", 0, kChains),
    sequenceRow(88, Par::ChainProg1),
    label(89, "program sequence", kMedium14, kLeftAlign, 0, kChains),
    make(90, K::ChainBadge),
    nameField(91, "- no chain -", kChains, 1),
    box(92, Par::SendPatchNum, "patch num", 0, kChains),
    box(93, Par::SendBankNum, "bank num", 0, kChains),
    box(94, Par::SendVolume, "volume", 0, kChains),
};

// The author strip (group 0, on slot 74).
const EditorItem kAuthorStrip[] = {
    label(95, "Pattern arpeggiator / step sequencer", kMedium11, kLeftAlign, 0, kAuthor),
    label(96, "", kMedium11, kCentre, 0, kAuthor),
    label(97, kCreditLine, kMedium11, kRightAlign, 0, kAuthor),
};

// The main panel (group 0).
const EditorItem kMainPanel[] = {
    lane(98, 4, "VELOCITY"),
    lane(99, 5, "GATE TIME"),
    lane(100, 2, "STEP TYPE"),
    lane(101, 3, "KEY SELECT"),
    lane(102, 1, "OCTAVE"),
    lane(103, 0, "SCALE STEP"),
    make(104, K::MatrixEditor),
    ledBar(105, leds(16, 0, 1, 0, 46, 30, 13, kScreen)),
    make(106, K::MainMenuButton, 0, "MENU"),
    label(107, "main", kMedium14, kLeftAlign, 0, kMain),
    button(108, kLeftArrows, kPageStep),
    button(109, kRightArrows, kPageStep),
    label(110, "patt. page", kMedium14, kLeftAlign, 0, kMain),
    ledBar(111, leds(4, 1, 0, 1, 0, 17, 12, kLeft, 0)),
    label(112, "1", kSemiBold11, kCentre, 0, kMain, 1),
    label(113, "2", kSemiBold11, kCentre, 0, kMain),
    label(114, "3", kSemiBold11, kCentre, 0, kMain),
    label(115, "4", kSemiBold11, kCentre, 0, kMain),
    ledBar(116, leds(4, 1, 0, 1, 0, 17, 12, kLeft)),
    check(117, Par::PageScroll, "auto scroll", 0, kMain),
    check(118, Par::PageLock, "page lock", 0, kMain),
    button(119, kLeftArrows, kPatternShift),
    button(120, kRightArrows, kPatternShift),
    label(121, "patt. shift", kMedium14, kLeftAlign, 0, kMain),
};

} // namespace

// The sizes are taken from the arrays, so a new row is counted by itself, but kEditorItemCount is
// a separate constant and must be raised by hand. The counts are 7, 9, 36, 18, 15, 9, 3 and 24,
// which add up to 121. Reordering the entries changes the creation order, and with it the drawing
// order.
const EditorTable kEditorTables[kEditorTableCount] = {
    {kPanels, int32_t(std::size(kPanels))},           {kTopPanel, int32_t(std::size(kTopPanel))},
    {kArpMainPage, int32_t(std::size(kArpMainPage))}, {kSettingsPage, int32_t(std::size(kSettingsPage))},
    {kMonitor, int32_t(std::size(kMonitor))},         {kChainsPanel, int32_t(std::size(kChainsPanel))},
    {kAuthorStrip, int32_t(std::size(kAuthorStrip))}, {kMainPanel, int32_t(std::size(kMainPanel))},
};

// Compares the stored numbers instead of indexing, so the result does not depend on where a row
// stands; if a number occurred twice, the earlier row would win.
const EditorItem& EditorItem_Get(int32_t item)
{
    // Item 20, for example, passes the 7 panel rows and the 9 top-panel rows and matches the
    // fourth row of the third table.
    for (const EditorTable& t : kEditorTables)
        for (int32_t k = 0; k < t.count; ++k)
            if (t.items[k].item == item) return t.items[k];
    // A static object is needed because the function returns a reference that must outlive the
    // call. Its item is 0, a number no row uses, so testing item tells a miss from a hit; its kind
    // does not, because the default kind is Label.
    static const EditorItem none{};
    return none;
}
