#pragma once
#include <windows.h>
#include <stdint.h>

// A critical section that counts its holds. Holds nest; only the holding
// thread changes the count.
class VoCritSect
{
public:
    VoCritSect();
    ~VoCritSect();
    VoCritSect(const VoCritSect&) = delete;
    VoCritSect& operator=(const VoCritSect&) = delete;

    BOOL TryEnter();
    int32_t Enter();
    void Leave();
    int32_t GetHoldCount() const { return m_holds; }

protected:
    CRITICAL_SECTION m_cs;
    int32_t m_holds;
};
