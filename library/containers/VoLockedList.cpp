/*
 * Wraps one VoLinkList so each call runs under a short hold of its own VoLock. A walk through
 * GetFirst and GetNext holds the lock only within each step; keeping the list fixed across steps
 * needs the lock taken through GetLock, whose short holds nest.
 */
#include "library/containers/VoLockedList.h"

// The lock is built before the list because it is declared first.
VoLockedList::VoLockedList(int32_t tag) : m_list(tag) {}

VoLockedList::~VoLockedList()
{
    // Removing every node and then the head under the lock keeps another thread from seeing a
    // half-freed list.
    m_lock.Lock();
    m_list.RemoveAll();
    m_list.FreeHead();
    m_lock.Unlock();
}

int32_t VoLockedList::GetCount()
{
    m_lock.Lock();
    int32_t count = m_list.GetCount();
    m_lock.Unlock();
    return count;
}

LinkNode* VoLockedList::GetFirst()
{
    m_lock.Lock();
    // The node comes back after Unlock, so using it relies on no other thread removing it in the
    // meantime.
    LinkNode* node = m_list.GetFirst();
    m_lock.Unlock();
    return node;
}

LinkNode* VoLockedList::GetNext(LinkNode* node)
{
    m_lock.Lock();
    LinkNode* next = m_list.GetNext(node);
    m_lock.Unlock();
    return next;
}

void* VoLockedList::GetData(LinkNode* node)
{
    m_lock.Lock();
    void* data = m_list.GetData(node);
    m_lock.Unlock();
    return data;
}

void VoLockedList::Remove(LinkNode** node)
{
    m_lock.Lock();
    m_list.Remove(node);
    m_lock.Unlock();
}

LinkNode* VoLockedList::Add(uint32_t payloadSize)
{
    m_lock.Lock();
    LinkNode* node = m_list.Add(payloadSize);
    m_lock.Unlock();
    return node;
}
