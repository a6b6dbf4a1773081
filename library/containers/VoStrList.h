#pragma once
#include "library/containers/VoLinkList.h"

// A list of zero-terminated strings, optionally case-folded as they are added.
class VoStrList : public VoLinkList
{
public:
    VoStrList();

    int32_t GetCount() const { return m_added; }
    void Clear();
    const char* GetAt(uint32_t index) const;
    // caseMode 1 upper-cases, -1 lower-cases the stored copy; the caller's text
    // is never written to.
    LinkNode* Add(const char* text, int n, int caseMode);

private:
    int32_t m_added;
};
