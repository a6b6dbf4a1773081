/*
 * Edits a hands-free record in place. Each edit commit or up-down move is routed by control id to
 * a setter that clamps the value, writes it into the record and redisplays the stored number, so
 * the page always shows what was kept. The three intervals keep fastest at or below slowest and
 * start between them, and each setter checks only against the values stored at that moment. Option
 * check boxes toggle single bits through a table the page's setup also reads, and showing the page
 * rebuilds every control from the record.
 */
#include "scroll/settings/CHfreeSet.h"
#include "scroll/resources/GlidexPages.h"

CHfreeSet::CHfreeSet(HandsFreeRecord* record, int32_t pageMessage, HINSTANCE instance,
                     VoVFile* store, CRecordUsers* users, uint32_t threadId, uint32_t messageId)
    : CCategoryPage(&record->head, pageMessage, instance, store, users, threadId, messageId)
{}

// The start is held to the limits only when it is set itself; the sheet's apply brings it
// back within them after a later change of a limit.
void CHfreeSet::SetStart(HWND page, int32_t value)
{
    HandsFreeRecord* r = Record();
    int32_t v = Clamp(value, 10, 10000);
    // Example: with fastest 50 and slowest 400, an entry of 5 is first raised to 10 and then to
    // 50, and an entry of 900 becomes 400.
    if (v < r->fastestInterval)
        v = r->fastestInterval;
    else if (v > r->slowestInterval)
        v = r->slowestInterval;
    r->startInterval = uint16_t(v);
    ShowNumber(page, IDC_HF_START, IDC_HF_START_UD, r->startInterval);
}

void CHfreeSet::SetSlowest(HWND page, int32_t value)
{
    HandsFreeRecord* r = Record();
    int32_t v = Clamp(value, 10, 10000);
    // Only fastest bounds slowest here; the start already stored is left as it is.
    if (v < r->fastestInterval) v = r->fastestInterval;
    r->slowestInterval = uint16_t(v);
    ShowNumber(page, IDC_HF_SLOWEST, IDC_HF_SLOWEST_UD, r->slowestInterval);
}

void CHfreeSet::SetFastest(HWND page, int32_t value)
{
    HandsFreeRecord* r = Record();
    int32_t v = Clamp(value, 10, 10000);
    // Mirror of SetSlowest: fastest may not pass slowest, so with slowest 300 an entry of 500 is
    // stored as 300.
    if (v > r->slowestInterval) v = r->slowestInterval;
    r->fastestInterval = uint16_t(v);
    ShowNumber(page, IDC_HF_FASTEST, IDC_HF_FASTEST_UD, r->fastestInterval);
}

void CHfreeSet::SetFactor(HWND page, int32_t value)
{
    // The factor's floor is 2, not 10 as for the intervals; the uint16_t cast is exact because the
    // clamp stops at 10000.
    Record()->factor = uint16_t(Clamp(value, 2, 10000));
    ShowNumber(page, IDC_HF_FACTOR, IDC_HF_FACTOR_UD, Record()->factor);
}

void CHfreeSet::SetMaxStep(HWND page, int32_t value)
{
    Record()->maxStep = uint16_t(Clamp(value, 1, 16));
    ShowNumber(page, IDC_HF_STEP, IDC_HF_STEP_UD, Record()->maxStep);
}

void CHfreeSet::Dispatch(HWND page, int32_t id, int32_t value)
{
    // The edit and the up-down of one pair share a setter; ids of other controls fall through with
    // nothing changed.
    switch (id) {
    case IDC_HF_START:
    case IDC_HF_START_UD:
        SetStart(page, value);
        break;
    case IDC_HF_SLOWEST:
    case IDC_HF_SLOWEST_UD:
        SetSlowest(page, value);
        break;
    case IDC_HF_FASTEST:
    case IDC_HF_FASTEST_UD:
        SetFastest(page, value);
        break;
    case IDC_HF_FACTOR:
    case IDC_HF_FACTOR_UD:
        SetFactor(page, value);
        break;
    case IDC_HF_STEP:
    case IDC_HF_STEP_UD:
        SetMaxStep(page, value);
        break;
    default:
        break;
    }
}

int CHfreeSet::OnEditCommit(HWND page, void*, HWND, int32_t id, uint32_t value)
{
    Dispatch(page, id, int32_t(value));
    return 1;
}

int CHfreeSet::OnVScroll(HWND page, void*, HWND, int32_t id, int32_t position)
{
    Dispatch(page, id, position);
    return 1;
}

namespace {
struct OptionBox
{
    int id;
    uint32_t bit;
};
// OnCheckBox and OnSetActive both walk this table, so a row added here is both stored and shown.
const OptionBox kOptionBoxes[4] = {{IDC_HF_OPT_OUTSIDE, HandsFreeOption::CANCEL_OUTSIDE},
                                   {IDC_HF_OPT_ACTIVE, HandsFreeOption::ACTIVE_ONLY},
                                   {IDC_HF_OPT_REVERSE, HandsFreeOption::NO_REVERSE_AT_SLOWEST},
                                   {IDC_HF_OPT_BACKROLL, HandsFreeOption::NO_BACKROLL}};
} // namespace

int CHfreeSet::OnCheckBox(HWND, void*, int32_t id, int32_t state)
{
    for (const OptionBox& b : kOptionBoxes)
        if (b.id == id) {
            // Any state other than checked, indeterminate included, clears the bit.
            if (state == BST_CHECKED)
                Record()->options |= b.bit;
            else
                Record()->options &= ~b.bit;
        }
    return 1;
}

int CHfreeSet::OnSetActive(HWND page, void*)
{
    HandsFreeRecord* r = Record();
    // Limits are set before the values are shown, so each up-down accepts the record's value; the
    // step field takes two characters for 1 to 16.
    SetupNumber(page, IDC_HF_START, IDC_HF_START_UD, 5, 10, 10000);
    SetupNumber(page, IDC_HF_SLOWEST, IDC_HF_SLOWEST_UD, 5, 10, 10000);
    SetupNumber(page, IDC_HF_FASTEST, IDC_HF_FASTEST_UD, 5, 10, 10000);
    SetupNumber(page, IDC_HF_FACTOR, IDC_HF_FACTOR_UD, 5, 2, 10000);
    SetupNumber(page, IDC_HF_STEP, IDC_HF_STEP_UD, 2, 1, 16);
    ShowNumber(page, IDC_HF_START, IDC_HF_START_UD, r->startInterval);
    ShowNumber(page, IDC_HF_SLOWEST, IDC_HF_SLOWEST_UD, r->slowestInterval);
    ShowNumber(page, IDC_HF_FASTEST, IDC_HF_FASTEST_UD, r->fastestInterval);
    ShowNumber(page, IDC_HF_FACTOR, IDC_HF_FACTOR_UD, r->factor);
    ShowNumber(page, IDC_HF_STEP, IDC_HF_STEP_UD, r->maxStep);
    for (const OptionBox& b : kOptionBoxes)
        Check(page, b.id, (r->options & b.bit) != 0);
    ShowRecord(page, IDC_HF_NAME, CATEGORY_HANDS_FREE, IDC_HF_USERS);
    return 1;
}
