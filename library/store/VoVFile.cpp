/*
 * Keeps a profile in memory as linked lists (applications, window classes, setting lists, one
 * information record and sixteen category lists) and reads it from or writes it to one summed
 * file. Save asks BuildDirectory to flatten each list into an array record in m_directory, packs
 * the directory into a container behind a VFileHeader, and writes it. Load checks the sum, header
 * and container, reads the directory, and turns each record back into its list. Lookups go from a
 * window's module or class name to an entry, then its setting list, then a category record.
 * m_storeLock covers whole operations and m_listLock list access, always taken in that order.
 */
#include "library/store/VoVFile.h"

#include "library/containers/BitMask.h"
#include "library/files/VoFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Short hold of a VoLock for one scope.
class Hold
{
public:
    // The lock is taken in the constructor and released in the destructor, so every return path
    // releases it. Copying is forbidden so that one hold can never release twice.
    explicit Hold(VoLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~Hold() { m_lock.Unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    VoLock& m_lock;
};

// An array record's data starts with the element size and the element count, four bytes each.
const uint32_t kArrayHead = 8;   // element size, count
const uint32_t kRecordHead = 24; // name, key, type
const uint32_t kArrayRecordHead = kRecordHead + kArrayHead;
// A container is a record head followed by its total size, its record count and the byte size of
// its offset table.
const uint32_t kContainerHead = 36; // head, size, count, table size
// Each element starts with a 16-byte owner tag, then a 4-byte id at offset 16 (read by IdOf), then
// 4 reserved bytes.
const uint32_t kElementHead = 24;   // owner tag, id, reserved
const char kDefaultName[] = "default";

// Copies at most room - 1 bytes of whole characters and terminates.
void CopyText(char* field, size_t room, const char* text)
{
    // A lead byte of a two-byte character is copied only when both bytes and the terminator fit.
    // With room 4 and "ab" followed by a lead byte, n stops at 2, so "ab" is kept and the
    // character is not split. A null text yields an empty field, so room must be at least 1.
    size_t n = 0;
    if (text) {
        while (text[n] && n + 1 < room) {
            if (VoPathname::IsLeadAt(text + n)) {
                if (n + 2 >= room) break;
                n += 2;
            } else {
                ++n;
            }
        }
        memcpy(field, text, n);
    }
    field[n] = 0;
}

bool Terminated(const uint8_t* field, size_t width)
{
    // Texts read from the file are used with strcmp and strncmp only after this check finds a NUL
    // inside the field's width.
    return memchr(field, 0, width) != nullptr;
}

int32_t IdOf(const void* element)
{
    int32_t id;
    memcpy(&id, static_cast<const uint8_t*>(element) + 16, 4);
    return id;
}

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

void WriteU32(uint8_t* p, uint32_t v)
{
    memcpy(p, &v, 4);
}

// Counters come from the file too: one at INT32_MAX must stay there rather
// than wrap to a negative count.
void RaiseCounter(int32_t& counter)
{
    // Saturates rather than wrapping.
    if (counter < INT32_MAX) ++counter;
}

// Elements stored shorter than the program's grow to its size on load. An
// older, shorter record grows by a little; elements cut to their 24-byte head
// would let a file allocate some fourteen to twenty times its size. What one
// record may allocate is kept to twice its stored elements and a little more.
const uint64_t kLoadGrowth = 2;
// Checked in LoadRecord as loaded bytes <= 2 * stored bytes + 64 KiB. For example, 1000 entries
// stored at 24 bytes (24000) and loaded as 332-byte entries need 332000 bytes, above 113536, so
// the record is refused. Stored at 300 bytes, the bound is 665536 and they load.
const uint64_t kLoadSlack = 64 * 1024;

void AppSetName(char* out, int32_t category)
{
    // For categories 0-15 this gives at most 14 characters ("VFILE_APPSET15"), which fits
    // PutRecord's limit and the 16-byte name buffers.
    wsprintfA(out, "VFILE_APPSET%d", category);
}

} // namespace

// ===========================================================================
// Life

VoVFile::VoVFile(int32_t version, int32_t second)
    : m_directory(17), m_app(10), m_class(11), m_setList(16), m_proInfo(18), m_version(version),
      m_second(second), m_loaded(0), m_lastSaveSum(0), m_hasSaveSum(0), m_loadError(0),
      m_saveBlocked(0)
{
    // The category lists are allocated here and deleted in the destructor; the other lists are
    // members.
    for (VoLinkList*& list : m_appSets)
        list = new VoLinkList(15);
    memset(&m_counters, 0, sizeof m_counters);
    m_path[0] = 0;
}

VoVFile::~VoVFile()
{
    // m_loaded is set by a successful Load and cleared by Save, ForgetUnsaved and Discard, so only
    // a store loaded and not written since is saved on the way out. Clear leaves the directory
    // alone, so it is emptied here.
    if (m_loaded) Save(0, 0, nullptr);
    Clear();
    {
        Hold list(m_listLock);
        m_directory.RemoveAll();
    }
    for (VoLinkList* list : m_appSets)
        delete list;
}

void VoVFile::Discard()
{
    // With the path cleared, a later Save builds the directory but writes nothing.
    Hold store(m_storeLock);
    Clear();
    m_loaded = 0;
    m_path[0] = 0;
}

void VoVFile::ForgetUnsaved()
{
    // The lists stay, but neither the destructor nor the next Load saves them implicitly.
    Hold store(m_storeLock);
    m_loaded = 0;
}

void VoVFile::Clear()
{
    // The store lock is taken before the list lock, the same order every method here uses.
    Hold store(m_storeLock);
    Hold list(m_listLock);
    for (VoLinkList* l : m_appSets)
        l->RemoveAll();
    m_proInfo.RemoveAll();
    m_class.RemoveAll();
    m_setList.RemoveAll();
    m_app.RemoveAll();
}

void VoVFile::Lock()
{
    m_storeLock.Acquire();
}

void VoVFile::Unlock()
{
    m_storeLock.Release();
}

// Methods here take the store lock again while they already hold it (Load calls Save,
// ResolveAppSet calls ResolveFromApp), so one thread enters it repeatedly.
void VoVFile::Enter()
{
    m_storeLock.Lock();
}

void VoVFile::Leave()
{
    m_storeLock.Unlock();
}

// ===========================================================================
// Element arrays and the directory

int32_t VoVFile::CopyElements(const void* stored, uint64_t storedBytes, void* buffer,
                              uint64_t bufferSize, uint32_t expectedSize, uint32_t limit)
{
    // Copies up to limit stored elements into buffer at a stride of expectedSize, cutting longer
    // elements and padding shorter ones with zeros. For stored size 300, expectedSize 332 and two
    // elements, 664 bytes are zeroed and 300 are copied into each slot. Empty or inconsistent
    // input gives 0.
    if (!stored || storedBytes < kArrayHead || expectedSize == 0) return 0;
    const uint8_t* s = static_cast<const uint8_t*>(stored);
    uint32_t size = ReadU32(s), count = ReadU32(s + 4);
    if (size == 0 || count == 0) return 0;
    // The elements must fit behind the 8-byte head; the 64-bit product cannot overflow.
    if (uint64_t(size) * count > storedBytes - kArrayHead) return 0;
    uint32_t copied = std::min(count, limit);
    if (uint64_t(copied) * expectedSize > bufferSize) return 0;
    uint8_t* b = static_cast<uint8_t*>(buffer);
    // Zeroing is needed only when elements grow, because shorter copies leave the tail of each
    // slot unwritten.
    if (size < expectedSize) memset(b, 0, size_t(copied) * expectedSize);
    uint32_t part = std::min(size, expectedSize);
    for (uint32_t i = 0; i < copied; ++i)
        memcpy(b + size_t(i) * expectedSize, s + kArrayHead + size_t(i) * size, part);
    return static_cast<int32_t>(copied);
}

int32_t VoVFile::ArrayToList(const void* array, VoLinkList* list)
{
    // Appends to the list without clearing it and trusts the array's head, so the array must come
    // from a checked source such as LoadRecord. If Add fails, -1 comes back and the elements
    // already added stay.
    const uint8_t* a = static_cast<const uint8_t*>(array);
    uint32_t size = ReadU32(a), count = ReadU32(a + 4);
    for (uint32_t i = 0; i < count; ++i) {
        LinkNode* node = list->Add(size);
        if (!node) return -1;
        memcpy(list->GetData(node), a + kArrayHead + size_t(i) * size, size);
    }
    return static_cast<int32_t>(count);
}

int32_t VoVFile::ListToArray(VoLinkList* list, void* buffer, uint32_t bufferSize)
{
    // Gives -1 for an empty list or for elements of mixed size. With a null buffer it returns only
    // the bytes needed; three 332-byte entries need 8 + 996 = 1004.
    LinkNode* first = list->GetFirst();
    if (!first) return -1;
    uint32_t size = list->GetDataSize(first);
    uint32_t count = 0;
    for (LinkNode* n = first; n; n = list->GetNext(n), ++count)
        if (list->GetDataSize(n) != size) return -1;
    uint64_t total = uint64_t(size) * count + kArrayHead;
    if (total > 0x7FFFFFFF) return -1;
    if (!buffer) return static_cast<int32_t>(total);
    if (bufferSize < total) return -1;
    uint8_t* b = static_cast<uint8_t*>(buffer);
    WriteU32(b, size);
    WriteU32(b + 4, count);
    b += kArrayHead;
    for (LinkNode* n = first; n; n = list->GetNext(n), b += size)
        memcpy(b, list->GetData(n), size);
    return static_cast<int32_t>(total);
}

int32_t VoVFile::WriteContainer(void* buffer, uint32_t size, const VFileRecordHead* head,
                                VoLinkList* directory)
{
    // The container is laid out as a 24-byte head, its total size, record count and table size,
    // then one 4-byte offset per record counted from the start of the data, then the records back
    // to back. Two records of 100 and 60 bytes give 36 + 8 + 160 = 204 bytes, with offsets 0 and
    // 100. An empty directory still gets four zero bytes. A null buffer asks for the size only;
    // otherwise the record count comes back.
    Hold list(m_listLock);
    uint64_t total = kContainerHead;
    uint32_t n = 0;
    for (LinkNode* r = directory->GetFirst(); r; r = directory->GetNext(r), ++n)
        total += 4 + uint64_t(directory->GetDataSize(r));
    if (n == 0) total = kContainerHead + 4;
    if (total > 0x7FFFFFFF) return -1;
    if (!buffer) return static_cast<int32_t>(total);
    if (size < total) return -1;
    uint8_t* b = static_cast<uint8_t*>(buffer);
    memset(b, 0, size_t(total));
    memcpy(b, head, sizeof *head);
    WriteU32(b + 24, static_cast<uint32_t>(total));
    WriteU32(b + 28, n);
    WriteU32(b + 32, 4 * n);
    uint8_t* table = b + kContainerHead;
    uint8_t* data = table + 4 * size_t(n);
    uint32_t offset = 0;
    for (LinkNode* r = directory->GetFirst(); r; r = directory->GetNext(r), table += 4) {
        uint32_t bytes = directory->GetDataSize(r);
        WriteU32(table, offset);
        memcpy(data + offset, directory->GetData(r), bytes);
        offset += bytes;
    }
    return static_cast<int32_t>(n);
}

int32_t VoVFile::ReadContainer(VoLinkList* directory, const void* container, uint32_t available)
{
    // The directory is emptied first, so any failure leaves it empty. Each record ends where the
    // next offset starts, and the last one ends at the end of the data.
    Hold list(m_listLock);
    directory->RemoveAll();
    if (available < kContainerHead) return -1;
    const uint8_t* c = static_cast<const uint8_t*>(container);
    uint64_t size = ReadU32(c + 24), n = ReadU32(c + 28), tableSize = ReadU32(c + 32);
    // Counts are widened to 64 bits, so 4 * n cannot overflow.
    if (size > available || size < kContainerHead || tableSize != 4 * n) return -1;
    // Everything below is measured against the container's own size.
    uint64_t dataStart = kContainerHead + 4 * n;
    if (dataStart > size) return -1;
    uint64_t dataSize = size - dataStart;
    const uint8_t* table = c + kContainerHead;
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t offset = ReadU32(table + 4 * i);
        uint64_t end = i + 1 < n ? ReadU32(table + 4 * (i + 1)) : dataSize;
        // Offsets must rise and stay inside; a record holds at least its head.
        if (offset > end || end > dataSize || end - offset < kRecordHead) {
            directory->RemoveAll();
            return -1;
        }
        const uint8_t* record = c + dataStart + offset;
        if (!Terminated(record, 16)) {
            directory->RemoveAll();
            return -1;
        }
        LinkNode* node = directory->Add(static_cast<uint32_t>(end - offset));
        if (!node) {
            directory->RemoveAll();
            return -1;
        }
        memcpy(directory->GetData(node), record, size_t(end - offset));
    }
    return static_cast<int32_t>(n);
}

