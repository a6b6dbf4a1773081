#pragma once
#include "library/containers/VoLinkList.h"
#include "library/containers/VoLock.h"

// A VoLinkList shared between threads: every operation runs under the lock's
// short hold.
class VoLockedList
{
public:
    explicit VoLockedList(int32_t tag);
    ~VoLockedList();
    VoLockedList(const VoLockedList&) = delete;
    VoLockedList& operator=(const VoLockedList&) = delete;

    int32_t GetCount();
    LinkNode* GetFirst();
    LinkNode* GetNext(LinkNode* node);
    void* GetData(LinkNode* node);
    void Remove(LinkNode** node);
    LinkNode* Add(uint32_t payloadSize);

    VoLock& GetLock() { return m_lock; }

private:
    VoLock m_lock;
    VoLinkList m_list;
};
