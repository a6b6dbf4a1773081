/*
 * Edits the style word of an option record through tables: radios replace the bits of their group,
 * and check boxes toggle one bit each. Any change in the scroll style group re-runs the enabling
 * rules. Showing the page derives every radio and box from the stored word, and no handler clears
 * bits outside the group or bit it owns.
 */
#include "scroll/settings/COptionSet.h"
#include "scroll/resources/GlidexPages.h"

#include <initializer_list>

using namespace ScrollStyle;

namespace {

// Send and post form one group of both bits: send clears both, and post sets both.
constexpr uint32_t kPost = POST_VERTICAL | POST_HORIZONTAL;
constexpr uint32_t kStyles = LINE | SCROLL_MESSAGE | WHEEL_MESSAGE;
constexpr uint32_t kReceivers = RECEIVER_TOP | RECEIVER_PARENT;

// Each radio replaces the bits of its group with its own value.
struct StyleRadio
{
    int id;
    uint32_t group;
    uint32_t value;
};
const StyleRadio kRadios[] = {
    {IDC_OP_SEND, kPost, 0},
    {IDC_OP_POST, kPost, kPost},
    {IDC_OP_SELF, kReceivers, 0},
    {IDC_OP_PARENT, kReceivers, RECEIVER_PARENT},
    {IDC_OP_TOP, kReceivers, RECEIVER_TOP},
    {IDC_OP_POSITION, kStyles, 0},
    {IDC_OP_LINE, kStyles, LINE},
    {IDC_OP_SCROLL, kStyles, SCROLL_MESSAGE},
    {IDC_OP_WHEEL, kStyles, WHEEL_MESSAGE},
};

struct StyleBox
{
    int id;
    uint32_t bit;
};
const StyleBox kBoxes[] = {
    {IDC_OP_INFO, INFO_TO_BAR}, {IDC_OP_REFIND, WATCH_MOVES}, {IDC_OP_NOPROBE, NO_PROBE}};

} // namespace

COptionSet::COptionSet(OptionRecord* record, int32_t pageMessage, HINSTANCE instance,
                       VoVFile* store, CRecordUsers* users, uint32_t threadId, uint32_t messageId)
    : CCategoryPage(&record->head, pageMessage, instance, store, users, threadId, messageId)
{}

void COptionSet::EnableReceiver(HWND page, bool on)
{
    for (int id : {IDC_OP_SELF, IDC_OP_PARENT, IDC_OP_TOP})
        Enable(page, id, on);
}

void COptionSet::EnableControls(HWND page)
{
    uint32_t style = Record()->style;
    // Receiver radios are enabled only for the scroll and wheel message styles, and the
    // information box only for the position style, which has no style bits.
    EnableReceiver(page, (style & (SCROLL_MESSAGE | WHEEL_MESSAGE)) != 0);
    Enable(page, IDC_OP_INFO, (style & kStyles) == 0);
}

int COptionSet::OnRadioButton(HWND page, void*, int32_t id, int32_t state)
{
    if (state != BST_CHECKED) return 1;
    for (const StyleRadio& radio : kRadios) {
        if (radio.id != id) continue;
        // A style change keeps the information bit and the receiver while their controls
        // are disabled.
        Record()->style = (Record()->style & ~radio.group) | radio.value;
        // Only a change in the scroll style group can alter which controls are enabled.
        if (radio.group == kStyles) EnableControls(page);
    }
    return 1;
}

int COptionSet::OnCheckBox(HWND, void*, int32_t id, int32_t state)
{
    for (const StyleBox& box : kBoxes)
        if (box.id == id) {
            if (state == BST_CHECKED)
                Record()->style |= box.bit;
            else
                Record()->style &= ~box.bit;
        }
    return 1;
}

int COptionSet::OnSetActive(HWND page, void*)
{
    uint32_t style = Record()->style;
    // A word with just one of the two post bits checks neither radio; likewise, a word with both
    // receiver bits checks no receiver radio.
    Check(page, IDC_OP_SEND, (style & kPost) == 0);
    Check(page, IDC_OP_POST, (style & kPost) == kPost);
    for (const StyleBox& box : kBoxes)
        Check(page, box.id, (style & box.bit) != 0);
    Check(page, IDC_OP_POSITION, (style & kStyles) == 0);
    // Style radios test single bits, so a word holding several style bits checks several of them.
    Check(page, IDC_OP_LINE, (style & LINE) != 0);
    Check(page, IDC_OP_SCROLL, (style & SCROLL_MESSAGE) != 0);
    Check(page, IDC_OP_WHEEL, (style & WHEEL_MESSAGE) != 0);
    Check(page, IDC_OP_PARENT, (style & kReceivers) == RECEIVER_PARENT);
    Check(page, IDC_OP_TOP, (style & kReceivers) == RECEIVER_TOP);
    Check(page, IDC_OP_SELF, (style & kReceivers) == 0);
    EnableControls(page);
    ShowRecord(page, IDC_OP_NAME, CATEGORY_OPTION, IDC_OP_USERS);
    return 1;
}
