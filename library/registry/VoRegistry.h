#pragma once

#include <windows.h>

// Keys and string values under HKEY_CURRENT_USER\Software\Vorlanthe\<application>.
// Failures show nothing: they come back as a null key, 0 or -1.
class VoRegistry
{
public:
    // Keys are opened and created with KEY_ALL_ACCESS. created := 1 when the key is new.
    HKEY CreateKey(HKEY root, const char* path, int* created);
    HKEY OpenKey(HKEY root, const char* path);
    int CloseKey(HKEY key);
    // Removes the sub key with its values; 1 on success.
    int DeleteKey(HKEY key, const char* subKey);
    // Removes the sub key with all its sub keys and values; 1 on success.
    int DeleteTree(HKEY key, const char* subKey);

    // Returns size, or 0 on failure.
    DWORD SetValue(HKEY key, const char* name, DWORD type, DWORD size, const void* data);
    // Bytes read; 0 when the value is missing, of another type or larger than the buffer.
    DWORD QueryValue(HKEY key, const char* name, DWORD type, void* buffer, DWORD size);

    // "Software\Vorlanthe\<application>[\<subKey>]"; create != 0 creates the
    // key and sets *create to 1 when it is new, 0 when it existed.
    HKEY OpenAppKey(HKEY root, const char* application, const char* subKey, int* create);
    HKEY OpenUserAppKey(const char* application, const char* subKey, int* create);

    enum
    {
        kStringSize = 260
    };
    // A REG_SZ value into a buffer of kStringSize bytes, always terminated.
    // Returns its length, or -1 (buffer empty) when the value is missing, not
    // REG_SZ or does not fit.
    int GetString(HKEY key, const char* name, char* buffer);
    // Returns the length written, or -1 on failure.
    int SetString(HKEY key, const char* name, const char* text);
};
