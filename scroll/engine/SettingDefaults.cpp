/*
 * Writes the built-in values of the five setting records and applies the version rule that decides
 * when stored data gives way to them. Each Write function fills one category's data, and
 * WriteCategoryDefaults picks one by the head's category. ApplyVersionRule, shared by the five Set
 * functions, zeroes and defaults the data, defaults it, or keeps it, and then stamps the version.
 * SetRecordDefaults sends one store record to its category's Set function.
 */
#include "scroll/engine/SettingDefaults.h"

#include <string.h>

void WriteWheelBoosterDefaults(WheelBoosterRecord* r)
{
    r->detail = 0;
    r->notchInterval = 110;
    r->regripTime = 420;
    r->regripCount = 3;
    r->verticalMin = 1;
    r->verticalMax = 8;
    r->horizontalMin = 3;
    r->horizontalMax = 8;
    r->level = 3;
}

// Each trigger code is (number << 8) | kind: TRIGGER_UNUSED gets Make(0, KIND_NEVER) = 0x0004,
// TRIGGER_ALWAYS a zero code, and buttons 0-4 Make(n, KIND_BUTTON), e.g. TRIGGER_RIGHT = 0x0102.
void WriteSwitchDefaults(SwitchRecord* r)
{
    using namespace TriggerCode;
    // Same order as SwitchTrigger.
    static const uint16_t codes[TRIGGER_COUNT] = {Make(0, KIND_NEVER),
                                                  0x0000,
                                                  Make(0, KIND_BUTTON),
                                                  Make(1, KIND_BUTTON),
                                                  Make(2, KIND_BUTTON),
                                                  Make(3, KIND_BUTTON),
                                                  Make(4, KIND_BUTTON),
                                                  Make(0x10, KIND_KEY),
                                                  Make(0x11, KIND_KEY),
                                                  Make(0x1B, KIND_KEY),
                                                  Make(BACKROLL_BUTTON, KIND_BUTTON)};
    // Indexed by SwitchSlot, each value the SwitchTrigger of that slot: slot 2 (SLOT_STOP_LEFT)
    // gets TRIGGER_LEFT, and SLOT_PAUSE and SLOT_ARM both get TRIGGER_SHIFT.
    static const int32_t slots[SLOT_COUNT] = {TRIGGER_UNUSED,   TRIGGER_UNUSED, TRIGGER_LEFT,
                                              TRIGGER_ESCAPE,   TRIGGER_SHIFT,  TRIGGER_SHIFT,
                                              TRIGGER_BACKROLL, TRIGGER_ALWAYS, TRIGGER_CONTROL,
                                              TRIGGER_MIDDLE,   TRIGGER_UNUSED};
    memcpy(r->triggerCodes, codes, sizeof(codes));
    r->reserved = 0;
    memcpy(r->slotTriggers, slots, sizeof(slots));
}

void WriteHandsFreeDefaults(HandsFreeRecord* r)
{
    using namespace HandsFreeOption;
    r->startInterval = 300;
    r->reserved = 0;
    // Example: options 0x13 loses CANCEL_OUTSIDE and ACTIVE_ONLY and gains NO_BACKROLL, giving
    // 0x18; bit 0x10 stays.
    r->options =
        (r->options & ~(CANCEL_OUTSIDE | ACTIVE_ONLY | NO_REVERSE_AT_SLOWEST)) | NO_BACKROLL;
    r->slowestInterval = 10000;
    r->fastestInterval = 50;
    r->factor = 4;
    r->maxStep = 8;
}

void WriteOptionDefaults(OptionRecord* r)
{
    // Example: style 0x1044 keeps only 0x1000 of its bits and gains INFO_TO_BAR, giving 0x1002.
    r->style = (r->style & ScrollStyle::KEPT_BITS) | ScrollStyle::INFO_TO_BAR;
}

void WriteBoomerangDefaults(BoomerangRecord* r)
{
    // The three phase times below, 1000 + 2000 + 500, add up to the 3500 of totalTime.
    r->flags = (r->flags | BoomerangFlag::SHOW) & ~BoomerangFlag::ALWAYS;
    r->totalTime = 3500;
    r->recognitionTime = 1000;
    r->clockTime = 2000;
    r->fadeTime = 500;
    r->opacity = 75;
}