int VoVFile::PutRecord(VoLinkList* directory, VoLinkList* list, int32_t key, int32_t type,
                       const char* name)
{
    // Names may have at most 14 characters so one fits with its terminator in the 16-byte head.
    // The first record with the same key and name is removed before the new one goes at the end of
    // the directory. If the list is empty, nothing is added and 0 comes back after that removal.
    if (!name || strlen(name) > 14) return 0;
    Hold hold(m_listLock);
    for (LinkNode* r = directory->GetFirst(); r; r = directory->GetNext(r)) {
        const VFileRecordHead* h = static_cast<const VFileRecordHead*>(directory->GetData(r));
        if (h->key == key && strncmp(h->name, name, 16) == 0) {
            directory->Remove(&r);
            break;
        }
    }
    VFileRecordHead head;
    memset(&head, 0, sizeof head);
    strcpy(head.name, name);
    head.key = key;
    head.type = type;
    int32_t bytes;
    // Type 2 nests the list as a container, treating it as a directory; every other type stores
    // the head followed by an element array.
    if (type == 2) {
        bytes = WriteContainer(nullptr, 0, &head, list);
        if (bytes < 0) return 0;
        LinkNode* node = directory->Add(static_cast<uint32_t>(bytes));
        if (!node) return 0;
        if (WriteContainer(directory->GetData(node), bytes, &head, list) < 0) {
            directory->Remove(&node);
            return 0;
        }
        return 1;
    }
    bytes = ListToArray(list, nullptr, 0);
    if (bytes < 0) return 0;
    LinkNode* node = directory->Add(kRecordHead + static_cast<uint32_t>(bytes));
    if (!node) return 0;
    uint8_t* r = static_cast<uint8_t*>(directory->GetData(node));
    memcpy(r, &head, sizeof head);
    // The node was sized from the first call, so this one fills it exactly.
    ListToArray(list, r + kRecordHead, bytes);
    return 1;
}

