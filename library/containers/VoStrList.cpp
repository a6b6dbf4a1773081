/*
 * Stores copies of strings in a VoLinkList, one node per string, with tag 1. Add copies and
 * case-folds the copy; GetAt returns the string at a position. The string count is kept in
 * m_added, which Clear resets.
 */
#include "library/containers/VoStrList.h"

VoStrList::VoStrList() : VoLinkList(1), m_added(0) {}

void VoStrList::Clear()
{
    RemoveAll();
    m_added = 0;
}

const char* VoStrList::GetAt(uint32_t index) const
{
    return static_cast<const char*>(VoLinkList::GetAt(index));
}

LinkNode* VoStrList::Add(const char* text, int n, int caseMode)
{
    if (!text || n <= 0) return nullptr;
    // Room for double-byte text of n characters, rounded down to whole words.
    uint32_t payload = (2u * static_cast<uint32_t>(n) + 4u) & ~3u;
    LinkNode* node = VoLinkList::Add(payload);
    if (!node) return nullptr;
    char* dest = static_cast<char*>(GetData(node));
    int len = 0;
    // Copying stops at n characters or at the caller's terminator, whichever comes first; "ab"
    // with n = 1 stores "a".
    while (len < n && text[len]) {
        dest[len] = text[len];
        ++len;
    }
    dest[len] = '\0';
    // Only the len characters copied are folded, so the terminator is left alone.
    if (caseMode == 1)
        CharUpperBuffA(dest, static_cast<DWORD>(len));
    else if (caseMode == -1)
        CharLowerBuffA(dest, static_cast<DWORD>(len));
    // Counted only after a node was made; rejected and failed adds leave the count as it was.
    ++m_added;
    return node;
}
