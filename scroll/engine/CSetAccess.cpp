/*
 * Reads and writes the five category records of the settings store, either those an application or
 * class entry resolves to or those a profile names, and builds a fresh store with its default
 * entries and the factory presets. Every record starts with an AppSetRecord head, and writes copy
 * only the data after it, so a record keeps its own head while taking another record's values.
 * Record 0 of each category holds the defaults that CopyDefault spreads to new records. The
 * writing methods hold the store lock across their whole loop, and CreateFactoryPresets expects
 * CreateDefaults to have run first.
 */
#include "scroll/engine/CSetAccess.h"

#include <string.h>

namespace {

// The name given to the application, class, profile and each category record that CreateDefaults
// adds.
const char kDefaultName[] = "default";

} // namespace

CSetAccess::CSetAccess(VoVFile* store) : m_store(store) {}

uint32_t CSetAccess::DataSize(int32_t category)
{
    // Outside 0-4 the length is 0, so every memcpy that uses it copies nothing.
    if (category < 0 || category >= CATEGORY_COUNT) return 0;
    return kSettingRecordSizes[category] - kDataOffset;
}

AppSetRecord* CSetAccess::RecordOf(EntrySettings* s, int32_t category)
{
    if (!s) return nullptr;
    // The head's address is taken as the start of the whole record, and the data part follows at
    // kDataOffset.
    switch (category) {
    case CATEGORY_WHEEL_BOOSTER:
        return &s->wheelBooster.head;
    case CATEGORY_SWITCH:
        return &s->switches.head;
    case CATEGORY_HANDS_FREE:
        return &s->handsFree.head;
    case CATEGORY_OPTION:
        return &s->option.head;
    case CATEGORY_BOOMERANG:
        return &s->boomerang.head;
    default:
        return nullptr;
    }
}

int CSetAccess::ReadEntry(const char* appKey, const char* className, EntrySettings* settings)
{
    if (!settings) return 0;
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c) {
        // Copied under the store lock: the engine's threads may be reading the same records.
        if (!m_store->CopyAppSet(appKey, className, c, RecordOf(settings, c),
                                 kSettingRecordSizes[c]))
            return 0;
    }
    return 1;
}

int CSetAccess::WriteEntry(const char* appKey, const char* className, const EntrySettings* settings)
{
    if (!settings) return 0;
    // The cast only feeds RecordOf, which takes a non-const pointer; the working copy is only
    // read.
    EntrySettings* s = const_cast<EntrySettings*>(settings);
    StoreHold hold(m_store);
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c) {
        AppSetRecord* target = m_store->ResolveAppSet(appKey, className, c);
        // A category that the entry resolves to no record is skipped, and the result is still 1.
        if (!target) continue;
        // Only the data part is copied, so the target's head stays as the store made it.
        memcpy(reinterpret_cast<uint8_t*>(target) + kDataOffset,
               reinterpret_cast<const uint8_t*>(RecordOf(s, c)) + kDataOffset, DataSize(c));
    }
    return 1;
}

int CSetAccess::ReadProfile(int32_t setListId, EntrySettings* settings)
{
    if (!settings) return 0;
    StoreHold hold(m_store);
    // Sixteen slots for GetAppSetIds to fill; only the first five, one per category, are read.
    int32_t ids[16] = {};
    // A profile the store does not have leaves every id 0.
    m_store->GetAppSetIds(setListId, ids);
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c) {
        const uint32_t size = kSettingRecordSizes[c];
        // A short copy counts as a miss. An id that names no record falls back to record 0 of the
        // same category, and only a failing record 0 ends the read with 0.
        if (m_store->CopyEntry(LIST_APPSET + c, ids[c], RecordOf(settings, c), size) == size)
            continue;
        if (m_store->CopyEntry(LIST_APPSET + c, 0, RecordOf(settings, c), size) != size) return 0;
    }
    return 1;
}

int CSetAccess::WriteProfile(int32_t setListId, const EntrySettings* settings)
{
    if (!settings) return 0;
    EntrySettings* s = const_cast<EntrySettings*>(settings);
    StoreHold hold(m_store);
    int32_t ids[16] = {};
    m_store->GetAppSetIds(setListId, ids);
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c) {
        // Same fallback as ReadProfile: the profile's record, else record 0, else the category is
        // skipped.
        AppSetRecord* target = m_store->FindAppSet(ids[c], c);
        if (!target) target = m_store->FindAppSet(0, c);
        if (!target) continue;
        memcpy(reinterpret_cast<uint8_t*>(target) + kDataOffset,
               reinterpret_cast<const uint8_t*>(RecordOf(s, c)) + kDataOffset, DataSize(c));
    }
    return 1;
}

