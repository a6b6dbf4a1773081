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

// One scope's hold of a VoCritSect.
class VoCritHold
{
public:
    explicit VoCritHold(VoCritSect& lock) : m_lock(lock) { m_lock.Enter(); }
    ~VoCritHold() { m_lock.Leave(); }
    VoCritHold(const VoCritHold&) = delete;
    VoCritHold& operator=(const VoCritHold&) = delete;

private:
    VoCritSect& m_lock;
};
