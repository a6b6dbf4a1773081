#include "library/ime/VoIme.h"

namespace {

#ifdef _WIN64
const char kFirstMessage[] = "VO_HPM_REQ64";
const char kSecondMessage[] = "VO_HPM_REQ";
#else
const char kFirstMessage[] = "VO_HPM_REQ";
const char kSecondMessage[] = "VO_HPM_NULL";
#endif

template <typename T>
T BindExport(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The hook library is another module: nothing it throws may leave through us.
template <typename Function, typename Record>
int CallRecord(Function function, Record* record)
{
    if (!function || !record) return 0;
    try {
        return function(record) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

VoIme::VoIme()
    : saved_(), current_(), firstMessage_(0), secondMessage_(0), module_(nullptr), getIme_(nullptr),
      setIme_(nullptr), setImeThread_(nullptr)
{}

int VoIme::Bind(UINT, HMODULE hookLibrary, DWORD noticeThread)
{
    firstMessage_ = RegisterWindowMessageA(kFirstMessage);
    secondMessage_ = RegisterWindowMessageA(kSecondMessage);
    module_ = hookLibrary;
    getIme_ = nullptr;
    setIme_ = nullptr;
    setImeThread_ = nullptr;
    if (!module_) return 1;
    getIme_ = BindExport<ImeGetFn>(module_, "GetIme");
    setIme_ = BindExport<ImeSetFn>(module_, "SetIme");
    setImeThread_ = BindExport<ImeThreadFn>(module_, "SetImeThread");
    // The hook library keeps a single notice thread: a binder that does not
    // handle the notices must not take them away from the one that does.
    if (setImeThread_ && noticeThread) {
        try {
            setImeThread_(noticeThread);
        } catch (...) {
        }
    }
    return 1;
}

int VoIme::GetIme(ImeStatus* record)
{
    return CallRecord(getIme_, record);
}

int VoIme::SetIme(const ImeStatus* record)
{
    return CallRecord(setIme_, record);
}
