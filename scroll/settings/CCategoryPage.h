#pragma once
// What the five category pages share: the record they edit inside the working copy, the
// store, the profile usage box, the engine thread and message that the sheet uses to tell
// the engine about this category, and the showing of numbers in edit and up-down pairs.
#include "library/controls/CProppage.h"
#include "library/store/VoVFile.h"
#include "scroll/settings/CRecordUsers.h"

#include <windows.h>
#include <stdint.h>

class CCategoryPage : public CProppage
{
public:
    CCategoryPage(AppSetRecord* record, int32_t pageMessage, HINSTANCE instance, VoVFile* store,
                  CRecordUsers* users, uint32_t threadId, uint32_t messageId);

    uint32_t GetThreadId() const { return m_threadId; }
    uint32_t GetMessageId() const { return m_messageId; }

protected:
    // Edit length and up-down range of one number field.
    static void SetupNumber(HWND page, int editId, int upDownId, int maxChars, int lo, int hi);
    // The value in the up-down and, as an unsigned number, in its edit.
    static void ShowNumber(HWND page, int editId, int upDownId, uint32_t value);
    static void Check(HWND page, int id, bool on);
    static void Enable(HWND page, int id, bool on);
    static int32_t Clamp(int32_t value, int32_t lo, int32_t hi);
    // The record's name after string 116, and the profiles that use the record.
    void ShowRecord(HWND page, int nameId, int32_t category, int usersId);

    HINSTANCE m_instance;
    VoVFile* m_store;
    CRecordUsers* m_users;
    uint32_t m_threadId;
    uint32_t m_messageId;
};
