/*
 * Checks the settings record layer against a fixed on-disk layout and against what
 * SetRecordDefaults does to a record. Compile-time asserts pin the head and data offsets and the
 * settings version. RecordBuffer builds a head plus data bytes of one category, and each test
 * feeds it to SetRecordDefaults, comparing the data part with the byte tables in kDefaultData. The
 * tests cover fresh defaults, the version rule that keeps, merges or resets old data, and the
 * early exits for null arguments or an unknown category.
 */
#include <gtest/gtest.h>

#include "scroll/engine/SettingDefaults.h"
#include "scroll/engine/SettingRecords.h"
#include "library/store/VoVFile.h"

#include <type_traits>

#include <string.h>
#include <vector>

// The profile file and the settings pages rely on these offsets; both builds must agree.
static_assert(offsetof(AppSetRecord, id) == 16, "head id");
// Every record shares this head; recordVersion at 68 is four bytes, so each category's own data
// starts at 72.
static_assert(offsetof(AppSetRecord, version) == 24, "head store version");
static_assert(offsetof(AppSetRecord, category) == 28, "head category");
static_assert(offsetof(AppSetRecord, name) == 32, "head name");
static_assert(offsetof(AppSetRecord, format) == 64, "head format");
static_assert(offsetof(AppSetRecord, recordVersion) == 68, "head record version");
static_assert(offsetof(WheelBoosterRecord, detail) == 72, "detail");
static_assert(offsetof(WheelBoosterRecord, notchInterval) == 76, "notch interval");
static_assert(offsetof(WheelBoosterRecord, regripTime) == 78, "regrip time");
static_assert(offsetof(WheelBoosterRecord, regripCount) == 80, "regrip count");
static_assert(offsetof(WheelBoosterRecord, verticalMin) == 82, "vertical min");
static_assert(offsetof(WheelBoosterRecord, verticalMax) == 84, "vertical max");
static_assert(offsetof(WheelBoosterRecord, horizontalMin) == 86, "horizontal min");
static_assert(offsetof(WheelBoosterRecord, horizontalMax) == 88, "horizontal max");
static_assert(offsetof(WheelBoosterRecord, level) == 90, "level");
static_assert(offsetof(SwitchRecord, triggerCodes) == 72, "trigger codes");
static_assert(offsetof(SwitchRecord, reserved) == 94, "switch reserved");
static_assert(offsetof(SwitchRecord, slotTriggers) == 96, "slot triggers");
static_assert(offsetof(HandsFreeRecord, startInterval) == 72, "start interval");
static_assert(offsetof(HandsFreeRecord, reserved) == 74, "hands-free reserved");
static_assert(offsetof(HandsFreeRecord, options) == 76, "options");
static_assert(offsetof(HandsFreeRecord, slowestInterval) == 80, "slowest");
static_assert(offsetof(HandsFreeRecord, fastestInterval) == 82, "fastest");
static_assert(offsetof(HandsFreeRecord, factor) == 84, "factor");
static_assert(offsetof(HandsFreeRecord, maxStep) == 86, "max step");
static_assert(offsetof(OptionRecord, style) == 72, "style");
static_assert(offsetof(BoomerangRecord, flags) == 72, "flags");
static_assert(offsetof(BoomerangRecord, totalTime) == 76, "total");
static_assert(offsetof(BoomerangRecord, recognitionTime) == 80, "recognition");
static_assert(offsetof(BoomerangRecord, clockTime) == 84, "clock");
static_assert(offsetof(BoomerangRecord, fadeTime) == 88, "fade");
static_assert(offsetof(BoomerangRecord, opacity) == 92, "opacity");
// EntrySettings lays the five whole records back to back, each head included: 72 plus the 92-byte
// wheel booster record (72 head + 20 data bytes) gives 164, and 164 plus the 140-byte switch
// record gives 304.
static_assert(offsetof(EntrySettings, wheelBooster) == 72, "entry wheel booster");
static_assert(offsetof(EntrySettings, switches) == 164, "entry switch");
static_assert(offsetof(EntrySettings, handsFree) == 304, "entry hands-free");
static_assert(offsetof(EntrySettings, option) == 392, "entry option");
static_assert(offsetof(EntrySettings, boomerang) == 468, "entry boomerang");
static_assert(sizeof(EntrySettings) == 564, "entry settings");
// The case table below sets stored versions against this value, so changing it changes which cases
// are kept.
static_assert(SETTINGS_VERSION == 17371138, "version");
// The version pass hands SetRecordDefaults to the store's record enumeration.
static_assert(std::is_same<decltype(&SetRecordDefaults), VoEnumCallback>::value, "callback");

