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
    m_records.RemoveAll();
    m_listLock.Unlock();
}

ScrollTarget* CFindScrollBar::NewRecordForShownWindow(HWND window)
{
    ClearRecords();
    if (!IsWindow(window) || !IsWindowVisible(window) || !IsWindowEnabled(window)) return nullptr;
    return NewRecord();
}
