#include "library/containers/VoLock.h"

VoLock::VoLock() : m_owner(0), m_stamp(GetTickCount()), m_held(0) {}

void VoLock::Lock()
{
    if (!TryEnter()) Enter();
}

void VoLock::Unlock()
{
    Leave();
}

uint32_t VoLock::Acquire()
{
    Lock();
    if (!m_held) {
        // The extra entry is what keeps other threads out between calls; it is
        // given back by Release.
        Enter();
        m_held = 1;
        m_stamp = GetTickCount();
        m_owner = GetCurrentThreadId();
    }
    uint32_t stamp = m_stamp;
    Leave();
    return stamp;
}

int VoLock::Release()
{
    Enter();
    if (m_held) {
        m_held = 0;
        m_stamp += 1;
        m_owner = 0;
        Leave();
    }
    Leave();
    return 1;
}
