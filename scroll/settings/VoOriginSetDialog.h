#pragma once
// "個別設定構成リスト": composes a profile by choosing, by name, the record of each of the
// five categories; a typed name that no record has makes a new one (the caller adds it).
// Deletions reach the store at once.
#include "library/containers/VoStrList.h"
#include "library/controls/VoCombo.h"
#include "library/store/VoVFile.h"
#include "library/windows/VoWndBase.h"
#include "scroll/engine/CSetAccess.h"

#include <windows.h>
#include <stdint.h>

#include <vector>

class VoOriginSetDialog : public VoWndBase
{
public:
    VoOriginSetDialog(HWND owner, HINSTANCE instance, VoVFile* store);
    ~VoOriginSetDialog() override;

    // recordIds: the profile's 16 record ids; a deletion sets the category's to 0. 1 for
    // "変更", 0 for "取り消し".
    INT_PTR Show(const char* profileName, int32_t* recordIds);
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    int DeleteRecord(HWND dialog, int32_t buttonId);
    void FillNames();
    void ReadNames();
    // After "変更": the profile's record ids from the chosen names. A name no record of its
    // category has makes a new record with record 0's data; an empty name gives record 0.
    int ApplyNames(CSetAccess* access, int32_t profileId);
    // The combo text of a category when "変更" was pressed.
    const char* GetName(int32_t category) const { return m_names[category]; }

private:
    // Replaces the items of the category's combo with its names, each carrying its record id.
    void FillItems(int32_t category);

    HWND m_owner;
    HINSTANCE m_instance;
    VoVFile* m_store;
    POINT m_position;
    VoCombo m_combos[5];
    VoStrList* m_lists[5];
    const char* m_profileName;
    int32_t* m_recordIds;
    int32_t m_comboIds[5];
    char m_names[5][32];
    int32_t m_deleting;
    // The record id of each name in m_lists, position for position.
    std::vector<int32_t> m_listIds[5];
};
