/*
 * Declares the hands-free page, whose notification overrides route values to the public setters;
 * each setter clamps the value, stores it in the record and redisplays it.
 */
#pragma once
// The hands-free page: start, slowest and fastest intervals, acceleration, largest step and
// the four option bits.
#include "scroll/engine/SettingRecords.h"
#include "scroll/settings/CCategoryPage.h"

class CHfreeSet : public CCategoryPage
{
public:
    CHfreeSet(HandsFreeRecord* record, int32_t pageMessage, HINSTANCE instance, VoVFile* store,
              CRecordUsers* users, uint32_t threadId, uint32_t messageId);

    int OnSetActive(HWND page, void* user) override;
    int OnCheckBox(HWND page, void* user, int32_t id, int32_t state) override;
    int OnVScroll(HWND page, void* user, HWND control, int32_t id, int32_t position) override;
    int OnEditCommit(HWND page, void* user, HWND control, int32_t id, uint32_t value) override;

    void SetStart(HWND page, int32_t value);
    void SetSlowest(HWND page, int32_t value);
    void SetFastest(HWND page, int32_t value);
    void SetFactor(HWND page, int32_t value);
    void SetMaxStep(HWND page, int32_t value);

private:
    // Casts the base's user value to the record type; every setter and handler reaches the record
    // only through this.
    HandsFreeRecord* Record() const { return static_cast<HandsFreeRecord*>(m_userValue); }
    void Dispatch(HWND page, int32_t id, int32_t value);
};