namespace {

// The data part (from offset 72) of each category's defaults, as it stands in the file.
const std::vector<uint8_t> kDefaultData[CATEGORY_COUNT] = {
    {0, 0, 0, 0, 0x6E, 0, 0xA4, 0x01, 3, 0, 1, 0, 8, 0, 3, 0, 8, 0, 3, 0},
    {0x04, 0,    0x00, 0,    0x02, 0,    0x02, 0x01, 0x02, 0x02, 0x02, 0x03, 0x02, 0x04,
     0x01, 0x10, 0x01, 0x11, 0x01, 0x1B, 0x02, 0x60, 0,    0,    0,    0,    0,    0,
     0,    0,    0,    0,    2,    0,    0,    0,    9,    0,    0,    0,    7,    0,
     0,    0,    7,    0,    0,    0,    10,   0,    0,    0,    1,    0,    0,    0,
     8,    0,    0,    0,    4,    0,    0,    0,    0,    0,    0,    0},
    {0x2C, 0x01, 0, 0, 0x08, 0, 0, 0, 0x10, 0x27, 0x32, 0, 4, 0, 8, 0},
    {0x02, 0, 0, 0},
    {0x01, 0,    0, 0, 0xAC, 0x0D, 0, 0, 0xE8, 0x03, 0, 0,
     0xD0, 0x07, 0, 0, 0xF4, 0x01, 0, 0, 0x4B, 0,    0, 0},
};

// A record of the category with every data byte set to fill.
struct RecordBuffer
{
    // Sized by the switch record, the largest of the five, so the fill in the constructor must
    // never pass the end for any category.
    uint8_t bytes[sizeof(SwitchRecord)];
    uint32_t size;
    RecordBuffer(int category, uint8_t fill, int32_t recordVersion)
    {
        memset(bytes, 0, sizeof(bytes));
        // The size comes from the shared table, not from sizeof, so the test follows whatever
        // length the store expects.
        size = kSettingRecordSizes[category];
        // Only the data part is filled; the head stays zero apart from the two fields set next.
        memset(bytes + sizeof(AppSetRecord), fill, size - sizeof(AppSetRecord));
        Head()->category = category;
        Head()->recordVersion = recordVersion;
    }
    AppSetRecord* Head() { return reinterpret_cast<AppSetRecord*>(bytes); }
    std::vector<uint8_t> Data() const
    {
        // Data() returns bytes 72 up to size, which is the same slice that kDefaultData describes.
        return std::vector<uint8_t>(bytes + sizeof(AppSetRecord), bytes + size);
    }
};

int g_sheet; // stands for the settings sheet the version pass passes along

} // namespace

TEST(SettingRecords, DefaultsAreByteExact)
{
    for (int c = 0; c < CATEGORY_COUNT; ++c) {
        SCOPED_TRACE(c);
        // Stops this category before the byte compare if the table and the record size disagree,
        // because the vectors would differ anyway.
        ASSERT_EQ(kSettingRecordSizes[c] - 72, kDefaultData[c].size());
        RecordBuffer r(c, 0, 0);
        // A zeroed record with the current version must come back holding exactly the default
        // bytes, with 1 returned.
        ASSERT_EQ(1, SetRecordDefaults(r.bytes, SETTINGS_VERSION, &g_sheet));
        EXPECT_EQ(kDefaultData[c], r.Data());
        // The call writes the version it was given into the head.
        EXPECT_EQ(int32_t(SETTINGS_VERSION), r.Head()->recordVersion);
    }
}

