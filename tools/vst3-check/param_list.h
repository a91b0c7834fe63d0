// The host parameters as a host's automation list shows them, one line each:
//   param ID "TITLE" default "TEXT" steps N flags F
// TEXT is the controller's own text of the default value ("default none" when it leaves the
// text to the host), N the step count (0 continuous) and F the VST3 parameter flags. The
// host's UI thread.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdio>

// False (with a line saying so) when a parameter gives no information.
bool ParamList_Print(Steinberg::Vst::IEditController* controller, std::FILE* out);
