#pragma once

#include "library/plugin/PluginProtocol.h"
#include "library/plugin/VoRmfunc.h"

#include <windows.h>

// Makes a plug-in's main object, given the host's main window; null on failure.
typedef VoRmfunc* (*MainObjectFactory)(HWND hostWindow);

// The contract of every plug-in's RfEntry: creates the main object on
// RF_START, routes the commands to it, destroys it on RF_STOP and fills the
// request's result. `object` is the plug-in's main-object slot. Returns 1 or 0.
int32_t RfEntryDispatch(PluginRequest* request, VoRmfunc*& object, MainObjectFactory create);
