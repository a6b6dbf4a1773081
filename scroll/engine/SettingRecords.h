#pragma once
// The scroll engine's five setting records as they stand in the profile file and in the
// settings store, their bit words and the switch vocabulary. Plain data: no pointers, the same
// layout in the 32-bit and 64-bit builds, little-endian.
#include <stddef.h>
#include <stdint.h>

#include "library/store/StoreRecords.h"

// Store version, profile-file header version and record version of everything this plug-in
// writes. The low 16 bits decide whether a stored record keeps its data.
constexpr uint32_t SETTINGS_VERSION = 0x01091002;

// Owner tag of every record, entry and profile of the scroll plug-in.
#define SETTINGS_OWNER "Veltrane"

enum SettingCategory : int32_t
{
    CATEGORY_WHEEL_BOOSTER = 0,
    CATEGORY_SWITCH = 1,
    CATEGORY_HANDS_FREE = 2,
    CATEGORY_OPTION = 3,
    CATEGORY_BOOMERANG = 4,
    CATEGORY_COUNT = 5,
};

struct WheelBoosterRecord
{
    AppSetRecord head;      // the store's record head
    uint32_t detail;        // the page's detail switch; the engine does not read it
    uint16_t notchInterval; // ms
    uint16_t regripTime;    // ms
    uint16_t regripCount;
    uint16_t verticalMin; // multiplier of each vertical wheel amount
    uint16_t verticalMax; // cap of one vertical wheel event
    uint16_t horizontalMin;
    uint16_t horizontalMax;
    uint16_t level; // the page's trackbar, 0-5
};

// ((number << 8) | kind) of one trigger.
namespace TriggerCode {
constexpr uint16_t KIND_KEY = 1;    // number: virtual-key code
constexpr uint16_t KIND_BUTTON = 2; // number: button index, or BACKROLL_BUTTON
constexpr uint16_t KIND_NEVER = 4;  // matches no input
constexpr uint16_t BACKROLL_BUTTON = 96;
constexpr uint16_t Make(uint16_t number, uint16_t kind)
{
    return uint16_t((number << 8) | kind);
}
} // namespace TriggerCode

// Trigger ids: what a function slot is bound to.
enum SwitchTrigger : int32_t
{
    TRIGGER_UNUSED = 0, // never active
    TRIGGER_ALWAYS = 1, // active at once and stays so
    TRIGGER_LEFT = 2,
    TRIGGER_RIGHT = 3,
    TRIGGER_MIDDLE = 4,
    TRIGGER_X1 = 5,
    TRIGGER_X2 = 6,
    TRIGGER_SHIFT = 7,
    TRIGGER_CONTROL = 8,
    TRIGGER_ESCAPE = 9,
    TRIGGER_BACKROLL = 10,
    TRIGGER_COUNT = 11,
};

// Function slots of the scroller.
enum SwitchSlot : int32_t
{
    SLOT_STOP = 0,
    SLOT_STOP_REQUEST = 1, // also the slot through which an explicit stop acts
    SLOT_STOP_LEFT = 2,
    SLOT_STOP_ESCAPE = 3,
    SLOT_PAUSE = 4,
    SLOT_ARM = 5,
    SLOT_ARM_BACKROLL = 6, // unless HandsFreeOption NO_BACKROLL
    SLOT_VERTICAL = 7,
    SLOT_HORIZONTAL = 8,
    SLOT_SPARE_9 = 9,
    SLOT_SPARE_10 = 10,
    SLOT_COUNT = 11,
};

struct SwitchRecord
{
    AppSetRecord head;
    uint16_t triggerCodes[TRIGGER_COUNT]; // stored, never edited nor pushed
    uint16_t reserved;
    int32_t slotTriggers[SLOT_COUNT]; // SwitchTrigger of each SwitchSlot
};

namespace HandsFreeOption {
constexpr uint32_t CANCEL_OUTSIDE = 0x1;
constexpr uint32_t ACTIVE_ONLY = 0x2;
constexpr uint32_t NO_REVERSE_AT_SLOWEST = 0x4;
constexpr uint32_t NO_BACKROLL = 0x8;
} // namespace HandsFreeOption

struct HandsFreeRecord
{
    AppSetRecord head;
    uint16_t startInterval; // ms
    uint16_t reserved;
    uint32_t options;         // HandsFreeOption
    uint16_t slowestInterval; // ms
    uint16_t fastestInterval; // ms
    uint16_t factor;
    uint16_t maxStep; // lines per interval
};

namespace ScrollStyle {
constexpr uint32_t INFO_TO_BAR = 0x2;
constexpr uint32_t POST_VERTICAL = 0x4;
constexpr uint32_t POST_HORIZONTAL = 0x8;
constexpr uint32_t LINE = 0x10;
constexpr uint32_t SCROLL_MESSAGE = 0x20;
constexpr uint32_t WHEEL_MESSAGE = 0x40;
constexpr uint32_t RECEIVER_TOP = 0x80;
constexpr uint32_t RECEIVER_PARENT = 0x100;
constexpr uint32_t WATCH_MOVES = 0x200;
constexpr uint32_t NO_PROBE = 0x400;
// Bits above the defined ones survive a reset to the defaults.
constexpr uint32_t KEPT_BITS = 0xFFFFF800;

// The target is driven by posted wheel messages when it takes wheel messages
// and at least one axis is posted; the scroller and the finder must agree.
constexpr bool IsPostedWheel(uint32_t style)
{
    return (style & WHEEL_MESSAGE) != 0 && (style & (POST_VERTICAL | POST_HORIZONTAL)) != 0;
}
} // namespace ScrollStyle

struct OptionRecord
{
    AppSetRecord head;
    uint32_t style; // ScrollStyle
};

namespace BoomerangFlag {
constexpr uint32_t SHOW = 0x1;
constexpr uint32_t ALWAYS = 0x2;
} // namespace BoomerangFlag

struct BoomerangRecord
{
    AppSetRecord head;
    uint32_t flags;           // BoomerangFlag
    uint32_t totalTime;       // ms, the sum of the three below
    uint32_t recognitionTime; // ms
    uint32_t clockTime;       // ms
    uint32_t fadeTime;        // ms
    uint32_t opacity;         // percent
};

// The five records that apply to one entry, whole, in category order.
struct EntrySettings
{
    uint8_t unused[72];
    WheelBoosterRecord wheelBooster;
    SwitchRecord switches;
    HandsFreeRecord handsFree;
    OptionRecord option;
    BoomerangRecord boomerang;
};

// Record size of each category, as the store is told when it loads the profile file.
constexpr uint32_t kSettingRecordSizes[CATEGORY_COUNT] = {
    sizeof(WheelBoosterRecord), sizeof(SwitchRecord), sizeof(HandsFreeRecord), sizeof(OptionRecord),
    sizeof(BoomerangRecord)};

static_assert(sizeof(WheelBoosterRecord) == 92, "wheel booster record");
static_assert(sizeof(SwitchRecord) == 140, "switch record");
static_assert(sizeof(HandsFreeRecord) == 88, "hands-free record");
static_assert(sizeof(OptionRecord) == 76, "option record");
static_assert(sizeof(BoomerangRecord) == 96, "boomerang record");
static_assert(sizeof(EntrySettings) == 72 + 92 + 140 + 88 + 76 + 96, "entry settings");
