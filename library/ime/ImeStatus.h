#pragma once

#include <cstddef>
#include <cstdint>

// The IME state record and the IME request record of the hook library's
// shared block: one layout for 32-bit and 64-bit processes.
struct ImeStatus
{
    // State: the window whose input context was last activated.
    // Request: the window the request applies to. Only the low 32 bits count.
    uint64_t window;
    uint32_t conversion; // conversion mode, as ImmGetConversionStatus gives it
    uint32_t sentence;   // sentence mode
    // State: 1 when the modes were read from an input context. Request: 0 changes nothing.
    uint32_t valid;
    uint32_t open; // open status
    // State: composition start and end counts (a composition runs while they
    // differ). Request: request number and applied number.
    uint32_t startCount;
    uint32_t endCount;
};

static_assert(sizeof(ImeStatus) == 32, "ImeStatus is a 32-byte shared record");
static_assert(offsetof(ImeStatus, conversion) == 8, "ImeStatus layout");
static_assert(offsetof(ImeStatus, valid) == 16, "ImeStatus layout");
static_assert(offsetof(ImeStatus, endCount) == 28, "ImeStatus layout");
