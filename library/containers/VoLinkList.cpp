#include "library/containers/VoLinkList.h"

#include <stdlib.h>
#include <string.h>

VoLinkList::VoLinkList(int32_t tag)
    : m_head(nullptr), m_bytesAllocated(0), m_blocksAllocated(0), m_tag(tag)
{
    CreateHead(tag);
}

VoLinkList::~VoLinkList()
{
    RemoveAll();
    FreeHead();
}

int VoLinkList::CreateHead(int32_t tag)
{
    m_head = static_cast<LinkHead*>(malloc(sizeof(LinkHead)));
    if (m_head) {
        m_head->first = nullptr;
        m_head->last = nullptr;
        m_head->ownSize = sizeof(LinkHead);
        m_head->count = 0;
        m_head->byteTotal = sizeof(LinkHead);
        m_head->tag = tag;
        m_bytesAllocated += sizeof(LinkHead);
        m_blocksAllocated += 1;
    }
    // Callers treat a missing head as an empty list; construction never fails.
    return 1;
}

int VoLinkList::FreeHead()
{
    if (!m_head) return 0;
    m_bytesAllocated -= m_head->ownSize;
    m_blocksAllocated -= 1;
    free(m_head);
    m_head = nullptr;
    return 1;
}

LinkNode* VoLinkList::AllocNode(uint32_t totalSize, uint32_t tag, int zero)
{
    // Without a head there is nowhere to link the node.
    if (!m_head || totalSize < kHeaderSize) return nullptr;
    LinkNode* node = static_cast<LinkNode*>(malloc(totalSize));
    if (!node) return nullptr;
    if (zero) memset(node, 0, totalSize);
    m_bytesAllocated += totalSize;
    m_blocksAllocated += 1;
    node->prev = m_head->last;
    node->next = nullptr;
    if (m_head->last)
        m_head->last->next = node;
    else
        m_head->first = node;
    m_head->last = node;
    node->head = m_head;
    node->size = totalSize;
    node->tag = tag;
    m_head->byteTotal += totalSize;
    m_head->count += 1;
    return node;
}

LinkNode* VoLinkList::Add(uint32_t payloadSize)
{
    if (payloadSize > 0xFFFFFFFFu - kHeaderSize) return nullptr;
    return AllocNode(payloadSize + kHeaderSize, static_cast<uint32_t>(m_tag), 1);
}

void VoLinkList::FreeNode(LinkNode** pnode)
{
    if (!pnode || !*pnode || !m_head) return;
    LinkNode* target = *pnode;
    // Only a node actually found in this list is touched: a stale pointer or
    // one from another list must not corrupt either list.
    LinkNode* node = m_head->first;
    while (node && node != target)
        node = node->next;
    if (!node) return;
    if (node->prev)
        node->prev->next = node->next;
    else
        m_head->first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        m_head->last = node->prev;
    m_head->count -= 1;
    m_head->byteTotal -= node->size;
    m_bytesAllocated -= node->size;
    m_blocksAllocated -= 1;
    free(node);
    *pnode = nullptr;
}

void VoLinkList::RemoveAll()
{
    while (m_head && m_head->first) {
        LinkNode* node = m_head->first;
        FreeNode(&node);
    }
}

LinkNode* VoLinkList::GetFirst() const
{
    return m_head ? m_head->first : nullptr;
}

LinkNode* VoLinkList::Last() const
{
    return m_head ? m_head->last : nullptr;
}

LinkNode* VoLinkList::GetNext(const LinkNode* node) const
{
    return node ? node->next : nullptr;
}

LinkNode* VoLinkList::GetPrev(const LinkNode* node) const
{
    return node ? node->prev : nullptr;
}

void* VoLinkList::GetData(LinkNode* node) const
{
    return node ? reinterpret_cast<char*>(node) + kHeaderSize : nullptr;
}

uint32_t VoLinkList::GetDataSize(const LinkNode* node) const
{
    return node ? node->size - kHeaderSize : 0;
}

void* VoLinkList::GetAt(uint32_t index) const
{
    LinkNode* node = GetFirst();
    for (uint32_t i = 0; node && i < index; ++i)
        node = node->next;
    return GetData(node);
}

int32_t VoLinkList::GetCount() const
{
    return m_head ? m_head->count : 0;
}
