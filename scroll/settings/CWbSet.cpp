/*
 * Edits a wheel booster record: the timing, and the minimum and maximum lines of each axis. Timing
 * comes either from a six-step slider that copies a preset row or, in detail mode, from three
 * number pairs. Each number edit or up-down move is routed by id to a setter that bounds the value
 * by its fixed range and its partner value, stores it and redisplays the group, so a corrected
 * value shows at once. The detail check box switches which of the slider and the number fields is
 * enabled.
 */
#include "scroll/settings/CWbSet.h"
#include "scroll/resources/GlidexPages.h"

#include <initializer_list>

#include <commctrl.h>

namespace {

struct Preset
{
    // One preset row holds the notch interval, regrip time and regrip count, all inside the ranges
    // OnSetActive gives the number fields.
    uint16_t interval, regrip, count;
};

// Each interval is at most half its regrip time, so a row is applied as it stands.
const Preset kPresets[6] = {{30, 330, 4},  {50, 360, 3},  {70, 420, 3},
                            {110, 480, 2}, {150, 540, 2}, {190, 600, 1}};

} // namespace

CWbSet::CWbSet(WheelBoosterRecord* record, int32_t pageMessage, HINSTANCE instance, VoVFile* store,
               CRecordUsers* users, uint32_t threadId, uint32_t messageId)
    : CCategoryPage(&record->head, pageMessage, instance, store, users, threadId, messageId)
{}

void CWbSet::ShowTiming(HWND page)
{
    WheelBoosterRecord* r = Record();
    ShowNumber(page, IDC_WB_INTERVAL, IDC_WB_INTERVAL_UD, r->notchInterval);
    ShowNumber(page, IDC_WB_REGRIP, IDC_WB_REGRIP_UD, r->regripTime);
    ShowNumber(page, IDC_WB_COUNT, IDC_WB_COUNT_UD, r->regripCount);
}

void CWbSet::SetTiming(HWND page, Timing which, uint32_t value)
{
    WheelBoosterRecord* r = Record();
    switch (which) {
    case TIMING_INTERVAL:
        // The interval is capped at half the regrip time before its own range is applied: with
        // regrip 300, an entry of 180 becomes 150.
        if (value > r->regripTime / 2u) value = r->regripTime / 2u;
        r->notchInterval = uint16_t(value < 10 ? 10 : value > 200 ? 200 : value);
        break;
    case TIMING_REGRIP:
        // Regrip is first raised to twice the interval: with interval 190, an entry of 320 becomes
        // 380.
        if (value < 2u * r->notchInterval) value = 2u * r->notchInterval;
        r->regripTime = uint16_t(value < 300 ? 300 : value > 999 ? 999 : value);
        break;
    case TIMING_COUNT:
        r->regripCount = uint16_t(value < 1 ? 1 : value > 5 ? 5 : value);
        break;
    }
    // All three are redisplayed, since the stored value may differ from what was entered.
    ShowTiming(page);
}

void CWbSet::SetLines(HWND page, Lines which, uint32_t value)
{
    WheelBoosterRecord* r = Record();
    // The line limit is clamped to 1..20 before it is held against its partner; with vertical max
    // 8, for example, a vertical min of 12 is stored as 8.
    uint16_t v = uint16_t(Clamp(int32_t(value), 1, 20));
    switch (which) {
    case LINES_VMIN:
        r->verticalMin = v > r->verticalMax ? r->verticalMax : v;
        break;
    case LINES_VMAX:
        r->verticalMax = v < r->verticalMin ? r->verticalMin : v;
        break;
    case LINES_HMIN:
        r->horizontalMin = v > r->horizontalMax ? r->horizontalMax : v;
        break;
    case LINES_HMAX:
        r->horizontalMax = v < r->horizontalMin ? r->horizontalMin : v;
        break;
    }
    ShowNumber(page, IDC_WB_VMIN, IDC_WB_VMIN_UD, r->verticalMin);
    ShowNumber(page, IDC_WB_VMAX, IDC_WB_VMAX_UD, r->verticalMax);
    ShowNumber(page, IDC_WB_HMIN, IDC_WB_HMIN_UD, r->horizontalMin);
    ShowNumber(page, IDC_WB_HMAX, IDC_WB_HMAX_UD, r->horizontalMax);
}

void CWbSet::ApplyPreset(HWND page, int32_t position)
{
    WheelBoosterRecord* r = Record();
    // The slider position is clamped to the six rows and written back to the slider, so the
    // record, the slider and the table index agree.
    int32_t level = Clamp(position, 0, 5);
    r->level = uint16_t(level);
    SendDlgItemMessageA(page, IDC_WB_LEVEL, TBM_SETPOS, TRUE, level);
    r->notchInterval = kPresets[level].interval;
    r->regripTime = kPresets[level].regrip;
    r->regripCount = kPresets[level].count;
    ShowTiming(page);
}

