#pragma once

#include "library/containers/VoLinkList.h"
#include "library/plugin/NamedRecord.h"
#include "library/plugin/PluginProtocol.h"
#include "library/threads/VoEventThread.h"

#include <windows.h>
#include <cstdint>

// Base of each plug-in's main object: the commands of the plug-in protocol
// arrive as virtual operations; the base runs the plug-in's two event threads
// (A, whose id the host gets, and B) and keeps the host's values.
class VoRmfunc
{
public:
    VoRmfunc();
    VoRmfunc(const VoRmfunc&) = delete;
    VoRmfunc& operator=(const VoRmfunc&) = delete;

    virtual int32_t OnCallback(intptr_t first, intptr_t second) = 0;
    // Thread A's and thread B's messages; nonzero ends that thread's loop.
    virtual int OnHostMessage(uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
    virtual int OnThreadMessage(uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
    virtual int Query(PluginRequest* request) = 0;
    virtual int OpenSettings(PluginRequest* request) = 0;
    virtual int Stop(PluginRequest* request) = 0;
    virtual int Start(PluginRequest* request) = 0;
    virtual int Transfer(PluginRequest* request) = 0;
    // The plug-in's entry deletes its main object through this base, with
    // Destroy.
    virtual ~VoRmfunc();

    // Ends both threads while the whole object still exists, then deletes
    // it. A derived Stop that refused its request leaves the threads
    // running; were they ended only by this base's destructor, a callback
    // could still be inside the derived object while its members go.
    static void Destroy(VoRmfunc* object);

    // Creates both threads suspended and takes the host's values from the
    // start block, whose object field the derived Start has written. 0, or -1.
    int Attach(PluginRequest* request);
    int ResumeThreads();
    int Detach();
    void ClearLists();

    // Named records: the name is compared and kept upper-cased (at most 255
    // characters); the caller's text is left as it is.
    const int32_t* FindNamedRecord(const char* name, int flag);
    int AddNamedRecord(const char* name, const int32_t* ids, int count, int flag);
    // Id of a registered name (case-sensitive, kept to 15 characters); adds
    // it with the next id of its flag when asked. -1 when none.
    int32_t GetNameId(const char* name, int flag, int add);

    VoEventThread* threadA() const { return threadA_; }
    // Set while the base destroys its threads: the derived part is gone then.
    bool closing() const { return closing_ != 0; }
    VoEventThread* threadB() const { return threadB_; }

    static const int kNameIdLength = 15;

protected:
    VoLinkList namedRecords_; // flag 0
    VoLinkList appRecords_;   // flag 1
    VoLinkList names_;        // flag 0
    VoLinkList groupNames_;   // flag 1
    int32_t nextNameId_;
    int32_t nextGroupId_;
    VoEventThread* threadB_;
    VoEventThread* threadA_;
    void* hostTimer_;
    HWND hostWindow_;
    HINSTANCE hostInstance_;
    uint32_t hostThreadId_;
    int32_t reserved1_;
    int32_t reserved2_;
    void* reserved3_;
    char path_[260];

private:
    volatile LONG closing_;
};

// The callback written into the start block: calls the object's OnCallback
// when the object and both values are nonzero; any exception reads as 0.
int32_t RmfCallback(void* object, intptr_t first, intptr_t second);
// Thread callbacks: user data is the main object.
int RmfHostMessageCallback(void* user, uint32_t message, WPARAM wParam, LPARAM lParam);
int RmfThreadMessageCallback(void* user, uint32_t message, WPARAM wParam, LPARAM lParam);
