/*
 * Declares the wheel booster page, whose scroll, edit and check notifications feed the public
 * setters that bound, store and redisplay the record's timing and line values.
 */
#pragma once
// The wheel booster page: booster timing as a six-level preset or as three numbers, and the
// line limits of each axis.
#include "scroll/engine/SettingRecords.h"
#include "scroll/settings/CCategoryPage.h"

class CWbSet : public CCategoryPage
{
public:
    // Selects which timing value SetTiming writes; each has its own range, and interval and regrip
    // also bound each other.
    enum Timing
    {
        TIMING_INTERVAL,
        TIMING_REGRIP,
        TIMING_COUNT
    };
    // Selects which of the four line limits SetLines writes; each minimum is kept at or below the
    // maximum of its axis.
    enum Lines
    {
        LINES_VMIN,
        LINES_VMAX,
        LINES_HMIN,
        LINES_HMAX
    };

    CWbSet(WheelBoosterRecord* record, int32_t pageMessage, HINSTANCE instance, VoVFile* store,
           CRecordUsers* users, uint32_t threadId, uint32_t messageId);

    int OnSetActive(HWND page, void* user) override;
    int OnCheckBox(HWND page, void* user, int32_t id, int32_t state) override;
    int OnVScroll(HWND page, void* user, HWND control, int32_t id, int32_t position) override;
    int OnHScroll(HWND page, void* user, HWND control, int32_t id, int32_t position) override;
    int OnEditCommit(HWND page, void* user, HWND control, int32_t id, uint32_t value) override;

    void SetTiming(HWND page, Timing which, uint32_t value);
    void SetLines(HWND page, Lines which, uint32_t value);
    void ApplyPreset(HWND page, int32_t position);
    void EnableDetail(HWND page, int32_t flag);

private:
    WheelBoosterRecord* Record() const { return static_cast<WheelBoosterRecord*>(m_userValue); }
    void ShowTiming(HWND page);
    bool Dispatch(HWND page, int32_t id, uint32_t value);
};
