#pragma once
#include "button/commands/CmdRecords.h"

#include <cstdint>

// Thread-message codes of the button engines (high word of wParam of the
// control message) and the key-event engine's own step bits.

// The key-event engine's own thread.
enum KeyEventCode : uint16_t
{
    KEM_NEXT_STEP = 5, // lParam: milliseconds to pause before the next step
    KEM_ABANDON = 6,   // the owner reloaded or suspended: drop the work from before
};

// Thread B of the button plug-in.
enum ButtonEngineCode : uint16_t
{
    MKM_ENGINE_TICK = 0x0900,
    MKM_FIND_MENU = 0x1500,
    MKM_RECHECK_MENU = 0x1501,
};

// The key-event engine's own flags on its queued copies of key steps; the
// parser's flags are in CmdRecords.h.
enum KeyStepEngineFlag : uint8_t
{
    KS_IME_FIRST = 0x04, // first step of an entry that uses the IME
    KS_IME_LAST = 0x08,  // last step of an entry that uses the IME
    KS_STOP = 0x10,      // the run waits for a notice after this step
};

// Indexes of the VKX_ steps.
enum VkxStep : uint8_t
{
    VKX_NON = 0,
    VKX_IMEON = 1,
    VKX_IMEOFF = 2,
    VKX_IMENOOPE = 3,
    VKX_IMEKANA = 4,
    VKX_IMEALPHA = 5,
    VKX_IMERET = 6,
    VKX_REPEAT = 7,
};

// A whole command record as the engines read it: the head and the element
// header of CmdRecords.h in one, followed by the elements.
struct EngineRecord
{
    char name[16];
    int32_t index;
    int32_t group;
    uint32_t elementSize;
    uint32_t elementCount;
};
static_assert(sizeof(EngineRecord) == sizeof(CmdRecordHead) + sizeof(CmdElements),
              "an engine record is a command record's head and element header");
