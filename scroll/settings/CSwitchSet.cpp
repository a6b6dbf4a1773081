/*
 * Edits the switch record's slot triggers from two rows of key radios, a stop check box and four
 * stop buttons. A key click reads both rows back from the controls, moves the other row off any
 * shared key, then redisplays and stores the pair; the pause slot is derived from the other two.
 * The stop box and buttons write the stop slot directly, and ShowStopButton brings their checks
 * and enabling in line with it.
 */
#include "scroll/settings/CSwitchSet.h"
#include "scroll/resources/GlidexPages.h"

namespace {

int32_t ReadRow(HWND page, int shiftId, int ctrlId)
{
    // Shift wins when both are checked; a row with neither checked is unused.
    if (IsDlgButtonChecked(page, shiftId) == BST_CHECKED) return TRIGGER_SHIFT;
    if (IsDlgButtonChecked(page, ctrlId) == BST_CHECKED) return TRIGGER_CONTROL;
    return TRIGGER_UNUSED;
}

int32_t OtherKey(int32_t key)
{
    // Any key other than Shift, unused included, maps to Shift.
    return key == TRIGGER_SHIFT ? TRIGGER_CONTROL : TRIGGER_SHIFT;
}

struct StopButton
{
    int id;
    int32_t trigger;
};
const StopButton kStopButtons[4] = {{IDC_SW_STOP_RIGHT, TRIGGER_RIGHT},
                                    {IDC_SW_STOP_MIDDLE, TRIGGER_MIDDLE},
                                    {IDC_SW_STOP_X1, TRIGGER_X1},
                                    {IDC_SW_STOP_X2, TRIGGER_X2}};

} // namespace

CSwitchSet::CSwitchSet(SwitchRecord* record, int32_t pageMessage, HINSTANCE instance,
                       VoVFile* store, CRecordUsers* users, uint32_t threadId, uint32_t messageId)
    : CCategoryPage(&record->head, pageMessage, instance, store, users, threadId, messageId)
{}

int CSwitchSet::OnInitDialog(HWND, void*, WPARAM)
{
    return 1;
}

void CSwitchSet::StoreKeys(int32_t h, int32_t s)
{
    SwitchRecord* r = Record();
    r->slotTriggers[SLOT_HORIZONTAL] = h;
    r->slotTriggers[SLOT_ARM] = s;
    // Without an arming key the pause still needs a key: the one horizontal scrolling leaves.
    r->slotTriggers[SLOT_PAUSE] = s != TRIGGER_UNUSED ? s : OtherKey(h);
}

void CSwitchSet::ShowKeys(HWND page, int32_t h, int32_t s)
{
    // A pair sharing a real key is not shown at all, so the radios stay as they were.
    if (h == s && h != TRIGGER_UNUSED) return;
    Check(page, IDC_SW_H_SHIFT, h == TRIGGER_SHIFT);
    Check(page, IDC_SW_H_CTRL, h == TRIGGER_CONTROL);
    Check(page, IDC_SW_H_NONE, h != TRIGGER_SHIFT && h != TRIGGER_CONTROL);
    Check(page, IDC_SW_F_SHIFT, s == TRIGGER_SHIFT);
    Check(page, IDC_SW_F_CTRL, s == TRIGGER_CONTROL);
    Check(page, IDC_SW_F_NONE, s != TRIGGER_SHIFT && s != TRIGGER_CONTROL);
}

void CSwitchSet::ShowStopButton(HWND page)
{
    int32_t stop = Record()->slotTriggers[SLOT_STOP];
    Check(page, IDC_SW_STOP, stop != TRIGGER_UNUSED);
    bool known = false;
    for (const StopButton& b : kStopButtons) {
        Check(page, b.id, stop == b.trigger);
        known = known || stop == b.trigger;
    }
    // A stored trigger the page cannot offer shows the box checked with no button chosen.
    for (const StopButton& b : kStopButtons)
        Enable(page, b.id, known);
}

int CSwitchSet::OnRadioButton(HWND page, void*, int32_t id, int32_t state)
{
    if (id == IDC_SW_H_SHIFT || id == IDC_SW_H_CTRL || id == IDC_SW_H_NONE ||
        id == IDC_SW_F_SHIFT || id == IDC_SW_F_CTRL || id == IDC_SW_F_NONE) {
        int32_t h = ReadRow(page, IDC_SW_H_SHIFT, IDC_SW_H_CTRL);
        int32_t s = ReadRow(page, IDC_SW_F_SHIFT, IDC_SW_F_CTRL);
        const bool horizontalClicked =
            id == IDC_SW_H_SHIFT || id == IDC_SW_H_CTRL || id == IDC_SW_H_NONE;
        // Example: with arming on Ctrl, a click on horizontal Ctrl moves arming to Shift; with
        // horizontal on Shift, a click on arming Shift moves horizontal to Ctrl.
        if (h == s && h != TRIGGER_UNUSED) {
            if (horizontalClicked)
                s = OtherKey(h);
            else
                h = OtherKey(s);
        }
        ShowKeys(page, h, s);
        StoreKeys(h, s);
        return 1;
    }
    // Stop buttons set the stop slot on any notification, because the state is not read.
    for (const StopButton& b : kStopButtons)
        if (b.id == id) Record()->slotTriggers[SLOT_STOP] = b.trigger;
    (void)state;
    return 1;
}

int CSwitchSet::OnCheckBox(HWND page, void*, int32_t id, int32_t state)
{
    if (id != IDC_SW_STOP) return 1;
    // Checking the box starts with the right button; unchecking stores unused, which also disables
    // the four buttons.
    Record()->slotTriggers[SLOT_STOP] = state == BST_CHECKED ? TRIGGER_RIGHT : TRIGGER_UNUSED;
    ShowStopButton(page);
    return 1;
}

int CSwitchSet::OnSetActive(HWND page, void*)
{
    SwitchRecord* r = Record();
    ShowKeys(page, r->slotTriggers[SLOT_HORIZONTAL], r->slotTriggers[SLOT_ARM]);
    int32_t s = r->slotTriggers[SLOT_ARM];
    // The pause slot is rewritten from the stored keys even when nothing on the page changes.
    r->slotTriggers[SLOT_PAUSE] =
        s != TRIGGER_UNUSED ? s : OtherKey(r->slotTriggers[SLOT_HORIZONTAL]);
    ShowStopButton(page);
    ShowRecord(page, IDC_SW_NAME, CATEGORY_SWITCH, IDC_SW_USERS);
    return 1;
}