int WriteCategoryDefaults(AppSetRecord* head)
{
    // The head is cast to the whole record of its category, so it must start a record of that
    // category's size.
    if (!head) return 0;
    switch (head->category) {
    case CATEGORY_WHEEL_BOOSTER:
        WriteWheelBoosterDefaults(reinterpret_cast<WheelBoosterRecord*>(head));
        return 1;
    case CATEGORY_SWITCH:
        WriteSwitchDefaults(reinterpret_cast<SwitchRecord*>(head));
        return 1;
    case CATEGORY_HANDS_FREE:
        WriteHandsFreeDefaults(reinterpret_cast<HandsFreeRecord*>(head));
        return 1;
    case CATEGORY_OPTION:
        WriteOptionDefaults(reinterpret_cast<OptionRecord*>(head));
        return 1;
    case CATEGORY_BOOMERANG:
        WriteBoomerangDefaults(reinterpret_cast<BoomerangRecord*>(head));
        return 1;
    default:
        return 0;
    }
}

namespace {

template <class Record>
int ApplyVersionRule(Record* r, uint32_t version, uint32_t keepFrom, void (*writeDefaults)(Record*))
{
    if (!r) return 0;
    // Example: a version of 0x01090000 has a low word of 0, so the data after the head is zeroed
    // and then defaulted; SETTINGS_VERSION has a low word of 0x1002 and takes the branch below.
    if ((version & 0xFFFF) == 0) {
        // A reset: nothing of the old data survives, not even the merged bits.
        memset(reinterpret_cast<uint8_t*>(r) + sizeof(AppSetRecord), 0,
               sizeof(Record) - sizeof(AppSetRecord));
        writeDefaults(r);
    } else if ((uint32_t(r->head.recordVersion) & 0xFFFF) < keepFrom) {
        writeDefaults(r);
    }
    // Stamped in every branch, including when the data was kept, so the next pass compares against
    // this version.
    r->head.recordVersion = int32_t(version);
    return 1;
}

} // namespace

int SetWheelBoosterDefaults(WheelBoosterRecord* r, uint32_t version)
{
    return ApplyVersionRule(r, version, kKeepDataFrom, WriteWheelBoosterDefaults);
}

int SetSwitchDefaults(SwitchRecord* r, uint32_t version)
{
    return ApplyVersionRule(r, version, kKeepDataFrom, WriteSwitchDefaults);
}

int SetHandsFreeDefaults(HandsFreeRecord* r, uint32_t version)
{
    return ApplyVersionRule(r, version, kKeepDataFrom, WriteHandsFreeDefaults);
}

int SetOptionDefaults(OptionRecord* r, uint32_t version)
{
    return ApplyVersionRule(r, version, kKeepDataFrom, WriteOptionDefaults);
}

int SetBoomerangDefaults(BoomerangRecord* r, uint32_t version)
{
    // The boomerang record changed later than the others: older data of it is not kept.
    return ApplyVersionRule(r, version, kKeepBoomerangFrom, WriteBoomerangDefaults);
}

// Only the low 32 bits of value are the version. sheet is checked for null and not used otherwise.
// Any non-null pair returns 1, whatever the category.
int SetRecordDefaults(void* record, intptr_t value, void* sheet)
{
    if (!record || !sheet) return 0;
    uint32_t version = uint32_t(value);
    AppSetRecord* head = static_cast<AppSetRecord*>(record);
    switch (head->category) {
    case CATEGORY_WHEEL_BOOSTER:
        SetWheelBoosterDefaults(static_cast<WheelBoosterRecord*>(record), version);
        break;
    case CATEGORY_SWITCH:
        SetSwitchDefaults(static_cast<SwitchRecord*>(record), version);
        break;
    case CATEGORY_HANDS_FREE:
        SetHandsFreeDefaults(static_cast<HandsFreeRecord*>(record), version);
        break;
    case CATEGORY_OPTION:
        SetOptionDefaults(static_cast<OptionRecord*>(record), version);
        break;
    case CATEGORY_BOOMERANG:
        SetBoomerangDefaults(static_cast<BoomerangRecord*>(record), version);
        break;
    default:
        break;
    }
    return 1;
}
