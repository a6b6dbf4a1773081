/*
 * Thin wrappers over the Win32 registry API that turn its status codes into a null key, 0, 1 or
 * -1. OpenAppKey builds a path under a fixed software branch and either creates the key or only
 * opens it. GetString and SetString move REG_SZ values through a fixed buffer of kStringSize bytes
 * and make sure the text read is terminated.
 */
#include "library/registry/VoRegistry.h"

#include <cstring>
#include <string>

HKEY VoRegistry::CreateKey(HKEY root, const char* path, int* created)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    // The disposition tells a new key apart from one that already existed.
    if (created) *created = disposition == REG_CREATED_NEW_KEY ? 1 : 0;
    return key;
}

HKEY VoRegistry::OpenKey(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return nullptr;
    return key;
}

int VoRegistry::CloseKey(HKEY key)
{
    return RegCloseKey(key) == ERROR_SUCCESS ? 1 : 0;
}

int VoRegistry::DeleteKey(HKEY key, const char* subKey)
{
    return RegDeleteKeyA(key, subKey) == ERROR_SUCCESS ? 1 : 0;
}

int VoRegistry::DeleteTree(HKEY key, const char* subKey)
{
    // A null or empty sub key is refused before RegDeleteTreeA, which would otherwise delete
    // everything below key.
    if (!subKey || !*subKey) return 0; // never the whole key itself
    return RegDeleteTreeA(key, subKey) == ERROR_SUCCESS ? 1 : 0;
}

DWORD VoRegistry::SetValue(HKEY key, const char* name, DWORD type, DWORD size, const void* data)
{
    if (RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS)
        return 0;
    // The caller's size is returned, so success with a size of 0 looks like failure.
    return size;
}

DWORD VoRegistry::QueryValue(HKEY key, const char* name, DWORD type, void* buffer, DWORD size)
{
    DWORD actualType = 0;
    // size goes in as the buffer's capacity and comes back as the bytes stored. On a type mismatch
    // 0 is returned although the buffer may already hold the value.
    if (RegQueryValueExA(key, name, nullptr, &actualType, static_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        actualType != type)
        return 0;
    return size;
}

HKEY VoRegistry::OpenAppKey(HKEY root, const char* application, const char* subKey, int* create)
{
    // A null application still gives a path that ends in a backslash.
    std::string path = std::string("Software\\Vorlanthe\\") + (application ? application : "");
    if (subKey) path += std::string("\\") + subKey;
    // A nonzero *create creates the key and then holds 1 if it is new, 0 if it existed. A null
    // pointer or 0 only opens the key, which fails when it is missing.
    if (create && *create) return CreateKey(root, path.c_str(), create);
    return OpenKey(root, path.c_str());
}

HKEY VoRegistry::OpenUserAppKey(const char* application, const char* subKey, int* create)
{
    return OpenAppKey(HKEY_CURRENT_USER, application, subKey, create);
}

int VoRegistry::GetString(HKEY key, const char* name, char* buffer)
{
    if (!buffer) return -1;
    buffer[0] = '\0';
    DWORD type = 0;
    // size is the capacity on input and the bytes stored on return.
    DWORD size = kStringSize;
    // ERROR_MORE_DATA leaves a part of the value in the buffer: that is no path to use.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        buffer[0] = '\0';
        return -1;
    }
    // A value stored without its terminator is terminated here; one that
    // fills the whole buffer leaves no room for it and does not fit.
    if (size < kStringSize) {
        // For example, "abcd" stored without its terminator gives size 4, and buffer[4] ends the
        // text.
        buffer[size] = '\0';
    } else if (buffer[kStringSize - 1] != '\0') {
        buffer[0] = '\0';
        return -1;
    }
    // The length is counted up to the first terminator, which may come before size.
    return static_cast<int>(strlen(buffer));
}

int VoRegistry::SetString(HKEY key, const char* name, const char* text)
{
    if (!text) return -1;
    DWORD length = static_cast<DWORD>(strlen(text));
    // length+1 stores the terminator as well. Empty text therefore writes 1 byte and returns 0,
    // not -1.
    if (!SetValue(key, name, REG_SZ, length + 1, text)) return -1;
    return static_cast<int>(length);
}
