/*
 * Walks the controller's parameters by list index and prints a line for each, asking the
 * controller to format the default value.
 */
#include "tools/vst3-check/param_list.h"

#include "tools/vst3-check/host_text.h"

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

bool ParamList_Print(IEditController* controller, std::FILE* out)
{
    // One failure makes the result false for good, but the loop goes on so that the remaining
    // parameters are still listed.
    bool ok = true;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk)
        {
            std::fprintf(out, "param #%d: FAILED, no information\n", i);
            ok = false;
            continue;
        }
        // A parameter may leave its texts to the host (the program change does).
        String128 text{};
        const bool hasText =
            controller->getParamStringByValue(info.id, info.defaultNormalizedValue, text) == kResultOk;
        // The quotes are separate arguments, so that a missing text prints as a bare none.
        std::fprintf(out, "param %u \"%s\" default %s%s%s steps %d flags %d\n", unsigned(info.id),
                     HostText_Narrow(info.title).c_str(), hasText ? "\"" : "",
                     hasText ? HostText_Narrow(text).c_str() : "none", hasText ? "\"" : "", info.stepCount,
                     info.flags);
    }
    return ok;
}
