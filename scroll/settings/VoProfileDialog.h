#pragma once
// "プロファイルリスト": chooses the profile of an entry; a typed name that no profile has
// makes a new one (the caller adds it). Deletions reach the store at once.
#include "library/containers/VoStrList.h"
#include "library/controls/VoCombo.h"
#include "library/store/VoVFile.h"
#include "library/windows/VoWndBase.h"

#include <windows.h>
#include <stdint.h>

class VoProfileDialog : public VoWndBase
{
public:
    VoProfileDialog(HWND owner, HINSTANCE instance, VoVFile* store);

    // Runs the dialog at the owner's client origin with the profile at position
    // initialSelection chosen; 1 for "決定", 0 for "中止".
    INT_PTR Show(const char* entryName, int32_t initialSelection);
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    int DeleteProfile(HWND dialog);
    // After "決定": links the entry (a class entry when classFlag is nonzero) to the profile
    // with the chosen name, made first when no profile has it. 0 when nothing was linked.
    int ApplyChoice(int classFlag, int32_t entryId);
    // The combo's text when "決定" was pressed.
    const char* GetChosenName() const { return m_chosen; }

private:
    void FillProfileNames();

    HWND m_owner;
    HINSTANCE m_instance;
    VoVFile* m_store;
    char m_chosen[32];
    POINT m_position;
    VoCombo m_combo;
    VoStrList m_names;
    const char* m_entryName;
    int32_t m_initialSelection;
};
