#pragma once

// The boundary between the host and each plug-in: one exported entry,
// "RfEntry", that takes a request record. The layouts are fixed for each
// bitness; both sides are built separately and must agree byte for byte.
#include <windows.h>
#include <cstddef>
#include <cstdint>

enum PluginCommand : int32_t
{
    RF_START = 0,    // data: PluginStartInfo
    RF_STOP = 1,     // data: one pointer-sized 0
    RF_SETTINGS = 2, // data: PluginSettingsInfo
    RF_QUERY = 3,    // data: one pointer-sized 0
    RF_TRANSFER = 4, // data: PluginTransferInfo
};

enum PluginResult : int32_t
{
    RF_OK = 0,
    RF_ERR_FAILED = -1,   // wrong data size, no main object, or a failed command 2 to 4
    RF_ERR_COMMAND = -2,  // unknown command; also what a finished stop reports
    RF_ERR_SETTINGS = -3, // started without settings; inside plug-ins also "cancelled"
};

struct PluginRequest
{
    int32_t command;
    int32_t result; // written by the plug-in
    int32_t size;   // of the data block in bytes
    void* data;
};

// The callback entry a plug-in hands back in its start block.
typedef int32_t (*RmfCallbackFn)(void* object, intptr_t first, intptr_t second);

struct PluginStartInfo
{
    void* object;           // out: the plug-in's main object
    RmfCallbackFn callback; // out
    uint32_t threadId;      // out: thread A, to which the host posts
    int32_t hotkeyKey;      // in/out: virtual key of the Windows-key hotkey
    void* timer;            // the host's timer object
    void* application;      // the host's application object
    HINSTANCE instance;
    HWND mainWindow; // owner of the plug-in's boxes and target of its posts
    uint32_t mainThreadId;
    int32_t reserved1;
    void* reserved2;
    void* reserved3;
    char path[260]; // the plug-in's own file
};

struct PluginSettingsInfo
{
    void* reserved1;
    int32_t hotkeyKey; // in/out
    void* reserved2;
    char reserved3[260];
};

struct PluginTransferInfo
{
    void* reserved;
    int32_t mode; // 0 export, nonzero import
};

typedef int32_t (*RfEntryFn)(PluginRequest* request);

#ifdef _WIN64
static_assert(sizeof(PluginRequest) == 24 && offsetof(PluginRequest, data) == 16, "request");
static_assert(sizeof(PluginStartInfo) == 344, "start block");
static_assert(
    offsetof(PluginStartInfo, threadId) == 16 && offsetof(PluginStartInfo, hotkeyKey) == 20 &&
        offsetof(PluginStartInfo, timer) == 24 && offsetof(PluginStartInfo, mainWindow) == 48 &&
        offsetof(PluginStartInfo, mainThreadId) == 56 &&
        offsetof(PluginStartInfo, reserved1) == 60 && offsetof(PluginStartInfo, reserved2) == 64 &&
        offsetof(PluginStartInfo, reserved3) == 72 && offsetof(PluginStartInfo, path) == 80,
    "start block");
static_assert(sizeof(PluginSettingsInfo) == 288 && offsetof(PluginSettingsInfo, hotkeyKey) == 8 &&
                  offsetof(PluginSettingsInfo, reserved2) == 16 &&
                  offsetof(PluginSettingsInfo, reserved3) == 24,
              "settings block");
static_assert(sizeof(PluginTransferInfo) == 16 && offsetof(PluginTransferInfo, mode) == 8,
              "transfer block");
#else
static_assert(sizeof(PluginRequest) == 16 && offsetof(PluginRequest, data) == 12, "request");
static_assert(sizeof(PluginStartInfo) == 308, "start block");
static_assert(
    offsetof(PluginStartInfo, threadId) == 8 && offsetof(PluginStartInfo, hotkeyKey) == 12 &&
        offsetof(PluginStartInfo, timer) == 16 && offsetof(PluginStartInfo, mainWindow) == 28 &&
        offsetof(PluginStartInfo, mainThreadId) == 32 &&
        offsetof(PluginStartInfo, reserved1) == 36 && offsetof(PluginStartInfo, reserved2) == 40 &&
        offsetof(PluginStartInfo, reserved3) == 44 && offsetof(PluginStartInfo, path) == 48,
    "start block");
static_assert(sizeof(PluginSettingsInfo) == 272 && offsetof(PluginSettingsInfo, hotkeyKey) == 4 &&
                  offsetof(PluginSettingsInfo, reserved2) == 8 &&
                  offsetof(PluginSettingsInfo, reserved3) == 12,
              "settings block");
static_assert(sizeof(PluginTransferInfo) == 8 && offsetof(PluginTransferInfo, mode) == 4,
              "transfer block");
#endif
static_assert(offsetof(PluginRequest, result) == 4 && offsetof(PluginRequest, size) == 8,
              "request");
static_assert(offsetof(PluginStartInfo, callback) == sizeof(void*), "start block");

// Data sizes of this build.
const int32_t kPluginStartSize = sizeof(PluginStartInfo);
const int32_t kPluginSettingsSize = sizeof(PluginSettingsInfo);
const int32_t kPluginTransferSize = sizeof(PluginTransferInfo);
const int32_t kPluginStopSize = sizeof(void*); // stop and query
