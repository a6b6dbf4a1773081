#include "library/containers/VoCritSect.h"

VoCritSect::VoCritSect() : m_holds(0)
{
    InitializeCriticalSection(&m_cs);
}

VoCritSect::~VoCritSect()
{
    DeleteCriticalSection(&m_cs);
}

BOOL VoCritSect::TryEnter()
{
    BOOL entered = TryEnterCriticalSection(&m_cs);
    if (entered) ++m_holds;
    return entered;
}

int32_t VoCritSect::Enter()
{
    EnterCriticalSection(&m_cs);
    return ++m_holds;
}

void VoCritSect::Leave()
{
    --m_holds;
    LeaveCriticalSection(&m_cs);
}
