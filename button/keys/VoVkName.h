#pragma once

#include <cstdint>

// The fixed key names of the button settings text: "VK_" names indexed by
// virtual-key code, the eight "VKX_" steps of the key-event engine, and the
// keys that are typed as extended keys. Names compare case-sensitively.
class VoVkName
{
public:
    VoVkName();

    // Code 0-255 of a "VK_" name, -1 when none (or null).
    int FindName(const char* name) const;
    // Index 0-7 of a "VKX_" name, -1 when none (or null).
    int FindVkx(const char* name) const;
    // Code of a key name in a key step: the "VK_" code, else 256 + the
    // "VKX_" index, else -1.
    int GetKeyCode(const char* name) const;
    // 1 when the code is typed as an extended key; codes of 256 and above
    // read the entry of code 0.
    int IsExtended(int code) const;

    // The "VK_" name of a code (0-255), the "VKX_" name of an index (0-7);
    // null out of range.
    static const char* NameOf(int code);
    static const char* VkxNameOf(int index);

    static constexpr int kVkxBase = 256;
    static constexpr int kVkxCount = 8;

private:
    const char* const* m_names;
    const char* const* m_vkxNames;
    const uint8_t* m_extended;
};
