#pragma once

#include "hook/HookStateBlock.h"

#include <windows.h>
#include <cstdint>

// The hook library's IME functions, bound by name at run time, and the two
// carrier messages that take IME requests to other processes' windows (one
// for the hook library of each bitness).
class VoIme
{
public:
    // The hook library's exports are plain C functions (cdecl).
    typedef int (*ImeGetFn)(ImeStatus* record);
    typedef int (*ImeSetFn)(const ImeStatus* record);
    typedef int (*ImeThreadFn)(uint32_t threadId);

    VoIme();
    VoIme(const VoIme&) = delete;
    VoIme& operator=(const VoIme&) = delete;

    // Registers the carrier messages and binds "GetIme", "SetIme" and
    // "SetImeThread" from the hook library when it is given. The hook library
    // posts its IME notices to one thread only: pass that thread's id to
    // become it, or 0 to bind without taking the notices from their receiver.
    // The control message id is not used. Returns 1.
    int Bind(UINT controlMessage, HMODULE hookLibrary, DWORD noticeThread);

    // The hook library's IME state into the caller's record; 1, or 0 when the
    // function is not bound or failed.
    int GetIme(ImeStatus* record);
    // The caller's record into the hook library's IME request record; 1 or 0.
    int SetIme(const ImeStatus* record);

    // The carrier messages: "VO_HPM_REQ64" and "VO_HPM_REQ" in 64-bit builds,
    // "VO_HPM_REQ" and "VO_HPM_NULL" in 32-bit builds.
    UINT firstMessage() const { return firstMessage_; }
    UINT secondMessage() const { return secondMessage_; }
    bool bound() const { return getIme_ != nullptr; }

protected:
    ImeStatus saved_;
    ImeStatus current_;
    UINT firstMessage_;
    UINT secondMessage_;
    HMODULE module_;
    ImeGetFn getIme_;
    ImeSetFn setIme_;
    ImeThreadFn setImeThread_;
};
