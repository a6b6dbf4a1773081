/*
 * Declares the boomerang page, a CCategoryPage whose handlers route edits, up-downs and check
 * boxes to private setters over the BoomerangRecord it was built with.
 */
#pragma once
// The boomerang page: whether the popup shows and stays, its three display times with their
// total, and its opacity.
#include "scroll/engine/SettingRecords.h"
#include "scroll/settings/CCategoryPage.h"

class CBmrngSet : public CCategoryPage
{
public:
    CBmrngSet(BoomerangRecord* record, int32_t pageMessage, HINSTANCE instance, VoVFile* store,
              CRecordUsers* users, uint32_t threadId, uint32_t messageId);

    int OnSetActive(HWND page, void* user) override;
    int OnCheckBox(HWND page, void* user, int32_t id, int32_t state) override;
    int OnVScroll(HWND page, void* user, HWND control, int32_t id, int32_t position) override;
    int OnEditCommit(HWND page, void* user, HWND control, int32_t id, uint32_t value) override;

    void SetOpacity(HWND page, int32_t value);
    void EnableTimes(HWND page, bool on);

private:
    // Reads the record through m_userValue, which CCategoryPage set from the constructor's record.
    BoomerangRecord* Record() const { return static_cast<BoomerangRecord*>(m_userValue); }
    // Clamps and stores one time, then refreshes the total.
    void SetTime(HWND page, uint32_t* field, int editId, int upDownId, int32_t value);
    void Dispatch(HWND page, int32_t id, int32_t value);
};
