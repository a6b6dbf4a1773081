#pragma once
#include <windows.h>
#include <stdint.h>

struct LinkNode;

// One block per list; the byte total lets the memory a list holds be read
// without a walk.
struct LinkHead
{
    LinkNode* first;
    LinkNode* last;
    uint32_t ownSize;
    int32_t count;
    int32_t byteTotal;
    int32_t tag;
};

// Header in front of every payload; the payload follows it directly.
struct LinkNode
{
    LinkNode* prev;
    LinkNode* next;
    LinkHead* head;
    uint32_t size; // header + payload
    uint32_t tag;
};

// Doubly linked list of variable-size raw nodes. Not thread-safe: whoever
// shares a list between threads guards it.
class VoLinkList
{
public:
    explicit VoLinkList(int32_t tag);
    ~VoLinkList();
    VoLinkList(const VoLinkList&) = delete;
    VoLinkList& operator=(const VoLinkList&) = delete;

    int CreateHead(int32_t tag);
    int FreeHead();
    LinkNode* AllocNode(uint32_t totalSize, uint32_t tag, int zero);
    LinkNode* Add(uint32_t payloadSize);
    void FreeNode(LinkNode** node);
    void Remove(LinkNode** node) { FreeNode(node); }
    void RemoveAll();

    LinkNode* GetFirst() const;
    LinkNode* Last() const;
    LinkNode* GetNext(const LinkNode* node) const;
    LinkNode* GetPrev(const LinkNode* node) const;
    void* GetData(LinkNode* node) const;
    uint32_t GetDataSize(const LinkNode* node) const;
    void* GetAt(uint32_t index) const;
    int32_t GetCount() const;

    LinkHead* GetHead() const { return m_head; }
    int32_t GetBytesAllocated() const { return m_bytesAllocated; }
    int32_t GetBlocksAllocated() const { return m_blocksAllocated; }
    int32_t GetTag() const { return m_tag; }

    static const uint32_t kHeaderSize = sizeof(LinkNode);

private:
    LinkHead* m_head;
    int32_t m_bytesAllocated;
    int32_t m_blocksAllocated;
    int32_t m_tag;
};
