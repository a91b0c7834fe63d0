// A host-side text from the plug-in's UTF-16, for printing: what is not ASCII shows as '?'.
#pragma once

#include "pluginterfaces/base/ftypes.h"

#include <string>

inline std::string HostText_Narrow(const Steinberg::char16* t)
{
    std::string s;
    for (; t && *t; ++t)
        s += *t < 128 ? char(*t) : '?';
    return s;
}
