/*
 * Keeps the boomerang record of the working copy in step with its page. Edit commits and up-down
 * scrolls both reach Dispatch, which sends the edit's and the up-down's id of a field to one
 * setter. SetTime and SetOpacity clamp the value, store it, echo it to both controls and, for a
 * time, recompute the total. Check boxes set or clear the record's flags, and ALWAYS also greys
 * the time controls. OnSetActive reloads the page's controls from the record each time the page is
 * shown.
 */
#include "scroll/settings/CBmrngSet.h"
#include "scroll/resources/GlidexPages.h"

#include <initializer_list>

CBmrngSet::CBmrngSet(BoomerangRecord* record, int32_t pageMessage, HINSTANCE instance,
                     VoVFile* store, CRecordUsers* users, uint32_t threadId, uint32_t messageId)
    : CCategoryPage(&record->head, pageMessage, instance, store, users, threadId, messageId)
{}

void CBmrngSet::SetTime(HWND page, uint32_t* field, int editId, int upDownId, int32_t value)
{
    BoomerangRecord* r = Record();
    *field = uint32_t(Clamp(value, 0, 10000));
    ShowNumber(page, editId, upDownId, *field);
    // The total is the sum of the three times, shown divided by 1000 and truncated: 1500 + 3000 +
    // 499 gives 4999, shown as 4.
    r->totalTime = r->recognitionTime + r->clockTime + r->fadeTime;
    SetDlgItemInt(page, IDC_BM_TOTAL, r->totalTime / 1000, FALSE);
}

void CBmrngSet::SetOpacity(HWND page, int32_t value)
{
    // Held to 10..100: 5 becomes 10, and 150 becomes 100.
    Record()->opacity = uint32_t(Clamp(value, 10, 100));
    ShowNumber(page, IDC_BM_OPACITY, IDC_BM_OPACITY_UD, Record()->opacity);
}

void CBmrngSet::EnableTimes(HWND page, bool on)
{
    // The total's field is greyed together with the three times.
    for (int id : {IDC_BM_RECOG, IDC_BM_CLOCK, IDC_BM_FADE, IDC_BM_TOTAL})
        Enable(page, id, on);
}

void CBmrngSet::Dispatch(HWND page, int32_t id, int32_t value)
{
    BoomerangRecord* r = Record();
    // Ids that name no field of this page are ignored.
    switch (id) {
    case IDC_BM_RECOG:
    case IDC_BM_RECOG_UD:
        SetTime(page, &r->recognitionTime, IDC_BM_RECOG, IDC_BM_RECOG_UD, value);
        break;
    case IDC_BM_CLOCK:
    case IDC_BM_CLOCK_UD:
        SetTime(page, &r->clockTime, IDC_BM_CLOCK, IDC_BM_CLOCK_UD, value);
        break;
    case IDC_BM_FADE:
    case IDC_BM_FADE_UD:
        SetTime(page, &r->fadeTime, IDC_BM_FADE, IDC_BM_FADE_UD, value);
        break;
    case IDC_BM_OPACITY:
    case IDC_BM_OPACITY_UD:
        SetOpacity(page, value);
        break;
    default:
        break;
    }
}

int CBmrngSet::OnEditCommit(HWND page, void*, HWND, int32_t id, uint32_t value)
{
    // The unsigned value is read as signed before clamping, so a value above INT32_MAX turns
    // negative and is stored as the field's lower bound.
    Dispatch(page, id, int32_t(value));
    return 1;
}

int CBmrngSet::OnVScroll(HWND page, void*, HWND, int32_t id, int32_t position)
{
    Dispatch(page, id, position);
    return 1;
}

int CBmrngSet::OnCheckBox(HWND page, void*, int32_t id, int32_t state)
{
    if (id == IDC_BM_SHOW) {
        if (state == BST_CHECKED)
            Record()->flags |= BoomerangFlag::SHOW;
        else
            Record()->flags &= ~BoomerangFlag::SHOW;
    } else if (id == IDC_BM_ALWAYS) {
        // A popup that stays has no times to keep.
        if (state == BST_CHECKED)
            Record()->flags |= BoomerangFlag::ALWAYS;
        else
            Record()->flags &= ~BoomerangFlag::ALWAYS;
        EnableTimes(page, state != BST_CHECKED);
    }
    return 1;
}

int CBmrngSet::OnSetActive(HWND page, void*)
{
    BoomerangRecord* r = Record();
    Check(page, IDC_BM_SHOW, (r->flags & BoomerangFlag::SHOW) != 0);
    Check(page, IDC_BM_ALWAYS, (r->flags & BoomerangFlag::ALWAYS) != 0);
    EnableTimes(page, (r->flags & BoomerangFlag::ALWAYS) == 0);
    // The character limits match the ranges: five digits for 10000, three for 100.
    SetupNumber(page, IDC_BM_RECOG, IDC_BM_RECOG_UD, 5, 0, 10000);
    SetupNumber(page, IDC_BM_CLOCK, IDC_BM_CLOCK_UD, 5, 0, 10000);
    SetupNumber(page, IDC_BM_FADE, IDC_BM_FADE_UD, 5, 0, 10000);
    SetupNumber(page, IDC_BM_OPACITY, IDC_BM_OPACITY_UD, 3, 10, 100);
    ShowNumber(page, IDC_BM_RECOG, IDC_BM_RECOG_UD, r->recognitionTime);
    ShowNumber(page, IDC_BM_CLOCK, IDC_BM_CLOCK_UD, r->clockTime);
    ShowNumber(page, IDC_BM_FADE, IDC_BM_FADE_UD, r->fadeTime);
    ShowNumber(page, IDC_BM_OPACITY, IDC_BM_OPACITY_UD, r->opacity);
    // The total is shown as stored, not recomputed from the three times.
    SetDlgItemInt(page, IDC_BM_TOTAL, r->totalTime / 1000, FALSE);
    ShowRecord(page, IDC_BM_NAME, CATEGORY_BOOMERANG, IDC_BM_USERS);
    return 1;
}
