#pragma once

#include "library/files/VoPathname.h"

#include <windows.h>

#include <cstdint>

// Watches the folder of the settings file so that a save in an editor is
// picked up at once. The folder's change handle is waited on by the plug-in's
// event thread; after each signal Check tells whether the settings file
// itself changed. A change is judged by the file's own last-write time and
// size, not by what else in the folder changed: a save that writes a
// temporary file and renames it over the settings file counts, a save of
// another file in the folder does not, and a second save shortly after the
// first is never dropped.
class VoDirWatch : public VoPathname
{
public:
    VoDirWatch();
    ~VoDirWatch();
    VoDirWatch(const VoDirWatch&) = delete;
    VoDirWatch& operator=(const VoDirWatch&) = delete;

    // 1 when the folder's change notification is armed. Fails (0) while the
    // folder does not exist: call again once it does.
    int Start(const char* filePath);
    HANDLE GetHandle() const { return m_handle; }
    // After a signal: 1 when the settings file changed since the last
    // accepted state. Re-arms the notification in any case.
    int Check();
    int Stop();
    // The watched file's last-write time; 1 when the file exists.
    int ReadFileTime(uint64_t* time);
    // Compares two paths ignoring case; neither text is changed.
    static int SamePath(const char* a, const char* b);

private:
    int ReadFileState(uint64_t* time, uint64_t* size);

    HANDLE m_handle;
    VoPathname m_folder;
    VoPathname m_file;
    uint64_t m_lastTime;
    int32_t m_watching;
    uint64_t m_lastSize;
};
