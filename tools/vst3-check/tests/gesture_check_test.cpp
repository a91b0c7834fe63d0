// The check of a host's record of the editor's edits, on records made by hand: what it
// takes for one complete gesture, and each fault it must name.
#include "tools/vst3-check/gesture_check.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using Edit = host::MenuComponentHandler::Edit;

Edit B(int id, bool inside = false)
{
    return {'b', Steinberg::Vst::ParamID(id), 0.0, inside};
}
Edit P(int id, double x, bool inside = false)
{
    return {'p', Steinberg::Vst::ParamID(id), x, inside};
}
Edit E(int id)
{
    return {'e', Steinberg::Vst::ParamID(id), 0.0, false};
}
// The user's input among the edits: a press that holds the button, its release, another action.
Edit Press(const char* action = "press 170 299")
{
    // The id and the value mean nothing for an input entry and stay zero. The action text matters:
    // a fault about a gesture that ended too early quotes the press it belongs to.
    return {'d', 0, 0.0, false, action};
}
Edit Release(const char* action = "release 170 299")
{
    return {'u', 0, 0.0, false, action};
}
Edit Act(const char* action)
{
    return {'i', 0, 0.0, false, action};
}

} // namespace

// An id may repeat, since "9,9" asks for two gestures of 9. An empty text is refused, so expecting
// no gesture has to be spelled "none".
TEST(GestureCheck, TheIdListTakesIdsSeparatedByCommasOrNone)
{
    struct Row
    {
        const char* text;
        bool ok;
        std::vector<int> ids;
    } rows[] = {
        {"320", true, {320}}, {"9,9", true, {9, 9}}, {"none", true, {}}, {"1886548852", true, {1886548852}},
        {"", false, {}},      {"9,", false, {}},     {",9", false, {}},  {"9;10", false, {}},
        {"-1", false, {}},    {"x", false, {}},
    };
    for (const Row& r : rows)
    {
        // The leftover 7 shows that a successful parse replaces the list instead of appending to
        // it: "none" must leave it empty.
        std::vector<int> ids{7};
        EXPECT_EQ(Gestures_Parse(r.text, &ids), r.ok) << r.text;
        // After a refused text only the return value counts; what the list then holds is left
        // open.
        if (r.ok)
        {
            EXPECT_EQ(ids, r.ids) << r.text;
        }
    }
}

TEST(GestureCheck, EachFaultOfTheRecordIsNamed)
{
    // What the controller reads back.
    const std::map<int, double> values{{55, 0.5}, {320, 0.25}, {321, 0.75}, {9, 0.5}};
    // The values are the same for every row, so a clean record must end with the matching perform,
    // such as 0.5 for 55. An id without a value reads as -1, which no row performs.
    auto read = [&](int id) { return values.count(id) ? values.at(id) : -1.0; };
    struct Row
    {
        const char* what;
        std::vector<Edit> edits;
        // One entry for each complete gesture wanted: {9, 9} wants two of id 9.
        std::vector<int> expected;
        // Compared as a whole, so the wording, the order and the number of faults all count. A
        // perform and an end without a begin give three faults, the last for the missing gesture,
        // while a gesture that never ended gives only its own fault and no wrong count besides.
        std::vector<std::string> faults;
    } rows[] = {
        {"one gesture", {B(55), P(55, 0.5), E(55)}, {55}, {}},
        {"a drag: the last of its performs is read back", {B(55), P(55, 0.1), P(55, 0.5), E(55)}, {55}, {}},
        {"two steps of one gesture each, overlapping",
         {B(320), P(320, 0.25), B(321), P(321, 0.75), E(321), E(320)},
         {320, 321},
         {}},
        {"two gestures of one id", {B(9), P(9, 0.1), E(9), B(9), P(9, 0.5), E(9)}, {9, 9}, {}},
        {"no edit, none expected", {}, {}, {}},
        {"no edit where one was expected", {}, {320}, {"0 gestures of 320, 1 expected"}},
        {"an edit where none was expected", {B(55), P(55, 0.5), E(55)}, {}, {"1 gestures of 55, 0 expected"}},
        {"one gesture where two were expected",
         {B(9), P(9, 0.5), E(9)},
         {9, 9},
         {"1 gestures of 9, 2 expected"}},
        {"a perform without its begin",
         {P(320, 0.25), E(320)},
         {320},
         {"perform(320) outside a gesture", "end(320) outside a gesture", "0 gestures of 320, 1 expected"}},
        {"a gesture that never ends", {B(55), P(55, 0.5)}, {55}, {"the gesture of 55 never ended"}},
        {"a begin inside its own gesture",
         {B(55), B(55), P(55, 0.5), E(55)},
         {55},
         {"begin(55) inside its own open gesture"}},
        {"a gesture without a perform", {B(55), E(55)}, {55}, {"a gesture of 55 without a perform"}},
        {"a value the controller does not read back",
         {B(55), P(55, 0.4), E(55)},
         {55},
         {"parameter 55 reads 0.500000, its last perform gave 0.400000"}},
        {"an edit inside a host call",
         {B(55, true), P(55, 0.5, true), E(55)},
         {55},
         {"begin(55) came inside a host call", "perform(55) came inside a host call"}},
        {"a held press: begun at the press, performed while held, ended after the release",
         {Press(), B(55), P(55, 0.1), Act("wait 300"), P(55, 0.5), Release(), E(55)},
         {55},
         {}},
        {"a held press whose gesture ended before the release",
         {Press(), B(55), P(55, 0.5), E(55), Act("wait 300"), Release()},
         {55},
         {"the gesture of 55 ended before the release of \"press 170 299\""}},
        {"a drag: each step's gesture ends after the release",
         {Press("press 538 124"), B(321), P(321, 0.75), Act("move 553 124"), B(320), P(320, 0.25), E(320),
          Release("release 553 124"), E(321)},
         {320, 321},
         {"the gesture of 320 ended before the release of \"press 538 124\""}},
        {"a click presses and releases at once: nothing is held",
         {Act("click 170 299"), B(55), P(55, 0.5), E(55)},
         {55},
         {}},
        {"a press never released: its gesture ends as the window closes",
         {Press(), B(55), P(55, 0.5), Act("wait 300"), E(55)},
         {55},
         {}},
        {"a wheel notch while a button is held is a gesture of its own",
         {Press(), Act("wheel 170 299 1"), Act("wait 100"), B(55), P(55, 0.5), E(55), Release()},
         {55},
         {}},
        {"a gesture begun after the release is not that press's",
         {Press(), Act("wait 300"), Release(), B(55), P(55, 0.5), E(55)},
         {55},
         {}},
    };
    // The label is printed on a mismatch, as all rows share this one assertion. In the held-button
    // rows, a gesture begun after a press or a move must outlast the release, but one begun after
    // a wheel notch may end earlier.
    for (const Row& r : rows)
        EXPECT_EQ(Gestures_Check(r.edits, r.expected, read), r.faults) << r.what;
}
