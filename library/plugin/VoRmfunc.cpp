/*
 * Base of each plug-in's main object. Attach reads the host's start block, starts two event
 * threads that call back into the object, and hands the host RmfCallback and thread A's id.
 * Destroy marks the object closing, stops the threads through Detach and deletes it; the two
 * thread callbacks check that flag so they stop entering the derived object. Four linked lists,
 * picked by a flag, hold upper-cased named records with group ids and name-to-id records; the
 * destructor clears them.
 */
#include "library/plugin/VoRmfunc.h"

#include "library/files/VoPathname.h"

#include <cstring>
#include <new>

namespace {

// The upper-cased form under which named records are kept.
void UpperName(char (&target)[256], const char* name)
{
    // A null name counts as empty. The name is cut to 255 bytes without splitting a double-byte
    // character, then upper-cased, so stored and searched names match.
    CopyNameCut(target, name ? name : "", sizeof(target) - 1);
    CharUpperBuffA(target, static_cast<DWORD>(strlen(target)));
}

VoEventThread* MakeThread(VoThreadCallback callback, void* user, const char* name)
{
    // A thread object without a handle counts as a failure, is deleted, and null is returned.
    VoEventThread* thread = new (std::nothrow) VoEventThread(callback, user, name);
    if (thread && !thread->GetHandle()) {
        delete thread;
        thread = nullptr;
    }
    return thread;
}

} // namespace

VoRmfunc::VoRmfunc()
    : namedRecords_(11), appRecords_(10), names_(11), groupNames_(10), nextNameId_(0),
      nextGroupId_(0), threadB_(nullptr), threadA_(nullptr), hostTimer_(nullptr),
      hostWindow_(nullptr), hostInstance_(nullptr), hostThreadId_(0), reserved1_(0), reserved2_(0),
      reserved3_(nullptr), closing_(0)
{
    // Empty until Attach copies the plug-in's path.
    path_[0] = '\0';
}

void VoRmfunc::Destroy(VoRmfunc* object)
{
    if (!object) return;
    // From here on no callback enters the derived object; one already inside
    // it finishes before Detach returns, with every member still in place.
    InterlockedExchange(&object->closing_, 1);
    // Detach nulls both thread pointers, so the destructor does not delete them again.
    object->Detach();
    delete object;
}

VoRmfunc::~VoRmfunc()
{
    // Only an object deleted without Destroy still has its threads here; the
    // derived part is gone, so their callbacks must not call into it.
    InterlockedExchange(&closing_, 1);
    delete threadA_;
    delete threadB_;
    ClearLists();
}

int VoRmfunc::Attach(PluginRequest* request)
{
    // Returns 0 on success, -1 on any failure.
    if (!request || !request->data) return -1;
    // The size is checked before any field is read: a short block from a
    // mismatched host would otherwise be read past its end.
    if (request->size != kPluginStartSize) return -1;
    PluginStartInfo* start = static_cast<PluginStartInfo*>(request->data);

    char path[sizeof(start->path)];
    // The cut always leaves the copy terminated, even if the host's path is not.
    CopyNameCut(path, start->path, sizeof(path) - 1);
    VoPathname pathname;
    const char* name = "rmf";
    // The thread name falls back to "rmf" when the path cannot be split or has no file name.
    if (pathname.Set(nullptr, path) == 0 && pathname.m_fname[0]) name = pathname.m_fname;

    // Both threads receive start->object as user data, so the caller must have set the object
    // field before calling Attach.
    threadA_ = MakeThread(RmfHostMessageCallback, start->object, name);
    threadB_ = MakeThread(RmfThreadMessageCallback, start->object, name);
    // Only thread A is required, because its id goes back to the host; a missing thread B does not
    // fail Attach.
    if (!threadA_) return -1;

    hostTimer_ = start->timer;
    start->callback = RmfCallback;
    start->threadId = threadA_->GetThreadId();
    hostWindow_ = start->mainWindow;
    hostInstance_ = start->instance;
    hostThreadId_ = start->mainThreadId;
    reserved1_ = start->reserved1;
    // Keeps only the low 32 bits of the pointer-sized field.
    reserved2_ = static_cast<int32_t>(reinterpret_cast<intptr_t>(start->reserved2));
    reserved3_ = start->reserved3;
    memcpy(path_, path, sizeof(path_));
    return 0;
}

int VoRmfunc::ResumeThreads()
{
    if (threadB_) threadB_->SetSuspended(0);
    // Returns 1 whether or not either thread exists.
    if (threadA_) threadA_->SetSuspended(0);
    return 1;
}

