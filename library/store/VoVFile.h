#pragma once

#include "library/containers/VoLinkList.h"
#include "library/containers/VoLock.h"
#include "library/files/VFileHeader.h"
#include "library/files/VoComPathname.h"
#include "library/files/VoPathname.h"
#include "library/files/VoRegFile.h"
#include "library/finders/VoFindModule.h"
#include "library/store/StoreRecords.h"

#include <windows.h>
#include <cstdint>

// List types of the store's operations.
enum : int32_t
{
    LIST_APP = 1,
    LIST_CLASS = 2,
    LIST_SETLIST = 3,
    LIST_APPSET = 256, // + category 0-15
};

// Record keys of the profile file.
enum : int32_t
{
    RECORD_KEY_CONTAINER = 1,
    RECORD_KEY_APP = 2,
    RECORD_KEY_CLASS = 3,
    RECORD_KEY_APPSET = 5,
    RECORD_KEY_SETLIST = 6,
    RECORD_KEY_PROINFO = 11,
};

// Called for each element of an enumeration; nonzero continues the walk.
typedef int (*VoEnumCallback)(void* element, intptr_t value, void* data);

// The settings store: typed lists of fixed-size elements saved as one profile
// file. Every operation holds the store lock, then the list lock, so single
// operations are atomic with respect to each other.
//
// Pointers returned by look-ups point into list nodes: they stay valid only
// while the caller keeps the store (Lock/Unlock) and nothing deletes, reloads
// or clears the list. Threads that read settings while another thread may
// reload the store use the Copy... operations, which copy under the lock.
class VoVFile
{
public:
    VoVFile(int32_t version, int32_t second);
    ~VoVFile();
    VoVFile(const VoVFile&) = delete;
    VoVFile& operator=(const VoVFile&) = delete;

    // --- life -------------------------------------------------------------
    void Clear();
    // Clear, and forget the file: a store that only checked a file writes
    // nothing back to it, neither at a later load nor when it goes.
    void Discard();
    // The file is to be taken as it is: what the store holds and has not
    // saved is not written back by the next load (nor when the store goes),
    // and the store's contents stay until that load replaces them.
    void ForgetUnsaved();
    void Lock();
    void Unlock();
    // A short hold of the store lock around a sequence of look-ups and writes
    // through their node pointers; it nests, also inside Lock/Unlock.
    void Enter();
    void Leave();

    // --- file -------------------------------------------------------------
    // 1 loaded; -1 the file was read but is no valid profile; 0 the file is
    // missing or could not be read (GetLoadError tells which). An existing
    // file that could not be read is never overwritten by a later Save.
    int32_t Load(const char* path, const VFileHeader* expected, const int32_t sizes[16],
                 uint32_t expectedSum);
    int Save(int32_t version, int32_t second, uint32_t* sum);
    int BuildDirectory();
    int LoadRecord(int32_t key, const char* name, uint32_t expectedSize, int32_t category);
    int SyncCounters(int direction);
    int HasAppSetRecord(int32_t key, int32_t category);
    int CreateFolders(const char* path);
    // The word sum of the last successful save of this store, also of the
    // saves that Load and the destructor make by themselves. 0 when none.
    int GetLastSaveSum(uint32_t* sum);
    // The system error of the last Load that returned 0 (0 otherwise).
    DWORD GetLoadError();
    // 1 while the store's path names a file that exists but could not be read.
    int IsSaveBlocked();
    const char* GetPath() const { return m_path; }
    int32_t GetVersion() const { return m_version; }
    int32_t IsLoaded() const { return m_loaded; }
    VoLinkList* GetDirectory() { return &m_directory; }
    VoLinkList* GetProInfoList() { return &m_proInfo; }
    VFileCounters* GetCounters() { return &m_counters; }

    // --- directory (list lock held) --------------------------------------
    int32_t ReadContainer(VoLinkList* directory, const void* container, uint32_t available);
    int32_t WriteContainer(void* buffer, uint32_t size, const VFileRecordHead* head,
                           VoLinkList* directory);
    int PutRecord(VoLinkList* directory, VoLinkList* list, int32_t key, int32_t type,
                  const char* name);
    int32_t GetRecord(VoLinkList* directory, int32_t key, const char* name, void* buffer,
                      uint32_t expectedSize, uint32_t bufferSize);
    int HasRecord(VoLinkList* directory, int32_t key, const char* name);
    // Element arrays are {element size uint32, count uint32, elements}.
    static int32_t CopyElements(const void* stored, uint64_t storedBytes, void* buffer,
                                uint64_t bufferSize, uint32_t expectedSize, uint32_t limit);
    static int32_t ArrayToList(const void* array, VoLinkList* list);
    // With a null buffer the array's size; -1 for an empty or mixed list or
    // a buffer that is too small.
    static int32_t ListToArray(VoLinkList* list, void* buffer, uint32_t bufferSize);

