// What a host's record of the editor's edits must show after one input: for each gesture
// expected (an id listed twice: two gestures of it), one begin, at least one
// perform and one end, nothing of it while the host was inside one of its calls into the
// plug-in, and the last perform's value the one the controller then reads; no edit of any
// other id. The input noted in the record among the edits (kinds 'd', 'u', 'i') gives their
// order against it: a gesture begun while a press held the button ends after that press's
// release, when the input releases it. Host side, any thread.
#pragma once

#include "shell/testing/menu_component_handler.h"

#include <functional>
#include <string>
#include <vector>

// "320", "9,9", "none" (no edit at all); false for anything else.
bool Gestures_Parse(const std::string& text, std::vector<int>* ids);

// The faults found, one text each; empty when the record is as expected. readBack gives
// the controller's value of an id.
std::vector<std::string> Gestures_Check(const std::vector<host::MenuComponentHandler::Edit>& edits,
                                        const std::vector<int>& expected,
                                        const std::function<double(int id)>& readBack);
