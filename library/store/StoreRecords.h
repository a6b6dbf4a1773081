#pragma once

#include <cstdint>

// Element kinds of the profile file and of the store's lists. All fields are
// 4-byte numbers or byte arrays, so the layout is the same in 32-bit and
// 64-bit builds and in the file.

// Head of the file's container and of every record.
struct VFileRecordHead
{
    char name[16];
    int32_t key;
    int32_t type;
};

// Id counters of the APP, CLASS and SETLIST lists and of categories 0-15.
struct VFileCounters
{
    int32_t counter[19];
};

enum : uint32_t
{
    ENTRY_KIND_APP = 1,
    ENTRY_KIND_CLASS = 2,
    ENTRY_FLAG_DISABLED = 4,
    ELEMENT_FORMAT = 2,
};

struct AppClassEntry
{
    char owner[16];
    int32_t id;
    int32_t reserved;
    int32_t kind;
    char keyName[32];
    char text[260];
    uint32_t flags;
    int32_t setListId;
    int32_t format;
};

struct SetListEntry
{
    char owner[16];
    int32_t id;
    int32_t reserved;
    int32_t version;
    char name[32];
    int32_t format;
    int32_t reserved2;
    int32_t recordIds[16];
};

// Head of a category record; the category's data follows it.
struct AppSetRecord
{
    char owner[16];
    int32_t id;
    int32_t reserved;
    int32_t version;
    int32_t category;
    char name[32];
    int32_t format;
    int32_t recordVersion;
};

struct ProInfoRecord
{
    char owner[16];
    int32_t id;
    int32_t reserved;
    int32_t version;
    int32_t zero;
    char name[32];
    int32_t format;
    int32_t value;
    VFileCounters counters;
    char reserved2[340];
};

static_assert(sizeof(VFileRecordHead) == 24, "record head layout");
static_assert(sizeof(VFileCounters) == 76, "counters layout");
static_assert(sizeof(AppClassEntry) == 332, "application/class entry layout");
static_assert(sizeof(SetListEntry) == 132, "setting list layout");
static_assert(sizeof(AppSetRecord) == 72, "category record head layout");
static_assert(sizeof(ProInfoRecord) == 488, "information record layout");