    // --- lists, counters, positions ---------------------------------------
    VoLinkList* GetList(int32_t type);
    int32_t GetIdCounter(int32_t type);
    int32_t GetEntryCount(int32_t type);
    void* GetEntryAt(int32_t type, int32_t position);
    int32_t GetEntryIndex(int32_t type, int32_t id);
    int32_t GetAppSetIndex(int32_t category, int32_t id);
    void* FindEntry(int32_t type, int32_t id);
    AppSetRecord* FindAppSet(int32_t id, int32_t category);
    int DeleteEntry(int32_t type, int32_t id);

    // --- adding -----------------------------------------------------------
    int32_t AddApp(const char* keyName, const char* owner, const char* path);
    int32_t AddClass(const char* keyName, const char* owner, const char* className);
    int32_t AddSetList(const char* name, const char* owner);
    int32_t AddAppSet(const char* name, uint32_t size, int32_t recordVersion, int32_t category,
                      const char* owner);
    int32_t AddProInfo(int32_t value);

    // --- names and texts --------------------------------------------------
    int32_t FindIdByName(const char* name, int32_t type, const char* owner);
    int32_t FindAppSetId(const char* name, int32_t category, const char* owner);
    int SetEntryText(int32_t type, int32_t id, const char* text);
    int SetEntryName(int32_t type, int32_t id, const char* name);

    // --- setting lists ----------------------------------------------------
    int SetAppSetIds(int32_t setListId, const int32_t ids[16]);
    int GetAppSetIds(int32_t setListId, int32_t ids[16]);
    int LinkSetList(int classFlag, int32_t entryId, int32_t setListId);

    // --- enumeration ------------------------------------------------------
    int EnumEntries(int32_t type, VoEnumCallback callback, intptr_t value, void* data);
    int EnumAppSets(VoEnumCallback callback, intptr_t value, void* data, int32_t category,
                    const char* owner);

    // --- window look-up ---------------------------------------------------
    static int MatchName(const char* query, const char* stored);
    AppClassEntry* FindByName(const char* name, VoLinkList* list, int32_t* id);
    AppSetRecord* ResolveFromApp(const char* name, int32_t category, int refuseDisabled,
                                 int* noEntry);
    AppSetRecord* ResolveFromClass(const char* name, int32_t category, int refuseDisabled,
                                   int* noEntry);
    AppSetRecord* ResolveAppSet(const char* appName, const char* className, int32_t category);
    AppSetRecord* ResolveEnabledAppSet(const char* appName, const char* className,
                                       int32_t category);
    AppSetRecord* ResolveAppSetForWindow(HWND window, int32_t category);
    uint32_t GetDisabledBits(HWND window);
    int IsClassListed(const char* className);
    AppClassEntry* AddEntryForPath(const char* text, int appFlag, const char* owner, int32_t* id);
    AppClassEntry* AddEntryForWindow(HWND window, int appFlag, const char* owner, int32_t* id);

    // --- copies made under the lock ---------------------------------------
    // Each copies at most `size` bytes of the element into `buffer` and
    // returns the bytes copied, 0 when nothing was found.
    uint32_t CopyEntry(int32_t type, int32_t id, void* buffer, uint32_t size);
    uint32_t CopyAppSet(const char* appName, const char* className, int32_t category, void* buffer,
                        uint32_t size);
    uint32_t CopyEnabledAppSet(const char* appName, const char* className, int32_t category,
                               void* buffer, uint32_t size);
    uint32_t CopyAppSetForWindow(HWND window, int32_t category, void* buffer, uint32_t size);

private:
    int32_t CounterIndex(int32_t type);
    int32_t FindFreeId(VoLinkList* list, int32_t counter);
    LinkNode* FindNode(VoLinkList* list, int32_t id);
    void* AddElement(VoLinkList* list, uint32_t size, int32_t* id, int32_t counterIndex);
    AppSetRecord* ResolveFrom(VoLinkList* list, const char* name, int32_t category,
                              int refuseDisabled, int* noEntry);
    void WindowNames(HWND window, char* app, int appSize, char* cls, int clsSize);
    int ElementTextsTerminated(int32_t key, const uint8_t* element, uint32_t size);
    // The element size of the directory's record of that key and name; 0 when
    // there is none.
    uint32_t StoredElementSize(int32_t key, const char* name);
    uint32_t CopyOut(const void* element, VoLinkList* list, void* buffer, uint32_t size);

    VoLock m_listLock;
    VoPathname m_names;
    VoRegFile m_file;
    VoFindModule m_findModule;
    VoComPathname m_com;
    VoLock m_storeLock;
    VoLinkList m_directory;
    VoLinkList m_app;
    VoLinkList m_class;
    VoLinkList m_setList;
    VoLinkList m_proInfo;
    VoLinkList* m_appSets[16];
    VFileCounters m_counters;
    int32_t m_version;
    int32_t m_second;
    char m_path[MAX_PATH];
    int32_t m_loaded;

    uint32_t m_lastSaveSum;
    int32_t m_hasSaveSum;
    DWORD m_loadError;
    int32_t m_saveBlocked;
};
