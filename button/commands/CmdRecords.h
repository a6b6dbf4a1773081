#pragma once

#include <cstdint>

// The payload of one command-list node, in both sets: a 24-byte head and the
// entry's elements.
struct CmdRecordHead
{
    char name[16]; // at most 15 characters; empty when the entry has no name
    int32_t index; // running number within its set
    int32_t group; // group id; kActiveGroup in the active set
};

// What follows the head; AddRecord returns its address.
struct CmdElements
{
    uint32_t elementSize;
    uint32_t elementCount;

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// Launch kinds of a LAUNCH entry.
enum VoLaunchKind
{
    LK_NONE = 0,
    LK_EXEC = 1,
    LK_FOLDER = 2,
    LK_LINK = 3,
    LK_URL = 4,
    LK_SYNCEXEC = 5,
    LK_SYNCFOLDER = 6,
    LK_SYNCLINK = 7,
    LK_SYNCURL = 8,
};

struct LaunchElement
{
    int32_t kind;
    char file[1031];
    char parameters[1031];
};

// Which gesture entry (type1, name1) runs which entry (type2, name2); the
// types are list-type numbers (VoAction::GetListType).
struct ActionElement
{
    int32_t type1;
    char name1[32];
    int32_t type2;
    char name2[32];
};

// Gesture kinds of a WHEELKEY entry.
enum VoGestureKind
{
    GK_UNKNOWN = -1,
    GK_ENABLE = 2,
    GK_CLICK = 0x10,
    GK_DBLCLICK = 0x18,
    GK_LONGCLICK = 0x20,
    GK_RNDWHEEL = 0x28,
};

struct WheelElement
{
    int32_t kind;
    int32_t button;  // 0-4; for ENABLE a mask of buttons, bit 0 = left
    int32_t pattern; // RNDWHEEL: count << 16 | direction bits; -1 invalid
    int32_t reserved;
};

// One step of a KEYEVENT entry.
struct KeyStep
{
    uint8_t flags;
    uint8_t code;
    uint16_t value;
};

// Flags of a KeyStep as the parser stores them.
enum VoKeyStepFlag
{
    KS_NUMBER = 0x01,   // value holds milliseconds to wait after the step
    KS_EXTENDED = 0x02, // code is the index of a VKX_ name
    KS_RELEASE = 0x20,  // released at once after the press
    KS_RELEASE_ALL = 0x40,
    KS_PRESS = 0x80,
};

static_assert(sizeof(CmdRecordHead) == 24, "record head layout");
static_assert(sizeof(CmdElements) == 8, "element header layout");
static_assert(sizeof(LaunchElement) == 2068, "launch element layout");
static_assert(sizeof(ActionElement) == 72, "action element layout");
static_assert(sizeof(WheelElement) == 16, "wheel element layout");
static_assert(sizeof(KeyStep) == 4, "key step layout");
