#pragma once
// The switch page: the horizontal-scroll key, the hands-free start and pause key (the two
// never share a key) and the button that stops hands-free scrolling.
#include "scroll/engine/SettingRecords.h"
#include "scroll/settings/CCategoryPage.h"

class CSwitchSet : public CCategoryPage
{
public:
    CSwitchSet(SwitchRecord* record, int32_t pageMessage, HINSTANCE instance, VoVFile* store,
               CRecordUsers* users, uint32_t threadId, uint32_t messageId);

    int OnSetActive(HWND page, void* user) override;
    int OnInitDialog(HWND page, void* user, WPARAM focus) override;
    int OnRadioButton(HWND page, void* user, int32_t id, int32_t state) override;
    int OnCheckBox(HWND page, void* user, int32_t id, int32_t state) override;

    void ShowKeys(HWND page, int32_t horizontal, int32_t handsFree);
    void ShowStopButton(HWND page);

private:
    SwitchRecord* Record() const { return static_cast<SwitchRecord*>(m_userValue); }
    void StoreKeys(int32_t horizontal, int32_t handsFree);
};
