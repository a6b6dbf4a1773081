#include "button/keys/VoVkName.h"

#include <cstring>

namespace {

// Codes without a Windows name keep a "VK_$xx" filler, so every code has
// exactly one name and the table can be indexed by code.
const char* const kNames[256] = {
    "VK_$00", "VK_LBUTTON", "VK_RBUTTON", "VK_CANCEL", // 0x00
    "VK_MBUTTON", "VK_XBUTTON1", "VK_XBUTTON2", "VK_$07", // 0x04
    "VK_BACK", "VK_TAB", "VK_$0A", "VK_$0B", // 0x08
    "VK_CLEAR", "VK_RETURN", "VK_$0E", "VK_$0F", // 0x0C
    "VK_SHIFT", "VK_CONTROL", "VK_MENU", "VK_PAUSE", // 0x10
    "VK_CAPITAL", "VK_KANA", "VK_$16", "VK_JUNJA", // 0x14
    "VK_FINAL", "VK_KANJI", "VK_$1A", "VK_ESCAPE", // 0x18
    "VK_CONVERT", "VK_NONCONVERT", "VK_ACCEPT", "VK_MODECHANGE", // 0x1C
    "VK_SPACE", "VK_PRIOR", "VK_NEXT", "VK_END", // 0x20
    "VK_HOME", "VK_LEFT", "VK_UP", "VK_RIGHT", // 0x24
    "VK_DOWN", "VK_SELECT", "VK_PRINT", "VK_EXECUTE", // 0x28
    "VK_SNAPSHOT", "VK_INSERT", "VK_DELETE", "VK_HELP", // 0x2C
    "VK_0", "VK_1", "VK_2", "VK_3", // 0x30
    "VK_4", "VK_5", "VK_6", "VK_7", // 0x34
    "VK_8", "VK_9", "VK_$3A", "VK_$3B", // 0x38
    "VK_$3C", "VK_$3D", "VK_$3E", "VK_$3F", // 0x3C
    "VK_$40", "VK_A", "VK_B", "VK_C", // 0x40
    "VK_D", "VK_E", "VK_F", "VK_G", // 0x44
    "VK_H", "VK_I", "VK_J", "VK_K", // 0x48
    "VK_L", "VK_M", "VK_N", "VK_O", // 0x4C
    "VK_P", "VK_Q", "VK_R", "VK_S", // 0x50
    "VK_T", "VK_U", "VK_V", "VK_W", // 0x54
    "VK_X", "VK_Y", "VK_Z", "VK_LWIN", // 0x58
    "VK_RWIN", "VK_APPS", "VK_$5E", "VK_SLEEP", // 0x5C
    "VK_NUMPAD0", "VK_NUMPAD1", "VK_NUMPAD2", "VK_NUMPAD3", // 0x60
    "VK_NUMPAD4", "VK_NUMPAD5", "VK_NUMPAD6", "VK_NUMPAD7", // 0x64
    "VK_NUMPAD8", "VK_NUMPAD9", "VK_MULTIPLY", "VK_ADD", // 0x68
    "VK_SEPARATOR", "VK_SUBTRACT", "VK_DECIMAL", "VK_DIVIDE", // 0x6C
    "VK_F1", "VK_F2", "VK_F3", "VK_F4", // 0x70
    "VK_F5", "VK_F6", "VK_F7", "VK_F8", // 0x74
    "VK_F9", "VK_F10", "VK_F11", "VK_F12", // 0x78
    "VK_F13", "VK_F14", "VK_F15", "VK_F16", // 0x7C
    "VK_F17", "VK_F18", "VK_F19", "VK_F20", // 0x80
    "VK_F21", "VK_F22", "VK_F23", "VK_F24", // 0x84
    "VK_$88", "VK_$89", "VK_$8A", "VK_$8B", // 0x88
    "VK_$8C", "VK_$8D", "VK_$8E", "VK_$8F", // 0x8C
    "VK_NUMLOCK", "VK_SCROLL", "VK_$92", "VK_$93", // 0x90
    "VK_$94", "VK_$95", "VK_$96", "VK_$97", // 0x94
    "VK_$98", "VK_$99", "VK_$9A", "VK_$9B", // 0x98
    "VK_$9C", "VK_$9D", "VK_$9E", "VK_$9F", // 0x9C
    "VK_LSHIFT", "VK_RSHIFT", "VK_LCONTROL", "VK_RCONTROL", // 0xA0
    "VK_LMENU", "VK_RMENU", "VK_BROWSER_BACK", "VK_BROWSER_FORWARD", // 0xA4
    "VK_BROWSER_REFRESH", "VK_BROWSER_STOP", "VK_BROWSER_SEARCH", "VK_BROWSER_FAVORITES", // 0xA8
    "VK_BROWSER_HOME", "VK_VOLUME_MUTE", "VK_VOLUME_DOWN", "VK_VOLUME_UP", // 0xAC
    "VK_MEDIA_NEXT_TRACK", "VK_MEDIA_PREV_TRACK", "VK_MEDIA_STOP", "VK_MEDIA_PLAY_PAUSE", // 0xB0
    "VK_LAUNCH_MAIL", "VK_LAUNCH_MEDIA_SELECT", "VK_LAUNCH_APP1", "VK_LAUNCH_APP2", // 0xB4
    "VK_$B8", "VK_$B9", "VK_OEM_1", "VK_OEM_PLUS", // 0xB8
    "VK_OEM_COMMA", "VK_OEM_MINUS", "VK_OEM_PERIOD", "VK_OEM_2", // 0xBC
    "VK_OEM_3", "VK_$C1", "VK_$C2", "VK_$C3", // 0xC0
    "VK_$C4", "VK_$C5", "VK_$C6", "VK_$C7", // 0xC4
    "VK_$C8", "VK_$C9", "VK_$CA", "VK_$CB", // 0xC8
    "VK_$CC", "VK_$CD", "VK_$CE", "VK_$CF", // 0xCC
    "VK_$D0", "VK_$D1", "VK_$D2", "VK_$D3", // 0xD0
    "VK_$D4", "VK_$D5", "VK_$D6", "VK_$D7", // 0xD4
    "VK_$D8", "VK_$D9", "VK_$DA", "VK_OEM_4", // 0xD8
    "VK_OEM_5", "VK_OEM_6", "VK_OEM_7", "VK_OEM_8", // 0xDC
    "VK_$E0", "VK_OEM_AX", "VK_OEM_102", "VK_ICO_HELP", // 0xE0
    "VK_ICO_00", "VK_PROCESSKEY", "VK_ICO_CLEAR", "VK_PACKET", // 0xE4
    "VK_$E8", "VK_OEM_RESET", "VK_OEM_JUMP", "VK_OEM_PA1", // 0xE8
    "VK_OEM_PA2", "VK_OEM_PA3", "VK_OEM_WSCTRL", "VK_OEM_CUSEL", // 0xEC
    "VK_OEM_ATTN", "VK_OEM_FINISH", "VK_OEM_COPY", "VK_OEM_AUTO", // 0xF0
    "VK_OEM_ENLW", "VK_OEM_BACKTAB", "VK_ATTN", "VK_CRSEL", // 0xF4
    "VK_EXSEL", "VK_EREOF", "VK_PLAY", "VK_ZOOM", // 0xF8
    "VK_NONAME", "VK_PA1", "VK_OEM_CLEAR", "VK_$FF", // 0xFC
};

const char* const kVkxNames[VoVkName::kVkxCount] = {
    "VKX_NON", "VKX_IMEON", "VKX_IMEOFF", "VKX_IMENOOPE",
    "VKX_IMEKANA", "VKX_IMEALPHA", "VKX_IMERET", "VKX_REPEAT",
};

// Keys that keybd_event must send with KEYEVENTF_EXTENDEDKEY. The right
// Windows key is deliberately not among them.
struct ExtendedTable
{
    uint8_t bytes[256];
    ExtendedTable() : bytes()
    {
        static const uint8_t codes[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                                        0x2D, 0x2E, 0x5B, 0x5D, 0x6F, 0x90, 0xA3, 0xA5};
        for (uint8_t code : codes)
            bytes[code] = 1;
    }
};

const ExtendedTable kExtended;

int FindIn(const char* const* table, int count, const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < count; ++i)
        if (strcmp(table[i], name) == 0) return i;
    return -1;
}

} // namespace

VoVkName::VoVkName() : m_names(kNames), m_vkxNames(kVkxNames), m_extended(kExtended.bytes) {}

int VoVkName::FindName(const char* name) const
{
    return FindIn(m_names, 256, name);
}

int VoVkName::FindVkx(const char* name) const
{
    return FindIn(m_vkxNames, kVkxCount, name);
}

int VoVkName::GetKeyCode(const char* name) const
{
    int code = FindName(name);
    if (code >= 0) return code;
    int index = FindVkx(name);
    return index >= 0 ? kVkxBase + index : -1;
}

int VoVkName::IsExtended(int code) const
{
    if (code < 0 || code >= 256) code = 0;
    return m_extended[code];
}

const char* VoVkName::NameOf(int code)
{
    return code >= 0 && code < 256 ? kNames[code] : nullptr;
}

const char* VoVkName::VkxNameOf(int index)
{
    return index >= 0 && index < kVkxCount ? kVkxNames[index] : nullptr;
}