TEST(SettingRecords, VersionRuleDecidesWhetherDataSurvives)
{
    // Neither MERGED nor ZEROED puts back the old data, and both start from the defaults; only
    // KEPT expects the 0xAB fill unchanged.
    enum Outcome
    {
        KEPT,
        MERGED,
        ZEROED
    };
    struct Case
    {
        // recordVersion is what the record claims to hold, and version is what SetRecordDefaults
        // is asked to bring it to.
        int category;
        int32_t recordVersion;
        uint32_t version;
        Outcome outcome;
    } cases[] = {
        {CATEGORY_WHEEL_BOOSTER, int32_t(SETTINGS_VERSION), SETTINGS_VERSION, KEPT},
        {CATEGORY_WHEEL_BOOSTER, 0x01090801, SETTINGS_VERSION, KEPT}, // 2049
        {CATEGORY_WHEEL_BOOSTER, 0x01090100, SETTINGS_VERSION, KEPT}, // 256
        {CATEGORY_WHEEL_BOOSTER, 0x010900FF, SETTINGS_VERSION, MERGED},
        {CATEGORY_WHEEL_BOOSTER, 0, SETTINGS_VERSION, MERGED},
        {CATEGORY_WHEEL_BOOSTER, int32_t(SETTINGS_VERSION), 0, ZEROED},
        {CATEGORY_SWITCH, 0x010900FF, SETTINGS_VERSION, MERGED},
        {CATEGORY_SWITCH, 0x01090100, SETTINGS_VERSION, KEPT},
        {CATEGORY_HANDS_FREE, 0x010900FF, SETTINGS_VERSION, MERGED},
        {CATEGORY_HANDS_FREE, 0x01090100, SETTINGS_VERSION, KEPT},
        {CATEGORY_HANDS_FREE, int32_t(SETTINGS_VERSION), 0x01090000, ZEROED},
        {CATEGORY_OPTION, 0x010900FF, SETTINGS_VERSION, MERGED},
        {CATEGORY_OPTION, 0x01090100, SETTINGS_VERSION, KEPT},
        {CATEGORY_OPTION, int32_t(SETTINGS_VERSION), 0, ZEROED},
        {CATEGORY_BOOMERANG, 0x01090801, SETTINGS_VERSION, MERGED}, // 2049
        {CATEGORY_BOOMERANG, 0x01090802, SETTINGS_VERSION, KEPT},   // 2050
        {CATEGORY_BOOMERANG, 0x01090100, SETTINGS_VERSION, MERGED},
        {CATEGORY_BOOMERANG, int32_t(SETTINGS_VERSION), 0, ZEROED},
    };
    // Where the merged bit words sit, and what they become from data bytes of 0xAB.
    struct Merge
    {
        // The offset is absolute within the record. A zero offset means the merge for that
        // category gives plain defaults, as for the wheel booster and switch cases.
        uint32_t offset, value;
    } merges[CATEGORY_COUNT] = {
        {0, 0}, {0, 0}, {76, 0xABABABA8}, {72, 0xABABA802}, {72, 0xABABABA9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.category << " " << std::hex << c.recordVersion << " " << c.version);
        // A 0xAB fill makes any byte the call leaves alone stand out from the defaults.
        RecordBuffer r(c.category, 0xAB, c.recordVersion);
        std::vector<uint8_t> before = r.Data();
        // Every case in the table returns 1, whichever outcome it expects.
        ASSERT_EQ(1, SetRecordDefaults(r.bytes, c.version, &g_sheet));
        std::vector<uint8_t> want = kDefaultData[c.category];
        // KEPT expects the data untouched. The boomerang cases put the cut between 2049 and 2050,
        // and the other categories put it between 0x00FF and 0x0100 in the low half.
        if (c.outcome == KEPT) want = before;
        // A merged bit word keeps some of the stored 0xAB bits and takes others from the default,
        // so only those four bytes differ from kDefaultData.
        if (c.outcome == MERGED && merges[c.category].offset)
            memcpy(&want[merges[c.category].offset - 72], &merges[c.category].value, 4);
        EXPECT_EQ(want, r.Data());
        // Whether the data was kept, merged or reset, the head ends up stamped with the requested
        // version.
        EXPECT_EQ(int32_t(c.version), r.Head()->recordVersion);
    }
}

TEST(SettingRecords, RecordDefaultsRefuseNullsAndSkipOtherCategories)
{
    RecordBuffer r(CATEGORY_OPTION, 0xAB, 0);
    // Either null argument gives 0 before anything is written.
    EXPECT_EQ(0, SetRecordDefaults(nullptr, SETTINGS_VERSION, &g_sheet));
    EXPECT_EQ(0, SetRecordDefaults(r.bytes, SETTINGS_VERSION, nullptr));
    // The stamp still reads 0, which shows the null-sheet call left the record alone.
    EXPECT_EQ(0, r.Head()->recordVersion);

    RecordBuffer other(CATEGORY_OPTION, 0xAB, 0);
    // The category is overwritten after construction, so the size and fill still match an option
    // record.
    other.Head()->category = 5;
    std::vector<uint8_t> before(other.bytes, other.bytes + sizeof(other.bytes));
    EXPECT_EQ(1, SetRecordDefaults(other.bytes, SETTINGS_VERSION, &g_sheet));
    // The whole buffer is compared, head included: an unknown category returns 1 but changes no
    // byte, not even recordVersion.
    EXPECT_EQ(before, std::vector<uint8_t>(other.bytes, other.bytes + sizeof(other.bytes)));
}