int CSetAccess::CopyDefault(int32_t id, int32_t category)
{
    if (category < 0 || category >= CATEGORY_COUNT) return 1;
    // Record 0 is the source, so id 0 would copy the defaults onto themselves.
    if (id == 0) return 0;
    StoreHold hold(m_store);
    AppSetRecord* from = m_store->FindAppSet(0, category);
    AppSetRecord* to = m_store->FindAppSet(id, category);
    if (!from || !to) return 0;
    memcpy(reinterpret_cast<uint8_t*>(to) + kDataOffset,
           reinterpret_cast<const uint8_t*>(from) + kDataOffset, DataSize(category));
    return 1;
}

int32_t CSetAccess::AddRecord(int32_t category, const char* name)
{
    if (category < 0 || category >= CATEGORY_COUNT) return -1;
    int32_t id = m_store->AddAppSet(name, kSettingRecordSizes[category], int32_t(SETTINGS_VERSION),
                                    category, SETTINGS_OWNER);
    if (id < 0) return -1;
    // The copy's result is ignored, so a record whose defaults could not be copied is still
    // returned.
    CopyDefault(id, category);
    return id;
}

int CSetAccess::CreateDefaults()
{
    StoreHold hold(m_store);
    // Everything the store held is dropped before the default entries go in; a failure after this
    // point leaves a partly built store.
    m_store->Clear();
    if (m_store->AddProInfo(int32_t(SETTINGS_VERSION)) < 0) return 0;
    if (m_store->AddApp(kDefaultName, SETTINGS_OWNER, nullptr) < 0) return 0;
    if (m_store->AddClass(kDefaultName, SETTINGS_OWNER, nullptr) < 0) return 0;
    if (m_store->AddSetList(kDefaultName, SETTINGS_OWNER) < 0) return 0;
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c) {
        int32_t id = m_store->AddAppSet(kDefaultName, kSettingRecordSizes[c],
                                        int32_t(SETTINGS_VERSION), c, SETTINGS_OWNER);
        if (id < 0) return 0;
        // A record added with id 0 is itself the source, and CopyDefault then copies nothing.
        CopyDefault(id, c);
    }
    // The store remembers the sum of this save; the caller keeps it as the expected sum.
    return m_store->Save(0, 0, nullptr) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Factory presets

