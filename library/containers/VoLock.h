#pragma once
#include "library/containers/VoCritSect.h"

// A VoCritSect with a long hold that one thread keeps across calls. Short
// holds (Lock/Unlock) nest; the long hold (Acquire/Release) does not: a second
// Acquire by the holder adds nothing and the first Release ends it.
class VoLock : public VoCritSect
{
public:
    VoLock();
    // The critical section is deleted once, by the VoCritSect part.
    ~VoLock() = default;

    void Lock();
    void Unlock();
    uint32_t Acquire();
    int Release();

    uint32_t GetOwner() const { return m_owner; }
    uint32_t GetStamp() const { return m_stamp; }
    int32_t IsHeld() const { return m_held; }

private:
    uint32_t m_owner;
    uint32_t m_stamp;
    int32_t m_held;
};
