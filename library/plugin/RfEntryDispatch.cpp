#include "library/plugin/RfEntryDispatch.h"

int32_t RfEntryDispatch(PluginRequest* request, VoRmfunc*& object, MainObjectFactory create)
{
    if (!request) return 0;
    switch (request->command) {
    case RF_START: {
        if (!request->data) return 0;
        // The host window is read only from a block of this build's size;
        // Start answers any other size with -1.
        HWND hostWindow = request->size == kPluginStartSize
                              ? static_cast<PluginStartInfo*>(request->data)->mainWindow
                              : nullptr;
        // Held even when the start fails: RF_STOP destroys it.
        object = create ? create(hostWindow) : nullptr;
        if (!object) return 0;
        request->result = object->Start(request);
        return request->result >= 0 ? 1 : 0;
    }
    case RF_STOP:
        if (object) {
            request->result = object->Stop(request);
            VoRmfunc::Destroy(object);
            object = nullptr;
        }
        return 1;
    case RF_SETTINGS:
    case RF_QUERY:
    case RF_TRANSFER: {
        if (!object) {
            request->result = RF_ERR_FAILED;
            return 0;
        }
        int result = request->command == RF_SETTINGS ? object->OpenSettings(request)
                     : request->command == RF_QUERY  ? object->Query(request)
                                                     : object->Transfer(request);
        if (result >= 0) {
            request->result = result;
            return 1;
        }
        // Inside the plug-ins -2 and -3 tell failures apart (the shell could
        // not open the settings, a cancelled transfer); the host is only
        // told that the command failed.
        request->result = RF_ERR_FAILED;
        return 0;
    }
    default:
        request->result = RF_ERR_COMMAND;
        return 0;
    }
}
