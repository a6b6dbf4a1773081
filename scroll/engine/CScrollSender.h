#pragma once
#include <windows.h>
#include <stdint.h>

// Turns a signed line amount of one axis into the scroll messages of the
// configured method, sent or posted to the scroll target, and holds back
// while too many sent messages are still being processed.
class CScrollSender
{
public:
    // Reads another process's standard scroll bar where GetScrollInfo cannot
    // (Wine keeps that data process-local): the hook library's
    // PxReadScrollInfo. Set once, before any sender runs; null: none.
    typedef int(__cdecl* ForeignScrollInfoReader)(HWND window, int bar, SCROLLINFO* info,
                                                  unsigned timeoutMs);
    static void SetForeignScrollInfoReader(ForeignScrollInfoReader reader);

    enum : uint32_t
    {
        kBusyFull = 0x1,
        kBusySlow = 0x2
    };

    explicit CScrollSender(int32_t axis);
    ~CScrollSender();
    CScrollSender(const CScrollSender&) = delete;
    CScrollSender& operator=(const CScrollSender&) = delete;

    int Bind(HWND top, HWND receiver, HWND control, int32_t axis, int read);
    int GetPosition(int32_t axis, SCROLLINFO* info);

    int PositionScrollV(int amount, uint32_t style);
    int PositionScrollH(int amount, uint32_t style);
    int LineScrollV(int amount, uint32_t style);
    int LineScrollH(int amount, uint32_t style);
    int MessageScroll(int vertical, int horizontal, uint32_t style);
    int WheelScroll(int amount, POINT cursor, uint32_t style);

    int16_t GetInFlight();
    uint32_t GetBusyBits();

private:
    int BarOf(int32_t axis) const;
    int ReadInfo(int bar);
    HWND GetReceiver(uint32_t style) const;
    int ScrollToPosition(int bar, int amount, int vertical, uint32_t style);
    int ScrollLines(int bar, int amount, int vertical, uint32_t style);
    int ScrollBoth(int vertical, int horizontal, uint32_t style);
    int SendScrollCode(int bar, int amount, int vertical, uint32_t style);
    int SendCodes(UINT message, int code, int n, uint32_t style);
    int PostCodes(UINT message, int code, int n, uint32_t style);
    int Wheel(int amount, POINT cursor, uint32_t style);
    int SendWheels(int n, int delta, POINT cursor, uint32_t style);
    static void CALLBACK OnSendDone(HWND window, UINT message, ULONG_PTR data, LRESULT result);

    static ForeignScrollInfoReader s_foreignReader;

    CRITICAL_SECTION m_lock;
    HWND m_top;
    HWND m_receiver;
    HWND m_control;
    SCROLLINFO m_info;
    int32_t m_axis;
    int16_t m_inFlight;
    int16_t m_reserved;
    uint32_t m_busy;
};
