/*
 * Holds the helpers the category pages share. SetupNumber and ShowNumber pair an edit with its
 * up-down: the first limits typing and sets the range, and the second moves the up-down and writes
 * the same number into the edit. Clamp keeps values in range before they are stored. ShowRecord
 * labels the page with its record's name and lists the record's users.
 */
#include "scroll/settings/CCategoryPage.h"
#include "library/controls/VoText.h"
#include "scroll/resources/GlidexPages.h"

#include <commctrl.h>

CCategoryPage::CCategoryPage(AppSetRecord* record, int32_t pageMessage, HINSTANCE instance,
                             VoVFile* store, CRecordUsers* users, uint32_t threadId,
                             uint32_t messageId)
    : CProppage(record, pageMessage), m_instance(instance), m_store(store), m_users(users),
      m_threadId(threadId), m_messageId(messageId)
{}

void CCategoryPage::SetupNumber(HWND page, int editId, int upDownId, int maxChars, int lo, int hi)
{
    SendDlgItemMessageA(page, editId, EM_LIMITTEXT, WPARAM(maxChars), 0);
    // The low bound goes in wParam and the high bound in lParam, as UDM_SETRANGE32 takes them.
    SendDlgItemMessageA(page, upDownId, UDM_SETRANGE32, WPARAM(lo), LPARAM(hi));
}

void CCategoryPage::ShowNumber(HWND page, int editId, int upDownId, uint32_t value)
{
    SendDlgItemMessageA(page, upDownId, UDM_SETPOS32, 0, LPARAM(value));
    SetDlgItemInt(page, editId, value, FALSE);
}

void CCategoryPage::Check(HWND page, int id, bool on)
{
    CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void CCategoryPage::Enable(HWND page, int id, bool on)
{
    EnableWindow(GetDlgItem(page, id), on);
}

int32_t CCategoryPage::Clamp(int32_t value, int32_t lo, int32_t hi)
{
    // Inclusive bounds: Clamp(0, 10, 100) gives 10, and Clamp(150, 10, 100) gives 100.
    return value < lo ? lo : value > hi ? hi : value;
}

void CCategoryPage::ShowRecord(HWND page, int nameId, int32_t category, int usersId)
{
    const AppSetRecord* record = static_cast<const AppSetRecord*>(m_userValue);
    char name[32];
    VoCopyText(name, sizeof name, record->name, sizeof record->name);
    char text[128] = "";
    // At most 63 characters of the label are loaded, which leaves room in the 128-byte text for
    // the 32-byte name appended next.
    LoadStringA(m_instance, IDS_RECORD_NAME, text, 64);
    lstrcatA(text, name);
    SetDlgItemTextA(page, nameId, text);
    // Without a users helper, the users list is left as it is.
    if (m_users) m_users->Fill(category, name, record->id, page, usersId);
}