int32_t VoVFile::GetRecord(VoLinkList* directory, int32_t key, const char* name, void* buffer,
                           uint32_t expectedSize, uint32_t bufferSize)
{
    // With a null buffer it returns the element count, or 0 when the record is missing. With a
    // buffer it returns the number of elements copied, or -1. Only type 1 records, which are
    // arrays, are accepted.
    Hold hold(m_listLock);
    for (LinkNode* r = directory->GetFirst(); r; r = directory->GetNext(r)) {
        const VFileRecordHead* h = static_cast<const VFileRecordHead*>(directory->GetData(r));
        uint32_t bytes = directory->GetDataSize(r);
        if (bytes < kRecordHead || h->key != key || strncmp(h->name, name, 16) != 0) continue;
        if (h->type != 1 || bytes < kArrayRecordHead) return -1;
        const uint8_t* array = reinterpret_cast<const uint8_t*>(h) + kRecordHead;
        uint32_t size = ReadU32(array), count = ReadU32(array + 4);
        if (uint64_t(size) * count > bytes - kArrayRecordHead) return -1;
        // Every element starts with owner tag and id; anything smaller is
        // no element, and would let a tiny file ask for huge lists.
        if (count && size < kElementHead) return -1;
        if (!buffer) return static_cast<int32_t>(count);
        int32_t copied =
            CopyElements(array, bytes - kRecordHead, buffer, bufferSize, expectedSize, count);
        // Copying nothing is reported as failure; LoadRecord never asks for a copy when the count
        // is 0.
        return copied > 0 ? copied : -1;
    }
    return buffer ? -1 : 0;
}

uint32_t VoVFile::StoredElementSize(int32_t key, const char* name)
{
    // Returns the element size stored in the file's record, read from its array head; 0 means no
    // such record.
    Hold hold(m_listLock);
    for (LinkNode* r = m_directory.GetFirst(); r; r = m_directory.GetNext(r)) {
        const VFileRecordHead* h = static_cast<const VFileRecordHead*>(m_directory.GetData(r));
        if (m_directory.GetDataSize(r) < kArrayRecordHead || h->key != key ||
            strncmp(h->name, name, 16) != 0)
            continue;
        return ReadU32(reinterpret_cast<const uint8_t*>(h) + kRecordHead);
    }
    return 0;
}

int VoVFile::HasRecord(VoLinkList* directory, int32_t key, const char* name)
{
    // Looks in the directory as last built or read, not in the lists.
    Hold hold(m_listLock);
    for (LinkNode* r = directory->GetFirst(); r; r = directory->GetNext(r)) {
        const VFileRecordHead* h = static_cast<const VFileRecordHead*>(directory->GetData(r));
        if (directory->GetDataSize(r) >= kRecordHead && h->key == key &&
            strncmp(h->name, name, 16) == 0)
            return 1;
    }
    return 0;
}

// ===========================================================================
// Load and save

int VoVFile::SyncCounters(int direction)
{
    // Direction 1 copies the counters from the information record with id 0 into m_counters, as
    // after a load; any other value copies the other way, as before a save. Without that record,
    // or with a short one, nothing moves and 0 comes back.
    Hold store(m_storeLock);
    Hold list(m_listLock);
    LinkNode* node = FindNode(&m_proInfo, 0);
    if (!node || m_proInfo.GetDataSize(node) < sizeof(ProInfoRecord)) return 0;
    ProInfoRecord* info = static_cast<ProInfoRecord*>(m_proInfo.GetData(node));
    if (direction == 1)
        m_counters = info->counters;
    else
        info->counters = m_counters;
    return 1;
}

int VoVFile::BuildDirectory()
{
    Hold store(m_storeLock);
    Hold list(m_listLock);
    m_directory.RemoveAll();
    // The counters are stored in the information record before it is flattened, so the file
    // carries the current ones.
    SyncCounters(0);
    struct Source
    {
        VoLinkList* list;
        int32_t key;
        const char* name;
    };
    // The sources keep pointers into names, which stays in scope for the whole loop below.
    char names[16][16];
    std::vector<Source> sources = {{&m_proInfo, RECORD_KEY_PROINFO, "VFILE_PROINFO"},
                                   {&m_app, RECORD_KEY_APP, "VFILE_APP"},
                                   {&m_class, RECORD_KEY_CLASS, "VFILE_CLASS"},
                                   {&m_setList, RECORD_KEY_SETLIST, "VFILE_SETLIST"}};
    for (int32_t n = 0; n < 16; ++n) {
        AppSetName(names[n], n);
        sources.push_back({m_appSets[n], RECORD_KEY_APPSET, names[n]});
    }
    // An empty list yields no record but must not keep the lists after it
    // out of the file.
    int all = 1;
    for (const Source& s : sources)
        if (!PutRecord(&m_directory, s.list, s.key, 1, s.name)) all = 0;
    return all;
}

int VoVFile::CreateFolders(const char* path)
{
    VoPathname p;
    if (p.Set(nullptr, path ? path : m_path) != 0) return 0;
    // With the file name and extension cleared, Make yields the folder path whose folders are then
    // created.
    p.m_fname[0] = 0;
    p.m_ext[0] = 0;
    if (p.Make() != 0) return 0;
    return VoPathname::CreateDirs(p.m_path);
}

int VoVFile::Save(int32_t version, int32_t second, uint32_t* sum)
{
    // A version or second of 0 keeps the current one. The directory is rebuilt even when nothing
    // is written, for example when there is no path or saving is blocked.
    Hold store(m_storeLock);
    if (version) m_version = version;
    if (second) m_second = second;
    BuildDirectory();
    if (!m_path[0] || m_saveBlocked) return 0;
    VFileRecordHead head;
    memset(&head, 0, sizeof head);
    strcpy(head.name, "VFILE_PROFILE");
    head.key = RECORD_KEY_CONTAINER;
    head.type = 0;
    int32_t size = WriteContainer(nullptr, 0, &head, &m_directory);
    if (size < 0) return 0;
    uint32_t total = static_cast<uint32_t>(size) + sizeof(VFileHeader);
    uint8_t* buffer = static_cast<uint8_t*>(malloc(total));
    if (!buffer) return 0;
    VFileHeader header;
    VoFile::MakeHeader(&header, static_cast<uint32_t>(m_version), static_cast<uint32_t>(m_second),
                       ".pro");
    memcpy(buffer, &header, sizeof header);
    if (WriteContainer(buffer + sizeof header, size, &head, &m_directory) < 0) {
        free(buffer);
        return 0;
    }
    // Its result is not checked; a missing folder makes WriteReplacing fail instead.
    CreateFolders(m_path);
    // The sum covers the buffer in whole 4-byte words. Load only accepts a file whose sum matches
    // the one it is given, so callers keep this value, which is also kept in m_lastSaveSum.
    uint32_t s = VoFile::SumWords(buffer, total / 4);
    if (sum) *sum = s;
    int ok = VoRegFile::WriteReplacing(m_path, buffer, total);
    free(buffer);
    if (!ok) return 0;
    m_loaded = 0;
    m_lastSaveSum = s;
    m_hasSaveSum = 1;
    return 1;
}