void CWbSet::EnableDetail(HWND page, int32_t flag)
{
    // The check state is stored as given, so any nonzero state counts as detail mode.
    Record()->detail = flag;
    const bool on = flag != 0;
    for (int id : {IDC_WB_INTERVAL, IDC_WB_REGRIP, IDC_WB_COUNT, IDC_WB_INTERVAL_UD,
                   IDC_WB_REGRIP_UD, IDC_WB_COUNT_UD, IDC_WB_TIME_GROUP})
        Enable(page, id, on);
    // Turning detail off keeps the numbers entered so far; while it is off, they change only when
    // the slider moves.
    Enable(page, IDC_WB_LEVEL, !on);
    Enable(page, IDC_WB_LEVEL_GROUP, !on);
}

int CWbSet::OnSetActive(HWND page, void*)
{
    WheelBoosterRecord* r = Record();
    SetupNumber(page, IDC_WB_INTERVAL, IDC_WB_INTERVAL_UD, 3, 10, 200);
    SetupNumber(page, IDC_WB_REGRIP, IDC_WB_REGRIP_UD, 3, 300, 999);
    SetupNumber(page, IDC_WB_COUNT, IDC_WB_COUNT_UD, 1, 1, 5);
    SetupNumber(page, IDC_WB_VMIN, IDC_WB_VMIN_UD, 2, 1, 20);
    SetupNumber(page, IDC_WB_VMAX, IDC_WB_VMAX_UD, 2, 1, 20);
    SetupNumber(page, IDC_WB_HMIN, IDC_WB_HMIN_UD, 2, 1, 20);
    SetupNumber(page, IDC_WB_HMAX, IDC_WB_HMAX_UD, 2, 1, 20);
    ShowTiming(page);
    ShowNumber(page, IDC_WB_VMIN, IDC_WB_VMIN_UD, r->verticalMin);
    ShowNumber(page, IDC_WB_VMAX, IDC_WB_VMAX_UD, r->verticalMax);
    ShowNumber(page, IDC_WB_HMIN, IDC_WB_HMIN_UD, r->horizontalMin);
    ShowNumber(page, IDC_WB_HMAX, IDC_WB_HMAX_UD, r->horizontalMax);
    // The slider's range is set to 0..5 before its position, to match the preset table.
    SendDlgItemMessageA(page, IDC_WB_LEVEL, TBM_SETRANGE, TRUE, MAKELONG(0, 5));
    SendDlgItemMessageA(page, IDC_WB_LEVEL, TBM_SETPOS, TRUE, r->level);
    Check(page, IDC_WB_DETAIL, r->detail != 0);
    EnableDetail(page, r->detail);
    ShowRecord(page, IDC_WB_NAME, CATEGORY_WHEEL_BOOSTER, IDC_WB_USERS);
    return 1;
}

bool CWbSet::Dispatch(HWND page, int32_t id, uint32_t value)
{
    // Returns whether the id belonged to a number pair; both callers ignore the result.
    switch (id) {
    case IDC_WB_INTERVAL:
    case IDC_WB_INTERVAL_UD:
        SetTiming(page, TIMING_INTERVAL, value);
        return true;
    case IDC_WB_REGRIP:
    case IDC_WB_REGRIP_UD:
        SetTiming(page, TIMING_REGRIP, value);
        return true;
    case IDC_WB_COUNT:
    case IDC_WB_COUNT_UD:
        SetTiming(page, TIMING_COUNT, value);
        return true;
    case IDC_WB_VMIN:
    case IDC_WB_VMIN_UD:
        SetLines(page, LINES_VMIN, value);
        return true;
    case IDC_WB_VMAX:
    case IDC_WB_VMAX_UD:
        SetLines(page, LINES_VMAX, value);
        return true;
    case IDC_WB_HMIN:
    case IDC_WB_HMIN_UD:
        SetLines(page, LINES_HMIN, value);
        return true;
    case IDC_WB_HMAX:
    case IDC_WB_HMAX_UD:
        SetLines(page, LINES_HMAX, value);
        return true;
    default:
        return false;
    }
}

int CWbSet::OnEditCommit(HWND page, void*, HWND, int32_t id, uint32_t value)
{
    Dispatch(page, id, value);
    return 1;
}

int CWbSet::OnVScroll(HWND page, void*, HWND, int32_t id, int32_t position)
{
    Dispatch(page, id, uint32_t(position));
    return 1;
}

int CWbSet::OnHScroll(HWND page, void*, HWND, int32_t id, int32_t position)
{
    // Only the level slider is horizontal; its position selects a preset row.
    if (id == IDC_WB_LEVEL) ApplyPreset(page, position);
    return 1;
}

int CWbSet::OnCheckBox(HWND page, void*, int32_t id, int32_t state)
{
    if (id == IDC_WB_DETAIL) EnableDetail(page, state);
    return 1;
}