namespace {

// One factory record: the category it belongs to, its name, and the change apply makes to the
// defaults already copied into it.
struct PresetRecord
{
    int32_t category;
    const char* name;
    void (*apply)(AppSetRecord* record);
};

// Views the record as its category's type. This is valid only for a record of that category, which
// holds because each table entry pairs its apply with its own category.
WheelBoosterRecord* Booster(AppSetRecord* r)
{
    return reinterpret_cast<WheelBoosterRecord*>(r);
}
SwitchRecord* Switch(AppSetRecord* r)
{
    return reinterpret_cast<SwitchRecord*>(r);
}
HandsFreeRecord* HandsFree(AppSetRecord* r)
{
    return reinterpret_cast<HandsFreeRecord*>(r);
}
OptionRecord* Option(AppSetRecord* r)
{
    return reinterpret_cast<OptionRecord*>(r);
}
BoomerangRecord* Boomerang(AppSetRecord* r)
{
    return reinterpret_cast<BoomerangRecord*>(r);
}

// Clears the Clear bits of the option style and sets the Set bits. Starting from style 0x70,
// Style<0x70, 0x0E> gives 0x00 | 0x0E = 0x0E.
template <uint32_t Clear, uint32_t Set>
void Style(AppSetRecord* r)
{
    Option(r)->style = (Option(r)->style & ~Clear) | Set;
}

const PresetRecord kPresetRecords[] = {
    {CATEGORY_WHEEL_BOOSTER, "ブースト（小）",
     [](AppSetRecord* r) {
         // Only the fields named here differ from the defaults that CopyDefault copied in first.
         WheelBoosterRecord* b = Booster(r);
         b->notchInterval = 50;
         b->regripTime = 360;
         b->regripCount = 3;
         b->level = 1;
     }},
    {CATEGORY_WHEEL_BOOSTER, "ブースト（大）",
     [](AppSetRecord* r) {
         WheelBoosterRecord* b = Booster(r);
         b->notchInterval = 150;
         b->regripTime = 540;
         b->regripCount = 2;
         b->level = 4;
     }},
    {CATEGORY_SWITCH, "手ぶら(CTRL)",
     [](AppSetRecord* r) {
         SwitchRecord* s = Switch(r);
         s->slotTriggers[SLOT_PAUSE] = TRIGGER_CONTROL;
         s->slotTriggers[SLOT_ARM] = TRIGGER_CONTROL;
         s->slotTriggers[SLOT_HORIZONTAL] = TRIGGER_SHIFT;
     }},
    {CATEGORY_SWITCH, "両方無効",
     [](AppSetRecord* r) {
         SwitchRecord* s = Switch(r);
         s->slotTriggers[SLOT_ARM] = TRIGGER_UNUSED;
         s->slotTriggers[SLOT_HORIZONTAL] = TRIGGER_UNUSED;
     }},
    {CATEGORY_HANDS_FREE, "ゆっくり",
     [](AppSetRecord* r) {
         HandsFreeRecord* h = HandsFree(r);
         // Adds to the option bits the defaults carry instead of replacing them.
         h->options |= HandsFreeOption::NO_BACKROLL;
         h->startInterval = 5000;
         h->slowestInterval = 10000;
         h->fastestInterval = 100;
         h->factor = 2;
         h->maxStep = 3;
     }},
    {CATEGORY_HANDS_FREE, "速い",
     [](AppSetRecord* r) {
         HandsFreeRecord* h = HandsFree(r);
         h->options |= HandsFreeOption::NO_BACKROLL;
         h->startInterval = 300;
         h->slowestInterval = 500;
         h->fastestInterval = 10;
         h->factor = 4;
         h->maxStep = 8;
     }},
    {CATEGORY_OPTION, "指定位置(P)", Style<0x70, 0x0E>},
    {CATEGORY_OPTION, "ライン", Style<0x6C, 0x12>},
    {CATEGORY_OPTION, "ライン(P)", Style<0x60, 0x1E>},
    {CATEGORY_OPTION, "スクロール", Style<0x5C, 0x22>},
    {CATEGORY_OPTION, "スクロール(P)", Style<0x50, 0x2E>},
    {CATEGORY_OPTION, "ホイール", Style<0x3C, 0x42>},
    {CATEGORY_OPTION, "ホイール(P)", Style<0x30, 0x4E>},
    {CATEGORY_BOOMERANG, "表示しない",
     [](AppSetRecord* r) {
         Boomerang(r)->flags &= ~(BoomerangFlag::SHOW | BoomerangFlag::ALWAYS);
     }},
    {CATEGORY_BOOMERANG, "常に表示",
     [](AppSetRecord* r) { Boomerang(r)->flags |= BoomerangFlag::SHOW | BoomerangFlag::ALWAYS; }},
};

// A factory profile: the id it takes once added, and the record id it names in each category.
struct PresetProfile
{
    int32_t id;
    const char* name;
    int32_t records[CATEGORY_COUNT]; // booster, switch, hands-free, option, boomerang
};

// Ids are those the records and profiles above take in a freshly built store.
const PresetProfile kPresetProfiles[] = {
    {1, "軽いアプリ", {2, 0, 2, 0, 0}}, {2, "流し読み", {1, 0, 1, 4, 0}},
    {3, "スクロール", {0, 0, 0, 4, 0}}, {4, "ホイール(P)", {0, 0, 0, 7, 0}},
    {5, "ホイール", {0, 0, 0, 6, 0}},   {6, "スクロール(キー無効）", {0, 2, 0, 4, 0}},
};

// A factory class entry: its id, its name, the window class it matches and the profile id it links
// to.
struct PresetClass
{
    int32_t id;
    const char* name;
    const char* className;
    int32_t profile;
};

const PresetClass kPresetClasses[] = {
    {1, "Edit", "Edit", 1},
    {2, "DirectUIHWND", "DirectUIHWND", 5},
    {3, "Internet Explorer", "Internet Explorer_Server", 4},
    {4, "Google Chrome", "Chrome_RenderWidgetHostHWND", 6},
    {5, "Adobe Reader", "AVL_AVView", 2},
    // RichEdit controls count their bar in pixels: position scrolling would move them a pixel
    // a notch. Scroll messages move them by their own lines.
    {6, "RichEdit20A", "RichEdit20A", 3},
    {7, "RichEdit20W", "RichEdit20W", 3},
    {8, "RICHEDIT50W", "RICHEDIT50W", 3},
};

} // namespace

int CreateFactoryPresets(CSetAccess* access)
{
    // Without an accessor nothing is added, yet the result is 1, the same as for success.
    if (!access) return 1;
    VoVFile* store = access->GetStore();
    // One hold spans all three loops.
    CSetAccess::StoreHold hold(store);
    for (const PresetRecord& p : kPresetRecords) {
        int32_t id = store->AddAppSet(p.name, kSettingRecordSizes[p.category],
                                      int32_t(SETTINGS_VERSION), p.category, SETTINGS_OWNER);
        if (id < 0) continue;
        // The defaults go in before apply, so apply changes only what differs from them.
        access->CopyDefault(id, p.category);
        if (AppSetRecord* r = store->FindAppSet(id, p.category)) p.apply(r);
    }
    for (const PresetProfile& p : kPresetProfiles) {
        // SetAppSetIds takes the table's id, not the result of AddSetList.
        if (store->AddSetList(p.name, SETTINGS_OWNER) < 0) continue;
        // Five ids come from the table, and the other eleven slots stay zero.
        int32_t ids[16] = {};
        memcpy(ids, p.records, sizeof p.records);
        store->SetAppSetIds(p.id, ids);
    }
    for (const PresetClass& c : kPresetClasses) {
        if (store->AddClass(c.name, SETTINGS_OWNER, c.className) < 0) continue;
        // Links the class, by the table's id, to the table's profile id.
        store->LinkSetList(1, c.id, c.profile);
    }
    return 1;
}
