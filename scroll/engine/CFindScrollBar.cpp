#include "scroll/engine/CFindScrollBar.h"

CFindScrollBar::CFindScrollBar() : m_records(0x1000) {}

CFindScrollBar::~CFindScrollBar()
{
    ClearRecords();
}

ScrollTarget* CFindScrollBar::NewRecord()
{
    m_listLock.Lock();
    LinkNode* node = m_records.Add(sizeof(ScrollTarget));
    ScrollTarget* record = node ? static_cast<ScrollTarget*>(m_records.GetData(node)) : nullptr;
    m_listLock.Unlock();
    return record;
}

ScrollTarget* CFindScrollBar::FirstRecord()
{
    m_listLock.Lock();
    LinkNode* node = m_records.GetFirst();
    ScrollTarget* record = nullptr;
    if (node && m_records.GetDataSize(node) >= sizeof(ScrollTarget))
        record = static_cast<ScrollTarget*>(m_records.GetData(node));
    m_listLock.Unlock();
    return record;
}

void CFindScrollBar::ClearRecords()
{
    m_listLock.Lock();
    // Each record is forgotten (window null, nothing to scroll) before it is freed: a pointer
    // kept past the lock then reads as no target rather than as the window it was found for.
    for (LinkNode* node = m_records.GetFirst(); node; node = m_records.GetNext(node))
        if (m_records.GetDataSize(node) >= sizeof(ScrollTarget))
            ZeroMemory(m_records.GetData(node), sizeof(ScrollTarget));
    m_records.RemoveAll();
    m_listLock.Unlock();
}

ScrollTarget* CFindScrollBar::NewRecordForShownWindow(HWND window)
{
    ClearRecords();
    if (!IsWindow(window) || !IsWindowVisible(window) || !IsWindowEnabled(window)) return nullptr;
    return NewRecord();
}
