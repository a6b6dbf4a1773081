#pragma once
// The option page: the scroll style word of a record (style, delivery, receiver and the
// recognition switches). Bits the page does not show keep their values.
#include "scroll/engine/SettingRecords.h"
#include "scroll/settings/CCategoryPage.h"

class COptionSet : public CCategoryPage
{
public:
    COptionSet(OptionRecord* record, int32_t pageMessage, HINSTANCE instance, VoVFile* store,
               CRecordUsers* users, uint32_t threadId, uint32_t messageId);

    int OnSetActive(HWND page, void* user) override;
    int OnRadioButton(HWND page, void* user, int32_t id, int32_t state) override;
    int OnCheckBox(HWND page, void* user, int32_t id, int32_t state) override;

    void EnableReceiver(HWND page, bool on);
    void EnableControls(HWND page);

private:
    OptionRecord* Record() const { return static_cast<OptionRecord*>(m_userValue); }
};