int VoVFile::ElementTextsTerminated(int32_t key, const uint8_t* element, uint32_t size)
{
    struct Field
    {
        uint32_t offset, width;
    };
    // The offsets follow the record layouts. Every element has its owner at 0. App and class
    // entries have a key name at 28 (after owner, id, reserved and kind) and a text at 60. A
    // setting list has its name at 28. Information and category records have their name at 32. A
    // field that reaches past the loaded size is not checked.
    std::vector<Field> fields = {{0, 16}};
    switch (key) {
    case RECORD_KEY_APP:
    case RECORD_KEY_CLASS:
        fields.push_back({28, 32});
        fields.push_back({60, 260});
        break;
    case RECORD_KEY_SETLIST:
        fields.push_back({28, 32});
        break;
    default:
        fields.push_back({32, 32});
        break;
    }
    for (const Field& f : fields)
        if (f.offset + f.width <= size && !Terminated(element + f.offset, f.width)) return 0;
    return 1;
}

int VoVFile::LoadRecord(int32_t key, const char* name, uint32_t expectedSize, int32_t category)
{
    // A missing record, or one with no elements, counts as success and leaves the list as it was.
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    int32_t count = GetRecord(&m_directory, key, name, nullptr, 0, 0);
    if (count < 0) return 0;
    if (count == 0) return 1;
    VoLinkList* list;
    uint32_t size;
    switch (key) {
    case RECORD_KEY_APP:
        list = &m_app;
        size = sizeof(AppClassEntry);
        break;
    case RECORD_KEY_CLASS:
        list = &m_class;
        size = sizeof(AppClassEntry);
        break;
    case RECORD_KEY_SETLIST:
        list = &m_setList;
        size = sizeof(SetListEntry);
        break;
    case RECORD_KEY_PROINFO:
        list = &m_proInfo;
        size = sizeof(ProInfoRecord);
        break;
    case RECORD_KEY_APPSET:
        // Category records take their size from the caller, which must cover at least the element
        // head.
        if (category < 0 || category > 15 || expectedSize < kElementHead) return 0;
        list = m_appSets[category];
        size = expectedSize;
        break;
    default:
        return 0;
    }
    // StoredElementSize reads the first record with this key and name, the same one GetRecord
    // counted.
    const uint64_t stored = uint64_t(count) * StoredElementSize(key, name);
    if (uint64_t(count) * size > kLoadGrowth * stored + kLoadSlack) return 0;
    uint64_t bytes = uint64_t(count) * size + kArrayHead;
    // This cap also keeps the size within the uint32_t buffer size that GetRecord takes.
    if (bytes > 0x7FFFFFFF) return 0;
    uint8_t* array = static_cast<uint8_t*>(calloc(1, size_t(bytes)));
    if (!array) return 0;
    int32_t copied = GetRecord(&m_directory, key, name, array + kArrayHead, size, bytes);
    int ok = copied > 0;
    for (int32_t i = 0; ok && i < copied; ++i)
        ok = ElementTextsTerminated(key, array + kArrayHead + size_t(i) * size, size);
    // The list is replaced only after every element has passed the text check, so a bad record
    // leaves the old list in place.
    if (ok) {
        // The head is rewritten with the program's element size, which ArrayToList then uses.
        WriteU32(array, size);
        WriteU32(array + 4, static_cast<uint32_t>(copied));
        list->RemoveAll();
        ok = ArrayToList(array, list) >= 0;
    }
    free(array);
    return ok;
}

int32_t VoVFile::Load(const char* path, const VFileHeader* expected, const int32_t sizes[16],
                      uint32_t expectedSum)
{
    // Returns 0 when the path is too long or the file cannot be read, -1 when it was read but is
    // not accepted, and 1 on success. Only success sets m_loaded. Pending changes are first saved
    // to the old path.
    Hold store(m_storeLock);
    char previous[MAX_PATH];
    // The old path is kept so that the sum of an implicit save can be matched against the new
    // path.
    strcpy(previous, m_path);
    uint32_t implicitSum = 0;
    bool savedHere = m_loaded && Save(0, 0, &implicitSum);

    m_loadError = 0;
    m_saveBlocked = 0;
    if (!path || strlen(path) >= sizeof m_path) {
        m_path[0] = 0;
        // With the path empty, a later Save writes nothing.
        m_loadError = ERROR_FILENAME_EXCED_RANGE;
        return 0;
    }
    strcpy(m_path, path);
    // The file this store has just written holds the sum of that write; the
    // caller could not know it yet.
    if (savedHere && lstrcmpiA(previous, m_path) == 0) expectedSum = implicitSum;

    void* data = nullptr;
    DWORD size = 0, error = 0;
    if (!VoRegFile::ReadShared(m_path, &data, &size, &error)) {
        m_loadError = error;
        // A profile that exists but is held by another program must survive.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) m_saveBlocked = 1;
        return 0;
    }
    const uint8_t* b = static_cast<const uint8_t*>(data);
    int32_t result = -1;
    const uint32_t minimum = sizeof(VFileHeader) + kContainerHead;
    do {
        if (size < minimum) break;
        // The order of these checks matters. The sum and header come first. The container's own
        // size plus the header must then equal the file size exactly. Only after that is the
        // directory read.
        if (VoFile::SumWords(b, size / 4) != expectedSum) break;
        if (!VoFile::CheckHeader(reinterpret_cast<const VFileHeader*>(b), expected)) break;
        const uint8_t* c = b + sizeof(VFileHeader);
        if (uint64_t(ReadU32(c + 24)) + sizeof(VFileHeader) != size) break;
        if (!Terminated(c, 16) || strcmp(reinterpret_cast<const char*>(c), "VFILE_PROFILE") != 0)
            break;
        int32_t key;
        memcpy(&key, c + 16, 4);
        if (key != RECORD_KEY_CONTAINER) break;
        if (ReadContainer(&m_directory, c, size - sizeof(VFileHeader)) < 0) break;
        // The information record is loaded first so its counters are in m_counters before the
        // other lists.
        if (!LoadRecord(RECORD_KEY_PROINFO, "VFILE_PROINFO", sizeof(ProInfoRecord), 0)) break;
        SyncCounters(1);
        if (!LoadRecord(RECORD_KEY_APP, "VFILE_APP", sizeof(AppClassEntry), 0) ||
            !LoadRecord(RECORD_KEY_CLASS, "VFILE_CLASS", sizeof(AppClassEntry), 0) ||
            !LoadRecord(RECORD_KEY_SETLIST, "VFILE_SETLIST", sizeof(SetListEntry), 0))
            break;
        bool ok = true;
        for (int32_t n = 0; ok && n < 16; ++n) {
            // A size of 0 skips that category, while a negative size fails the whole load. The
            // lists loaded before a failure stay replaced.
            if (!sizes || sizes[n] == 0) continue;
            if (sizes[n] < 0) {
                ok = false;
                break;
            }
            char name[16];
            AppSetName(name, n);
            ok = LoadRecord(RECORD_KEY_APPSET, name, static_cast<uint32_t>(sizes[n]), n) != 0;
        }
        if (!ok) break;
        result = 1;
    } while (false);
    free(data);
    if (result == 1) m_loaded = 1;
    return result;
}

