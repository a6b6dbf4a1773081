#pragma once
// The drop-down box of a category page that lists the profiles using the record the page
// edits, so that the user sees what a change reaches. One object serves all five pages; each
// rebinds it to its own box whenever it is shown.
#include "library/containers/VoStrList.h"
#include "library/controls/VoCombo.h"
#include "library/store/VoVFile.h"

#include <windows.h>
#include <stdint.h>

class CRecordUsers
{
public:
    explicit CRecordUsers(VoVFile* store);
    ~CRecordUsers();
    CRecordUsers(const CRecordUsers&) = delete;
    CRecordUsers& operator=(const CRecordUsers&) = delete;

    // The number of profiles whose record of the category is recordId; the box is enabled
    // only when it holds two or more.
    int32_t Fill(int32_t category, const char* recordName, int32_t recordId, HWND page,
                 int32_t comboId);
    const VoStrList* GetNames() const { return m_names; }

private:
    VoVFile* m_store;
    VoStrList* m_names;
    VoCombo m_combo;
    int32_t m_category;
    char m_recordName[32];
    int32_t m_recordId;
};
