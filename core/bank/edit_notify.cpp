/*
 * Formats the status text of an edit and passes the finished notice to the engine's plug-in; with
 * no engine or no plug-in the notice is dropped.
 */
#include "core/bank/edit_notify.h"

#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"

#include <cstdarg>
#include <cstdio>

void EditNotice_Say(EditNotice* notice, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A text longer than 95 characters is cut to fit and still terminated.
    std::vsnprintf(notice->text, sizeof notice->text, format, args);
    va_end(args);
}

void EditNotice_Send(ArpEngine* engine, const EditNotice& notice)
{
    PlugInterface* plug = engine ? engine->Plug : nullptr;
    if (!plug) return;
    if (notice.refresh == EditRefresh_All) plug->GUI_UpdateGlobals();
    if (notice.refresh != EditRefresh_None) plug->GUI_UpdateProgram();
    if (notice.refresh == EditRefresh_All) plug->GUI_UpdateChains();
    if (notice.text[0]) plug->GUI_ShowMessageTimed(notice.text);
}
