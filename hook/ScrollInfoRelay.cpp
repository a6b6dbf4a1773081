// Reading another process's standard scroll bars through the hook that runs
// in the window's own thread. Wine keeps SB_VERT/SB_HORZ data process-local,
// so GetScrollInfo fails across processes there; Windows answers directly and
// never needs this.
//
// The requester sends the registered message with the bar in wParam and a
// sequence number in lParam; the hook calls GetScrollInfo locally and writes
// the answer into the slot that the sequence number selects in a small named
// mapping. The requester trusts an answer only when the slot carries its own
// sequence number.
#include "hook/grapnel.h"
#include "hook/HookSection.h"
#include "hook/HookGuard.h"

namespace {

const char kMessageName[] = "VO_HPM_SCROLLINFO";
const char kMappingName[] = "VoScrollInfo_HK96";

struct RelaySlot
{
    volatile LONG sequence;
    int32_t result;
    int32_t minimum;
    int32_t maximum;
    uint32_t page;
    int32_t position;
    int32_t trackPosition;
    int32_t reserved;
};

struct RelayTable
{
    volatile LONG nextSequence;
    int32_t reserved[7];
    RelaySlot slots[16];
};
static_assert(sizeof(RelaySlot) == 32 && sizeof(RelayTable) == 544, "relay layout");

UINT g_message;
HANDLE g_relayMapping;
RelayTable* volatile g_relay;

// create: the requester makes the mapping; the answering side only opens it.
RelayTable* Relay(bool create)
{
    if (g_relay) return g_relay;
    HANDLE mapping = create ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                 sizeof(RelayTable), kMappingName)
                            : OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kMappingName);
    if (!mapping) return nullptr;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(RelayTable));
    if (!view) {
        CloseHandle(mapping);
        return nullptr;
    }
    if (InterlockedCompareExchangePointer((void* volatile*)&g_relay, view, nullptr) != nullptr) {
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        return g_relay;
    }
    g_relayMapping = mapping;
    return (RelayTable*)view;
}

struct Answer
{
    HWND window;
    int bar;
    LONG sequence;
};

int __cdecl WriteAnswer(void* p)
{
    Answer* a = (Answer*)p;
    RelayTable* relay = Relay(false);
    if (!relay) return 0;
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    BOOL ok = GetScrollInfo(a->window, a->bar, &info);
    RelaySlot* slot = &relay->slots[a->sequence & 15];
    slot->result = ok ? 1 : 0;
    slot->minimum = info.nMin;
    slot->maximum = info.nMax;
    slot->page = info.nPage;
    slot->position = info.nPos;
    slot->trackPosition = info.nTrackPos;
    MemoryBarrier();
    slot->sequence = a->sequence;
    return 1;
}

struct Request
{
    RelaySlot* slot;
    LONG sequence;
    RelaySlot copy;
};

int __cdecl ReadAnswer(void* p)
{
    Request* r = (Request*)p;
    r->copy = *r->slot;
    MemoryBarrier();
    return r->slot->sequence == r->sequence && r->copy.sequence == r->sequence;
}

} // namespace

UINT ScrollInfoMessage()
{
    UINT id = g_message;
    if (!id) g_message = id = RegisterWindowMessageA(kMessageName);
    return id;
}

void AnswerScrollInfo(HWND window, WPARAM wParam, LPARAM lParam)
{
    // Both arguments come from another process: only a bar number and a
    // sequence number are taken from them.
    if (wParam != SB_HORZ && wParam != SB_VERT) return;
    Answer answer = {window, (int)wParam, (LONG)(uint32_t)lParam};
    if (answer.sequence == 0) return;
    VoGuardedCall(WriteAnswer, &answer, 0);
}

void CloseScrollInfoRelay()
{
    RelayTable* relay = g_relay;
    g_relay = nullptr;
    if (relay) UnmapViewOfFile(relay);
    if (g_relayMapping) CloseHandle(g_relayMapping);
    g_relayMapping = nullptr;
}

extern "C" int PXAPI PxReadScrollInfo(HWND window, int bar, SCROLLINFO* info, unsigned timeoutMs)
{
    if (!window || !info || info->cbSize < sizeof(SCROLLINFO) || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    UINT message = ScrollInfoMessage();
    RelayTable* relay = Relay(true);
    if (!message || !relay) return 0;
    if (timeoutMs > 5000) timeoutMs = 5000;
    LONG sequence = InterlockedIncrement(&relay->nextSequence);
    if (sequence == 0) sequence = InterlockedIncrement(&relay->nextSequence);
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(window, message, (WPARAM)bar, (LPARAM)(uint32_t)sequence,
                             SMTO_ABORTIFHUNG, timeoutMs, &ignored))
        return 0;
    Request request = {&relay->slots[sequence & 15], sequence, {}};
    if (!VoGuardedCall(ReadAnswer, &request, 0) || !request.copy.result) return 0;
    if (info->fMask & SIF_RANGE) {
        info->nMin = request.copy.minimum;
        info->nMax = request.copy.maximum;
    }
    if (info->fMask & SIF_PAGE) info->nPage = request.copy.page;
    if (info->fMask & SIF_POS) info->nPos = request.copy.position;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = request.copy.trackPosition;
    return 1;
}