int VoVFile::HasAppSetRecord(int32_t key, int32_t category)
{
    // Checks the directory, which reflects the last Save or Load, and not the live list.
    if (category < 0 || category > 15) return 0;
    char name[16];
    AppSetName(name, category);
    return HasRecord(&m_directory, key, name);
}

int VoVFile::GetLastSaveSum(uint32_t* sum)
{
    // Gives 0 until a save has succeeded.
    Hold store(m_storeLock);
    if (sum) *sum = m_lastSaveSum;
    return m_hasSaveSum;
}

DWORD VoVFile::GetLoadError()
{
    Hold store(m_storeLock);
    return m_loadError;
}

int VoVFile::IsSaveBlocked()
{
    Hold store(m_storeLock);
    return m_saveBlocked;
}

// ===========================================================================
// Lists, counters, positions

VoLinkList* VoVFile::GetList(int32_t type)
{
    // The information list has no type here, so null comes back for it as for any unknown type.
    switch (type) {
    case LIST_APP:
        return &m_app;
    case LIST_CLASS:
        return &m_class;
    case LIST_SETLIST:
        return &m_setList;
    default:
        if (type >= LIST_APPSET && type < LIST_APPSET + 16) return m_appSets[type - LIST_APPSET];
        return nullptr;
    }
}

int32_t VoVFile::CounterIndex(int32_t type)
{
    // App, class and setting-list types map to type - 1 and the category types to 3 onward,
    // filling the 19 counters. LIST_APPSET + 5 gives 8.
    if (type >= LIST_APP && type <= LIST_SETLIST) return type - 1;
    if (type >= LIST_APPSET && type < LIST_APPSET + 16) return 3 + type - LIST_APPSET;
    return -1;
}

int32_t VoVFile::GetIdCounter(int32_t type)
{
    Hold store(m_storeLock);
    int32_t i = CounterIndex(type);
    // An unknown type reads as 1.
    return i < 0 ? 1 : m_counters.counter[i];
}

