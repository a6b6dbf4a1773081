// Layout of the shared hook-state block and of the records it holds. The same
// bytes are read by 32-bit and 64-bit processes, so every field has a fixed
// width and every window handle sits in an 8-byte slot of which only the low
// 32 bits are meaningful (window handles are 32-bit values in both worlds).
#ifndef VELTRANE_HOOK_HOOKSTATEBLOCK_H
#define VELTRANE_HOOK_HOOKSTATEBLOCK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A build of the hook sources that is no product (the in-process benchmark)
   names a block of its own, so that hooks of the product running beside it
   never write into the block it measures. */
#ifndef VO_HOOK_MAPPING_NAME
#define VO_HOOK_MAPPING_NAME "VoMapping_HK96"
#endif
#define VO_HOOK_BLOCK_SIZE 336

/* One window handle as stored in the block. */
typedef uint64_t HandleSlot;

typedef struct ClickTimer
{
    uint32_t lastTick;      /* GetTickCount at the last step */
    uint32_t accumulatedMs; /* stops growing once it exceeds the limit */
    uint32_t limitMs;
    uint16_t elapsedMs; /* of the last step, clamped to 0xFFFF; 0 after a reset */
    uint16_t flags;     /* CLICK_TIMER_* */
} ClickTimer;

#define CLICK_TIMER_RESET_REQUEST 0x1
#define CLICK_TIMER_WAS_RESET 0x2
#define CLICK_TIMER_LIMIT_EXCEEDED 0x4

/* The IME state record and the IME request record share this shape. */
typedef struct ImeStatus
{
    HandleSlot window;
    uint32_t conversion;
    uint32_t sentence;
    uint32_t valid; /* state: read from a context; request: apply flag */
    uint32_t openStatus;
    uint32_t startCount; /* state: composition starts; request: request number */
    uint32_t endCount;   /* state: composition ends; request: applied number */
} ImeStatus;

/* State bits at 0x040. */
#define HSB_REPORT_NEXT_CURSOR 0x01
#define HSB_TASKBAR_ACTIVE 0x02
#define HSB_TAKE_WHEEL_TARGET 0x04
#define HSB_TASKBAR_COMMAND 0x08
#define HSB_LWIN_UP 0x10
#define HSB_MOVE_WATCH 0x20
#define HSB_CHORD_RUNNING 0x40
#define HSB_CAPTURE_LOST 0x80

typedef struct HookStateBlock
{
    HandleSlot hitWindow;         /* 0x000 */
    HandleSlot activatedWindow;   /* 0x008 */
    HandleSlot focusWindow;       /* 0x010 */
    HandleSlot taskbarWindow;     /* 0x018 */
    HandleSlot wheelTarget;       /* 0x020 */
    HandleSlot watchedWindow;     /* 0x028 */
    HandleSlot contextMenuWindow; /* 0x030 */
    HandleSlot popupMenuWindow;   /* 0x038 */
    uint32_t stateBits;           /* 0x040 */
    uint32_t killMask;            /* 0x044 */
    uint32_t modifierBits;        /* 0x048 */
    uint32_t buttonBits;          /* 0x04C */
    uint32_t chordButtons;        /* 0x050 */
    ClickTimer clickTimers[5];    /* 0x054 */
    uint32_t legacyWheelMessage;  /* 0x0A4 */
    uint32_t hitTestCode;         /* 0x0A8 */
    uint32_t chordNotches;        /* 0x0AC */
    uint32_t value240;            /* 0x0B0 */
    int32_t scrollAreaFlag;       /* 0x0B4 */
    int32_t passToWatched;        /* 0x0B8 */
    int32_t lastMoveX;            /* 0x0BC */
    int32_t lastMoveY;            /* 0x0C0 */
    uint32_t reserved0C4;         /* 0x0C4 */
    ImeStatus imeState;           /* 0x0C8 */
    ImeStatus imeRequest;         /* 0x0E8 */
    HandleSlot vScrollWatch;      /* 0x108 */
    HandleSlot hScrollWatch;      /* 0x110 */
    HandleSlot moveWatch1;        /* 0x118 */
    HandleSlot moveWatch2;        /* 0x120 */
    uint16_t vScrollCount[2];     /* 0x128, one per bank */
    uint16_t hScrollCount[2];     /* 0x12C */
    uint32_t currentBank;         /* 0x130 */
    int32_t scrollWatchId;        /* 0x134 */
    int32_t scrollWatchValue;     /* 0x138 */
    uint32_t reserved13C;         /* 0x13C */
    HandleSlot movedWindow;       /* 0x140 */
    uint32_t imeThread;           /* 0x148 */
    uint32_t reserved14C;         /* 0x14C */
} HookStateBlock;

#ifdef __cplusplus
}

#include <cstddef>

static_assert(sizeof(ClickTimer) == 16, "ClickTimer is 16 bytes");
static_assert(sizeof(ImeStatus) == 32, "ImeStatus is 32 bytes");
static_assert(offsetof(ImeStatus, conversion) == 8 && offsetof(ImeStatus, valid) == 16 &&
                  offsetof(ImeStatus, endCount) == 28,
              "ImeStatus layout");
static_assert(sizeof(HookStateBlock) == VO_HOOK_BLOCK_SIZE, "HookStateBlock is 336 bytes");
static_assert(offsetof(HookStateBlock, popupMenuWindow) == 0x038, "menu slot");
static_assert(offsetof(HookStateBlock, stateBits) == 0x040, "state bits");
static_assert(offsetof(HookStateBlock, chordButtons) == 0x050, "chord buttons");
static_assert(offsetof(HookStateBlock, clickTimers) == 0x054, "click timers");
static_assert(offsetof(HookStateBlock, legacyWheelMessage) == 0x0A4, "legacy wheel id");
static_assert(offsetof(HookStateBlock, value240) == 0x0B0, "constant");
static_assert(offsetof(HookStateBlock, scrollAreaFlag) == 0x0B4, "scroll area");
static_assert(offsetof(HookStateBlock, lastMoveY) == 0x0C0, "move y");
static_assert(offsetof(HookStateBlock, imeState) == 0x0C8, "IME state");
static_assert(offsetof(HookStateBlock, imeRequest) == 0x0E8, "IME request");
static_assert(offsetof(HookStateBlock, vScrollWatch) == 0x108, "scroll watch");
static_assert(offsetof(HookStateBlock, moveWatch2) == 0x120, "move watch");
static_assert(offsetof(HookStateBlock, vScrollCount) == 0x128, "v counters");
static_assert(offsetof(HookStateBlock, hScrollCount) == 0x12C, "h counters");
static_assert(offsetof(HookStateBlock, currentBank) == 0x130, "bank");
static_assert(offsetof(HookStateBlock, scrollWatchValue) == 0x138, "watch value");
static_assert(offsetof(HookStateBlock, movedWindow) == 0x140, "moved window");
static_assert(offsetof(HookStateBlock, imeThread) == 0x148, "IME thread");
#endif

#endif
