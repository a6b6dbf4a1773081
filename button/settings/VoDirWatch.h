#pragma once

#include "library/files/VoPathname.h"

#include <windows.h>

#include <cstdint>

// The calls through which the watch sees the folder, so that a test can put
// another folder in place at an exact step.
struct DirWatchPort
{
    HANDLE(WINAPI* findFirstChange)(LPCSTR folder, BOOL subtree, DWORD filter);
    BOOL(WINAPI* fileAttributes)(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data);
};

// Watches the folder of the settings file so that a save in an editor is
// picked up at once. The folder's change handle is waited on by the plug-in's
// event thread; after each signal Check tells whether the settings file
// itself changed. A change is judged by the file's own last-write time and
// size, not by what else in the folder changed: a save that writes a
// temporary file and renames it over the settings file counts, a save of
// another file in the folder does not, and a second save shortly after the
// first is never dropped.
//
// A change counts as taken only once its owner has loaded it (Accept): a
// save that could not be read yet (an editor still holds the file) is
// reported again by every later Check. A folder that was deleted, or moved
// away and another made in its place, is noticed at the next Check: the
// watch is then lost and Restart starts it on the folder now at the path.
// NextRetryMs tells the owner when to look again without a signal, and only
// while one of these waits.
//
// The folder's identity is read before the handle is made and after the file
// is read: a folder put in place while the handle is made or the file read is
// found lost at the next Check, never taken for the folder the handle watches.
class VoDirWatch : public VoPathname
{
public:
    explicit VoDirWatch(const DirWatchPort* port = nullptr);
    ~VoDirWatch();
    VoDirWatch(const VoDirWatch&) = delete;
    VoDirWatch& operator=(const VoDirWatch&) = delete;

    // 1 when the folder's change notification is armed. Fails (0) while the
    // folder does not exist: call again once it does. The file as it is now
    // counts as loaded.
    int Start(const char* filePath);
    HANDLE GetHandle() const { return m_handle; }
    // After a signal: 1 when the settings file differs from what was last
    // accepted. Re-arms the notification in any case.
    int Check();
    // The file that the last Check reported has been loaded.
    void Accept();
    // 1 when the folder at the path is gone or no longer the watched one.
    // The owner takes the handle out of its wait, then calls Stop.
    int IsLost() const { return m_lost; }
    // Arms a new notification on the folder now at the path, after a loss;
    // what was accepted stays, so the next Check reports a file that
    // changed meanwhile. 1 when armed.
    int Restart();
    // Milliseconds until the owner should Check (or Restart) again without
    // a signal: while a change waits to be loaded, the file is missing or
    // the watch is lost. The waits grow from kRetryFirstMs to kRetryMaxMs;
    // 0 when nothing waits, or once kRetryBudgetMs of them have passed
    // without a change; a lost watch then looks every kLostRetryMs.
    DWORD NextRetryMs();
    int Stop();
    // The watched file's last-write time; 1 when the file exists.
    int ReadFileTime(uint64_t* time);
    // Compares two paths ignoring case; neither text is changed.
    static int SamePath(const char* a, const char* b);

    static constexpr DWORD kRetryFirstMs = 100;
    static constexpr DWORD kRetryMaxMs = 2000;
    static constexpr DWORD kRetryBudgetMs = 120000;
    // How often a watch still lost after that looks for its folder again.
    static constexpr DWORD kLostRetryMs = 30000;

private:
    struct FolderId
    {
        DWORD volume;
        DWORD high;
        DWORD low;
    };

    int ReadFileState(uint64_t* time, uint64_t* size);
    int ReadFolderId(FolderId* id) const;
    // 1 when no folder, or another than the watched one, is at the path.
    int FolderReplaced() const;
    int Arm();
    void ResetRetries();

    DirWatchPort m_port;
    HANDLE m_handle;
    VoPathname m_folder;
    VoPathname m_file;
    uint64_t m_lastTime;
    int32_t m_watching;
    uint64_t m_lastSize;
    // What the last Check saw, until it is accepted.
    uint64_t m_seenTime;
    uint64_t m_seenSize;
    int32_t m_pending;
    int32_t m_missing;
    int32_t m_lost;
    FolderId m_folderId;
    int32_t m_folderIdValid;
    DWORD m_retryDelayMs;
    DWORD m_retrySpentMs;
};