int VoRmfunc::Detach()
{
    delete threadA_;
    threadA_ = nullptr;
    delete threadB_;
    threadB_ = nullptr;
    return 0;
}

void VoRmfunc::ClearLists()
{
    namedRecords_.RemoveAll();
    appRecords_.RemoveAll();
    names_.RemoveAll();
    groupNames_.RemoveAll();
}

const int32_t* VoRmfunc::FindNamedRecord(const char* name, int flag)
{
    char upper[256];
    UpperName(upper, name);
    // The flag picks the list and must also match bit 0 of the record's flags. The first match in
    // list order wins, and its ids stay valid until the lists are cleared.
    VoLinkList& list = flag ? appRecords_ : namedRecords_;
    const int32_t wanted = flag ? 1 : 0;
    for (LinkNode* node = list.GetFirst(); node; node = list.GetNext(node)) {
        NamedRecord* record = static_cast<NamedRecord*>(list.GetData(node));
        if ((record->flags & 1) == wanted && strcmp(record->name, upper) == 0) return record->ids;
    }
    return nullptr;
}

// Duplicates are not checked. Ids beyond 16 are dropped, and a null or non-positive count leaves
// every slot -1; e.g. count 3 with {5,6,7} gives 5,6,7,-1,...
int VoRmfunc::AddNamedRecord(const char* name, const int32_t* ids, int count, int flag)
{
    VoLinkList& list = flag ? appRecords_ : namedRecords_;
    LinkNode* node = list.Add(sizeof(NamedRecord));
    if (!node) return 0;
    NamedRecord* record = static_cast<NamedRecord*>(list.GetData(node));
    record->flags = flag ? 1 : 0;
    UpperName(record->name, name);
    for (int32_t& id : record->ids)
        id = -1;
    if (count > 16) count = 16;
    for (int i = 0; ids && i < count; ++i)
        record->ids[i] = ids[i];
    return 1;
}

int32_t VoRmfunc::GetNameId(const char* name, int flag, int add)
{
    // Kept names are cut to their length, so the search is made with the
    // same cut: a long name finds its own record again.
    char cut[kNameIdLength + 1];
    // Unlike named records, these names are compared case-sensitively.
    CopyNameCut(cut, name ? name : "", kNameIdLength);
    VoLinkList& list = flag ? groupNames_ : names_;
    for (LinkNode* node = list.GetFirst(); node; node = list.GetNext(node)) {
        NameIdRecord* record = static_cast<NameIdRecord*>(list.GetData(node));
        if (strcmp(record->name, cut) == 0) return static_cast<int32_t>(record->id);
    }
    // Returns -1 when the name is absent and add is 0, or when adding fails.
    if (!add) return -1;
    LinkNode* node = list.Add(sizeof(NameIdRecord));
    if (!node) return -1;
    NameIdRecord* record = static_cast<NameIdRecord*>(list.GetData(node));
    memset(record, 0, sizeof(*record));
    // Copies kNameIdLength+1 bytes, so that length must stay below the 32-byte name field.
    memcpy(record->name, cut, sizeof(cut));
    record->flag = flag ? 1 : 0;
    int32_t& counter = flag ? nextGroupId_ : nextNameId_;
    // Ids come from a separate counter per list, starting at 0 in order of adding: the first new
    // name gets 0, the next gets 1.
    record->id = static_cast<uint32_t>(counter++);
    return static_cast<int32_t>(record->id);
}

int32_t RmfCallback(void* object, intptr_t first, intptr_t second)
{
    // A null object or a zero argument returns 0 without calling the plug-in.
    if (!object || !first || !second) return 0;
    try {
        return static_cast<VoRmfunc*>(object)->OnCallback(first, second);
    } catch (...) {
        // Anything the plug-in throws becomes 0, so nothing propagates into the host.
        return 0;
    }
}

int RmfHostMessageCallback(void* user, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // The user pointer is the object passed to Attach; once closing is set, messages return 0
    // without reaching it.
    if (!user || static_cast<VoRmfunc*>(user)->closing()) return 0;
    return static_cast<VoRmfunc*>(user)->OnHostMessage(message, wParam, lParam);
}

int RmfThreadMessageCallback(void* user, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!user || static_cast<VoRmfunc*>(user)->closing()) return 0;
    return static_cast<VoRmfunc*>(user)->OnThreadMessage(message, wParam, lParam);
}
