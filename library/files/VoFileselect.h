#pragma once

#include "library/files/VoFile.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

// Open and save dialogs for one file; the chosen file lands in m_chosen.
class VoFileselect : public VoFile
{
public:
    // Nonzero when a file was chosen; `path` (260 characters) receives it.
    // `filterRoom` is accepted for callers' sake; the list is sized from
    // the text itself.
    static BOOL ShowDialog(BOOL open, HWND owner, char* path, const char* filter, int filterRoom,
                           const char* defaultExtension, const char* initialFolder);
    int ChooseOpenFile(HWND owner, const char* filter, int filterRoom, const char* defaultExtension,
                       const char* initialFolder);
    int ChooseSaveFile(HWND owner, const char* filter, int filterRoom, const char* defaultExtension,
                       const char* initialFolder);

    // The dialog's filter list: the caller's "description|pattern|" entries
    // and the all-files entry, each "|" turned into NUL, ending in two NULs.
    static std::vector<char> BuildFilterList(const char* filter);
    static DWORD DialogFlags(BOOL open);
    // Fills `ofn` as ShowDialog passes it; `filterList` and `title` (256
    // characters) must outlive the dialog.
    static void FillDialogRecord(OPENFILENAMEA* ofn, BOOL open, HWND owner, char* path,
                                 const char* filterList, char* title, const char* defaultExtension,
                                 const char* initialFolder);

    // What ChooseOpenFile and ChooseSaveFile call in place of ShowDialog;
    // null restores the real dialogs. Tests put a chooser here that names a
    // file without a user.
    typedef BOOL (*DialogProc)(BOOL open, HWND owner, char* path, const char* filter,
                               int filterRoom, const char* defaultExtension,
                               const char* initialFolder);
    static void SetDialogProc(DialogProc proc);

    VoPathname m_chosen;

private:
    int Choose(BOOL open, HWND owner, const char* filter, int filterRoom,
               const char* defaultExtension, const char* initialFolder);
};