int32_t VoVFile::GetEntryCount(int32_t type)
{
    // Negative ids, ids at or above the list's counter, and duplicates are not counted. For ids 0,
    // 2, 2 and 7 with a counter of 5, the count is 2.
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = GetList(type);
    if (!list) return 0;
    int32_t counter = m_counters.counter[CounterIndex(type)];
    // Distinct ids below the counter, counted without walking up to a
    // counter that a file may have made huge.
    std::vector<int32_t> ids;
    for (LinkNode* n = list->GetFirst(); n; n = list->GetNext(n)) {
        int32_t id = IdOf(list->GetData(n));
        if (id >= 0 && id < counter) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return static_cast<int32_t>(std::unique(ids.begin(), ids.end()) - ids.begin());
}

void* VoVFile::GetEntryAt(int32_t type, int32_t position)
{
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = GetList(type);
    // A negative position is refused before it is turned into an unsigned index.
    if (!list || position < 0) return nullptr;
    return list->GetAt(static_cast<uint32_t>(position));
}

LinkNode* VoVFile::FindNode(VoLinkList* list, int32_t id)
{
    // Takes no lock itself; every caller holds the list lock. Elements too short to hold an id are
    // passed over, and the first match wins.
    for (LinkNode* n = list->GetFirst(); n; n = list->GetNext(n))
        if (list->GetDataSize(n) >= kElementHead && IdOf(list->GetData(n)) == id) return n;
    return nullptr;
}

int32_t VoVFile::GetEntryIndex(int32_t type, int32_t id)
{
    // An invalid type gives 0, while an id not found gives -1.
    if (type < LIST_APP || type > LIST_SETLIST) return 0;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = GetList(type);
    int32_t i = 0;
    for (LinkNode* n = list->GetFirst(); n; n = list->GetNext(n), ++i)
        if (IdOf(list->GetData(n)) == id) return i;
    return -1;
}

int32_t VoVFile::GetAppSetIndex(int32_t category, int32_t id)
{
    if (category < 0 || category > 15) return -1;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = m_appSets[category];
    int32_t i = 0;
    for (LinkNode* n = list->GetFirst(); n; n = list->GetNext(n), ++i)
        if (IdOf(list->GetData(n)) == id) return i;
    return -1;
}

void* VoVFile::FindEntry(int32_t type, int32_t id)
{
    if (type < LIST_APP || type > LIST_SETLIST) return nullptr;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = GetList(type);
    return list->GetData(FindNode(list, id));
}

AppSetRecord* VoVFile::FindAppSet(int32_t id, int32_t category)
{
    if (category < 0 || category > 15) return nullptr;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = m_appSets[category];
    return static_cast<AppSetRecord*>(list->GetData(FindNode(list, id)));
}

int VoVFile::DeleteEntry(int32_t type, int32_t id)
{
    // Ids of 0 or below are refused, so the id-0 element that FindByName and ResolveAppSet fall
    // back to cannot be removed here.
    if (id <= 0) return 0;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = GetList(type);
    if (!list) return 0;
    LinkNode* node = FindNode(list, id);
    if (!node) return 0;
    list->Remove(&node);
    return 1;
}

// ===========================================================================
// Adding

int32_t VoVFile::FindFreeId(VoLinkList* list, int32_t counter)
{
    // The lowest free id never exceeds the element count, so the bitmap
    // needs no more bits than that, whatever counter a file brought.
    uint64_t words = (counter > 0 ? uint64_t(counter) / 32 : 0) + 1;
    uint64_t needed = uint64_t(list->GetCount()) / 32 + 1;
    words = std::min(words, needed);
    uint32_t* bitmap = static_cast<uint32_t*>(calloc(size_t(words), 4));
    if (!bitmap) return -1;
    for (LinkNode* n = list->GetFirst(); n; n = list->GetNext(n)) {
        int32_t id = IdOf(list->GetData(n));
        // Ids from a file may be negative or far out: they take no bit.
        if (id < 0 || uint64_t(id) / 32 >= words) continue;
        bitmap[id / 32] |= BitMask(id % 32);
    }
    int32_t found = -1;
    for (uint64_t w = 0; w < words && found < 0; ++w)
        for (int b = 0; b < 32; ++b)
            if (!(bitmap[w] & BitMask(b))) {
                found = static_cast<int32_t>(w * 32 + b);
                break;
            }
    free(bitmap);
    return found;
}

// Looks for a free id with the counter at counterIndex, then adds a zeroed element with that id at
// offset 16. On failure *id is -1 and null comes back. Callers fill the other fields and raise the
// counter.
void* VoVFile::AddElement(VoLinkList* list, uint32_t size, int32_t* id, int32_t counterIndex)
{
    *id = FindFreeId(list, m_counters.counter[counterIndex]);
    if (*id < 0) return nullptr;
    LinkNode* node = list->Add(size);
    if (!node) {
        *id = -1;
        return nullptr;
    }
    void* element = list->GetData(node);
    memset(element, 0, size);
    memcpy(static_cast<uint8_t*>(element) + 16, id, 4);
    return element;
}

// The fields an application and a window-class entry share.
static void FillEntry(AppClassEntry* e, int32_t kind, const char* keyName, const char* owner,
                      const char* text)
{
    // Each text is cut at a character boundary to its field and terminated.
    CopyText(e->owner, sizeof e->owner, owner);
    e->kind = kind;
    CopyText(e->keyName, sizeof e->keyName, keyName);
    CopyText(e->text, sizeof e->text, text);
    e->format = ELEMENT_FORMAT;
}

int32_t VoVFile::AddApp(const char* keyName, const char* owner, const char* path)
{
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    int32_t id;
    AppClassEntry* e =
        static_cast<AppClassEntry*>(AddElement(&m_app, sizeof(AppClassEntry), &id, 0));
    if (!e) return -1;
    FillEntry(e, ENTRY_KIND_APP, keyName, owner, path);
    RaiseCounter(m_counters.counter[0]);
    return id;
}

int32_t VoVFile::AddClass(const char* keyName, const char* owner, const char* className)
{
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    int32_t id;
    AppClassEntry* e =
        static_cast<AppClassEntry*>(AddElement(&m_class, sizeof(AppClassEntry), &id, 1));
    if (!e) return -1;
    FillEntry(e, ENTRY_KIND_CLASS, keyName, owner, className);
    // The class counter moves only when the new id reaches it; AddApp, AddSetList and AddAppSet
    // raise theirs each time.
    if (id >= m_counters.counter[1]) RaiseCounter(m_counters.counter[1]);
    return id;
}

int32_t VoVFile::AddSetList(const char* name, const char* owner)
{
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    int32_t id;
    SetListEntry* e =
        static_cast<SetListEntry*>(AddElement(&m_setList, sizeof(SetListEntry), &id, 2));
    if (!e) return -1;
    CopyText(e->owner, sizeof e->owner, owner);
    e->version = m_version;
    CopyText(e->name, sizeof e->name, name);
    e->format = ELEMENT_FORMAT;
    RaiseCounter(m_counters.counter[2]);
    return id;
}

int32_t VoVFile::AddAppSet(const char* name, uint32_t size, int32_t recordVersion, int32_t category,
                           const char* owner)
{
    // The size must cover the category record head; the data behind it stays zeroed, as AddElement
    // left it.
    if (category < 0 || category > 15 || size < sizeof(AppSetRecord)) return -1;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    int32_t id;
    AppSetRecord* e =
        static_cast<AppSetRecord*>(AddElement(m_appSets[category], size, &id, 3 + category));
    if (!e) return -1;
    CopyText(e->owner, sizeof e->owner, owner);
    e->version = m_version;
    e->category = category;
    CopyText(e->name, sizeof e->name, name);
    e->format = ELEMENT_FORMAT;
    e->recordVersion = recordVersion;
    RaiseCounter(m_counters.counter[3 + category]);
    return id;
}

int32_t VoVFile::AddProInfo(int32_t value)
{
    // The zeroed record keeps id 0, the one SyncCounters looks for. No counter is raised, and 0 is
    // returned as that id.
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    LinkNode* node = m_proInfo.Add(sizeof(ProInfoRecord));
    if (!node) return -1;
    ProInfoRecord* e = static_cast<ProInfoRecord*>(m_proInfo.GetData(node));
    memset(e, 0, sizeof *e);
    strcpy(e->owner, "not usede");
    e->version = m_version;
    strcpy(e->name, "config");
    e->format = ELEMENT_FORMAT;
    e->value = value;
    return 0;
}

// ===========================================================================
// Names and texts

int32_t VoVFile::FindIdByName(const char* name, int32_t type, const char* owner)
{
    if (type < LIST_APP || type > LIST_SETLIST || !name || !owner) return -1;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = GetList(type);
    for (LinkNode* n = list->GetFirst(); n; n = list->GetNext(n)) {
        uint8_t* e = static_cast<uint8_t*>(list->GetData(n));
        // The owner is compared over its full 16 bytes and the name, at offset 28, over 32.
        if (strncmp(reinterpret_cast<char*>(e), owner, 16) != 0) continue;
        if (type == LIST_APP || type == LIST_CLASS) {
            int32_t kind = type == LIST_APP ? ENTRY_KIND_APP : ENTRY_KIND_CLASS;
            memcpy(e + 24, &kind, 4);
        }
        if (strncmp(reinterpret_cast<char*>(e + 28), name, 32) == 0) return IdOf(e);
    }
    return -1;
}

int32_t VoVFile::FindAppSetId(const char* name, int32_t category, const char* owner)
{
    if (category < 0 || category > 15 || !name || !owner) return -1;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = m_appSets[category];
    for (LinkNode* n = list->GetFirst(); n; n = list->GetNext(n)) {
        const AppSetRecord* r = static_cast<const AppSetRecord*>(list->GetData(n));
        // The category field stored in the record must match too, not just the list the record
        // sits in.
        if (r->category == category && strncmp(r->owner, owner, 16) == 0 &&
            strncmp(r->name, name, 32) == 0)
            return r->id;
    }
    return -1;
}

int VoVFile::SetEntryText(int32_t type, int32_t id, const char* text)
{
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = GetList(type);
    // The caller's text is never touched, not even when the type is wrong.
    if (!list) return 0;
    LinkNode* node = FindNode(list, id);
    if (!node) return 0;
    // Only application and class entries have a text. For other lists the entry is found, left
    // unchanged, and 1 is still returned.
    if (type == LIST_APP || type == LIST_CLASS)
        CopyText(static_cast<AppClassEntry*>(list->GetData(node))->text, 260, text);
    return 1;
}

int VoVFile::SetEntryName(int32_t type, int32_t id, const char* name)
{
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = GetList(type);
    if (!list) return 0;
    LinkNode* node = FindNode(list, id);
    if (!node) return 0;
    char* e = static_cast<char*>(list->GetData(node));
    // Application, class and setting-list entries keep their name at offset 28; category records
    // keep it at 32.
    if (type >= LIST_APP && type <= LIST_SETLIST)
        CopyText(e + 28, 32, name);
    else
        CopyText(e + 32, 32, name);
    return 1;
}

// ===========================================================================
// Setting lists

int VoVFile::SetAppSetIds(int32_t setListId, const int32_t ids[16])
{
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    LinkNode* node = FindNode(&m_setList, setListId);
    if (!node) return 0;
    // The array holds one record id for each of the sixteen categories.
    memcpy(static_cast<SetListEntry*>(m_setList.GetData(node))->recordIds, ids, 16 * 4);
    return 1;
}

int VoVFile::GetAppSetIds(int32_t setListId, int32_t ids[16])
{
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    LinkNode* node = FindNode(&m_setList, setListId);
    if (!node) return 0;
    SetListEntry* e = static_cast<SetListEntry*>(m_setList.GetData(node));
    for (int n = 0; n < 16; ++n)
        if (!FindNode(m_appSets[n], e->recordIds[n])) e->recordIds[n] = 0;
    memcpy(ids, e->recordIds, 16 * 4);
    return 1;
}

int VoVFile::LinkSetList(int classFlag, int32_t entryId, int32_t setListId)
{
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    // A non-zero flag picks the class list; zero picks the application list.
    VoLinkList* list = classFlag ? &m_class : &m_app;
    LinkNode* node = FindNode(list, entryId);
    if (!node) return 0;
    static_cast<AppClassEntry*>(list->GetData(node))->setListId = setListId;
    return 1;
}

// ===========================================================================
// Enumeration

int VoVFile::EnumEntries(int32_t type, VoEnumCallback callback, intptr_t value, void* data)
{
    if (type < LIST_APP || type > LIST_SETLIST || !callback) return 0;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = GetList(type);
    for (LinkNode* n = list->GetFirst(); n;) {
        // The next node is read before the callback runs. A callback returning 0 stops the walk
        // and makes the result 0.
        LinkNode* next = list->GetNext(n);
        if (!callback(list->GetData(n), value, data)) return 0;
        n = next;
    }
    return 1;
}

int VoVFile::EnumAppSets(VoEnumCallback callback, intptr_t value, void* data, int32_t category,
                         const char* owner)
{
    if (category < 0 || category > 15 || !callback || !owner) return 0;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    VoLinkList* list = m_appSets[category];
    for (LinkNode* n = list->GetFirst(); n;) {
        LinkNode* next = list->GetNext(n);
        AppSetRecord* r = static_cast<AppSetRecord*>(list->GetData(n));
        // Only records whose version has the store's high 16 bits reach the callback. 0x00030001
        // and 0x00030005 match a store at 0x00030002, while 0x00040001 does not.
        if ((uint32_t(r->version) >> 16) == (uint32_t(m_version) >> 16) &&
            r->category == category && strncmp(r->owner, owner, 16) == 0 &&
            !callback(r, value, data))
            return 0;
        n = next;
    }
    return 1;
}

// ===========================================================================
// Window look-up

namespace {

// The upper-cased file-name part of a text taken as a path.
void NamePart(const char* text, char* out)
{
    VoPathname p;
    out[0] = 0;
    if (p.Set(nullptr, text) != 0) return;
    // The whole path is upper-cased before it is split, so the comparisons in MatchName ignore
    // case.
    CharUpperBuffA(p.m_path, static_cast<DWORD>(strlen(p.m_path)));
    if (p.Split() != 0) return;
    strcpy(out, p.m_fname);
}

// The inner text of a part enclosed in double quotes, or null.
const char* QuotedInner(char* part)
{
    size_t l = strlen(part);
    // A part of only two characters is refused, so a bare pair of quotes never yields an empty
    // text. The closing quote is cut off in place.
    if (l <= 2 || part[0] != '"' || part[l - 1] != '"') return nullptr;
    part[l - 1] = 0;
    return part + 1;
}

// Substring search that only matches at character boundaries.
bool ContainsText(const char* haystack, const char* needle)
{
    size_t l = strlen(needle);
    // The search steps over two-byte characters whole, so a match never starts on a trail byte. An
    // empty needle always matches.
    for (const char* h = haystack; *h; h += VoPathname::IsLeadAt(h) ? 2 : 1)
        if (strncmp(h, needle, l) == 0) return true;
    return l == 0;
}

} // namespace

int VoVFile::MatchName(const char* query, const char* stored)
{
    if (!query || !stored) return 0;
    char q[256], s[256];
    NamePart(query, q);
    NamePart(stored, s);
    // A quoted query matches when its inner text appears in the stored name. Otherwise a quoted
    // stored name matches when its inner text appears in the query. Otherwise both names must be
    // equal. A stored "\"NOTE\"" matches a query NOTEPAD.
    const char* qi = QuotedInner(q);
    if (qi) return ContainsText(s, qi) ? 1 : 0;
    const char* si = QuotedInner(s);
    if (si) return ContainsText(q, si) ? 1 : 0;
    return lstrcmpA(q, s) == 0 ? 1 : 0;
}

AppClassEntry* VoVFile::FindByName(const char* name, VoLinkList* list, int32_t* id)
{
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    if (id) *id = 0;
    // The first entry in list order whose text matches wins, and entries shorter than
    // AppClassEntry are passed over.
    for (LinkNode* n = list->GetFirst(); n; n = list->GetNext(n)) {
        if (list->GetDataSize(n) < sizeof(AppClassEntry)) continue;
        AppClassEntry* e = static_cast<AppClassEntry*>(list->GetData(n));
        if (MatchName(name, e->text)) {
            if (id) *id = e->id;
            return e;
        }
    }
    // Without a match, the element with id 0 serves as the fallback and *id stays 0. Callers
    // therefore read an id of 0 as no real match.
    return static_cast<AppClassEntry*>(list->GetData(FindNode(list, 0)));
}

AppSetRecord* VoVFile::ResolveFrom(VoLinkList* list, const char* name, int32_t category,
                                   int refuseDisabled, int* noEntry)
{
    // Goes from entry to setting list, then to the list's record id for the category, then to the
    // category record. *noEntry is set only when not even the fallback entry exists. Any other
    // missing link, or a disabled entry when refused, gives null with *noEntry at 0.
    if (noEntry) *noEntry = 0;
    if (category < 0 || category > 15) return nullptr;
    Hold store(m_storeLock);
    Hold hold(m_listLock);
    AppClassEntry* entry = FindByName(name, list, nullptr);
    if (!entry) {
        if (noEntry) *noEntry = 1;
        return nullptr;
    }
    if (refuseDisabled && (entry->flags & ENTRY_FLAG_DISABLED)) return nullptr;
    LinkNode* setList = FindNode(&m_setList, entry->setListId);
    if (!setList || m_setList.GetDataSize(setList) < sizeof(SetListEntry)) return nullptr;
    int32_t recordId = static_cast<SetListEntry*>(m_setList.GetData(setList))->recordIds[category];
    return static_cast<AppSetRecord*>(
        m_appSets[category]->GetData(FindNode(m_appSets[category], recordId)));
}

AppSetRecord* VoVFile::ResolveFromApp(const char* name, int32_t category, int refuseDisabled,
                                      int* noEntry)
{
    return ResolveFrom(&m_app, name, category, refuseDisabled, noEntry);
}

AppSetRecord* VoVFile::ResolveFromClass(const char* name, int32_t category, int refuseDisabled,
                                        int* noEntry)
{
    return ResolveFrom(&m_class, name, category, refuseDisabled, noEntry);
}

AppSetRecord* VoVFile::ResolveAppSet(const char* appName, const char* className, int32_t category)
{
    if (category < 0 || category > 15) return nullptr;
    Hold store(m_storeLock);
    AppSetRecord* result = nullptr;
    // The application is tried first and then the "default" entry; a class name, when given,
    // replaces that result.
    if (appName) {
        result = ResolveFromApp(appName, category, 0, nullptr);
        if (!result) result = ResolveFromApp(kDefaultName, category, 0, nullptr);
    }
    if (className) {
        result = ResolveFromClass(className, category, 0, nullptr);
        if (!result) result = ResolveFromClass(kDefaultName, category, 0, nullptr);
    }
    // Category record 0 is the last fallback.
    if (!result) result = FindAppSet(0, category);
    return result;
}

AppSetRecord* VoVFile::ResolveEnabledAppSet(const char* appName, const char* className,
                                            int32_t category)
{
    if (!appName || !className) return nullptr;
    Hold store(m_storeLock);
    int noEntry = 0;
    // The application check only decides whether to go on. A resolvable record continues, and an
    // existing entry that yields nothing returns null. With no entry at all, "default" is tried
    // and its result ignored.
    if (!ResolveFromApp(appName, category, 1, &noEntry)) {
        if (!noEntry) return nullptr;
        ResolveFromApp(kDefaultName, category, 1, nullptr);
    }
    // The returned record comes from the class lookup alone, or from "default" when the class has
    // no entry.
    AppSetRecord* result = ResolveFromClass(className, category, 1, &noEntry);
    if (!result && noEntry) result = ResolveFromClass(kDefaultName, category, 1, nullptr);
    return result;
}

void VoVFile::WindowNames(HWND window, char* app, int appSize, char* cls, int clsSize)
{
    // Both buffers are emptied first, so a window whose names cannot be read gives empty strings.
    if (app && appSize) {
        app[0] = 0;
        m_findModule.GetWindowModule(window, app, appSize);
    }
    if (cls && clsSize) {
        cls[0] = 0;
        if (!GetClassNameA(window, cls, clsSize)) cls[0] = 0;
    }
}

AppSetRecord* VoVFile::ResolveAppSetForWindow(HWND window, int32_t category)
{
    char app[MAX_PATH], cls[MAX_PATH];
    Hold store(m_storeLock);
    WindowNames(window, app, sizeof app, cls, sizeof cls);
    return ResolveEnabledAppSet(app, cls, category);
}

uint32_t VoVFile::GetDisabledBits(HWND window)
{
    char app[MAX_PATH], cls[MAX_PATH];
    Hold store(m_storeLock);
    WindowNames(window, app, sizeof app, cls, sizeof cls);
    uint32_t bits = 0;
    // Bit 1 marks a disabled application and bit 2 a disabled class. Through FindByName's
    // fallback, the id-0 entry's flag counts when a name has no match.
    AppClassEntry* a = FindByName(app, &m_app, nullptr);
    if (a && (a->flags & ENTRY_FLAG_DISABLED)) bits |= 1;
    AppClassEntry* c = FindByName(cls, &m_class, nullptr);
    if (c && (c->flags & ENTRY_FLAG_DISABLED)) bits |= 2;
    return bits;
}

int VoVFile::IsClassListed(const char* className)
{
    Hold store(m_storeLock);
    int32_t id = 0;
    AppClassEntry* e = FindByName(className, &m_class, &id);
    // A match with id 0 is the fallback, so it does not count as listed.
    return e && id != 0 ? 1 : 0;
}

AppClassEntry* VoVFile::AddEntryForPath(const char* text, int appFlag, const char* owner,
                                        int32_t* id)
{
    if (id) *id = -1;
    VoPathname p;
    if (!text || p.Set(nullptr, text) != 0 || !p.m_fname[0]) return nullptr;
    Hold store(m_storeLock);
    VoLinkList* list = appFlag ? &m_app : &m_class;
    int32_t found = 0;
    // An existing match with a non-zero id is reused instead of added.
    AppClassEntry* e = FindByName(p.m_fname, list, &found);
    if (e && found != 0) {
        if (id) *id = found;
        return e;
    }
    // Both kinds use the file-name part as their key name. An application stores the whole text,
    // and a class stores the file-name part.
    int32_t added =
        appFlag ? AddApp(p.m_fname, owner, text) : AddClass(p.m_fname, owner, p.m_fname);
    if (added < 0) return nullptr;
    if (id) *id = added;
    return static_cast<AppClassEntry*>(FindEntry(appFlag ? LIST_APP : LIST_CLASS, added));
}

AppClassEntry* VoVFile::AddEntryForWindow(HWND window, int appFlag, const char* owner, int32_t* id)
{
    if (id) *id = -1;
    char name[MAX_PATH];
    Hold store(m_storeLock);
    if (appFlag)
        WindowNames(window, name, sizeof name, nullptr, 0);
    else
        WindowNames(window, nullptr, 0, name, sizeof name);
    // A window whose name cannot be read adds nothing.
    if (!name[0]) return nullptr;
    return AddEntryForPath(name, appFlag, owner, id);
}

// ===========================================================================
// Copies made under the lock

uint32_t VoVFile::CopyOut(const void* element, VoLinkList* list, void* buffer, uint32_t size)
{
    if (!element || !buffer) return 0;
    // Steps back VoLinkList::kHeaderSize from the element to its node to learn its stored size.
    // The element must therefore be data inside list, and at most size bytes are copied.
    const LinkNode* node = reinterpret_cast<const LinkNode*>(static_cast<const uint8_t*>(element) -
                                                             VoLinkList::kHeaderSize);
    uint32_t bytes = std::min(list->GetDataSize(node), size);
    memcpy(buffer, element, bytes);
    return bytes;
}

uint32_t VoVFile::CopyEntry(int32_t type, int32_t id, void* buffer, uint32_t size)
{
    Hold store(m_storeLock);
    VoLinkList* list = GetList(type);
    if (!list) return 0;
    Hold hold(m_listLock);
    // The entry is copied under the lock rather than handed out as a pointer into the list.
    return CopyOut(list->GetData(FindNode(list, id)), list, buffer, size);
}

uint32_t VoVFile::CopyAppSet(const char* appName, const char* className, int32_t category,
                             void* buffer, uint32_t size)
{
    if (category < 0 || category > 15) return 0;
    Hold store(m_storeLock);
    // The lookup and the copy happen under one hold of the store lock, so the record copied is the
    // one just resolved.
    return CopyOut(ResolveAppSet(appName, className, category), m_appSets[category], buffer, size);
}

uint32_t VoVFile::CopyEnabledAppSet(const char* appName, const char* className, int32_t category,
                                    void* buffer, uint32_t size)
{
    if (category < 0 || category > 15) return 0;
    Hold store(m_storeLock);
    return CopyOut(ResolveEnabledAppSet(appName, className, category), m_appSets[category], buffer,
                   size);
}

uint32_t VoVFile::CopyAppSetForWindow(HWND window, int32_t category, void* buffer, uint32_t size)
{
    if (category < 0 || category > 15) return 0;
    Hold store(m_storeLock);
    // The window's names are read and the record resolved and copied within one hold of the store
    // lock.
    return CopyOut(ResolveAppSetForWindow(window, category), m_appSets[category], buffer, size);
}
