/*
 * Shows the system open and save dialogs for one file and records the choice in m_chosen. The
 * caller's bar-separated filter text becomes the dialog's NUL-separated list, and a dialog record
 * is filled from it. Choose runs either the real dialog or a replacement set with SetDialogProc,
 * then splits the chosen path into its parts. The replacement lives in one process-wide pointer
 * shared by every instance.
 */
#include "library/files/VoFileselect.h"

#include <cstring>

namespace {
const char kAllFiles[] = "すべてのファイル(*.*)|*.*|";
// Null means ShowDialog is used; SetDialogProc sets this pointer, and each Choose call reads it.
VoFileselect::DialogProc g_dialog = nullptr;
} // namespace

void VoFileselect::SetDialogProc(DialogProc proc)
{
    g_dialog = proc;
}

std::vector<char> VoFileselect::BuildFilterList(const char* filter)
{
    size_t callerLength = filter ? strlen(filter) : 0;
    // Room for both texts, the terminator and the list's second NUL.
    std::vector<char> list(callerLength + sizeof kAllFiles + 1, 0);
    if (callerLength) memcpy(list.data(), filter, callerLength);
    // sizeof kAllFiles counts its terminator, so the text ends in one NUL, and the extra zeroed
    // byte supplies the list's second NUL.
    memcpy(list.data() + callerLength, kAllFiles, sizeof kAllFiles);
    // Step over double-byte characters: the trail byte of "ポ" (83 7C) is a
    // bar and must survive.
    for (char* c = list.data(); *c;) {
        // IsLeadAt steps two bytes only when a trail byte follows, so this walk never jumps past
        // the terminator.
        if (VoPathname::IsLeadAt(c)) {
            c += 2;
            continue;
        }
        // Each bar becomes NUL. "A|*.a|" plus the all-files entry becomes four NUL-ended strings:
        // A, *.a, the all-files text and *.*, followed by the closing NUL.
        if (*c == '|') *c = 0;
        ++c;
    }
    return list;
}

DWORD VoFileselect::DialogFlags(BOOL open)
{
    return open ? OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST
                : OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_EXTENSIONDIFFERENT | OFN_OVERWRITEPROMPT;
}

void VoFileselect::FillDialogRecord(OPENFILENAMEA* ofn, BOOL open, HWND owner, char* path,
                                    const char* filterList, char* title,
                                    const char* defaultExtension, const char* initialFolder)
{
    ZeroMemory(ofn, sizeof *ofn);
    ofn->lStructSize = sizeof *ofn;
    ofn->hwndOwner = owner;
    ofn->lpstrFilter = filterList;
    ofn->nFilterIndex = 0;
    ofn->lpstrFile = path;
    ofn->nMaxFile = MAX_PATH;
    ofn->lpstrFileTitle = title;
    ofn->nMaxFileTitle = 256;
    ofn->lpstrInitialDir = initialFolder;
    ofn->lpstrDefExt = defaultExtension;
    ofn->Flags = DialogFlags(open);
}

BOOL VoFileselect::ShowDialog(BOOL open, HWND owner, char* path, const char* filter, int filterRoom,
                              const char* defaultExtension, const char* initialFolder)
{
    std::vector<char> list = BuildFilterList(filter);
    char title[256] = "";
    OPENFILENAMEA ofn;
    FillDialogRecord(&ofn, open, owner, path, list.data(), title, defaultExtension, initialFolder);
    // The list vector and the title buffer stay alive until the dialog returns, as
    // FillDialogRecord requires.
    return open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
}

int VoFileselect::Choose(BOOL open, HWND owner, const char* filter, int filterRoom,
                         const char* defaultExtension, const char* initialFolder)
{
    DialogProc dialog = g_dialog ? g_dialog : ShowDialog;
    // The dialog starts with no file name. On cancel the path stays empty and Split is not called.
    m_chosen.m_path[0] = 0;
    if (!dialog(open, owner, m_chosen.m_path, filter, filterRoom, defaultExtension, initialFolder))
        return 0;
    // The dialog fills at most its 260 characters; the terminator is ours.
    m_chosen.m_path[MAX_PATH - 1] = 0;
    // Split fills drive, directory, name and extension from the chosen path; its return value is
    // not checked here.
    m_chosen.Split(nullptr);
    return 1;
}

int VoFileselect::ChooseOpenFile(HWND owner, const char* filter, int filterRoom,
                                 const char* defaultExtension, const char* initialFolder)
{
    return Choose(TRUE, owner, filter, filterRoom, defaultExtension, initialFolder);
}

int VoFileselect::ChooseSaveFile(HWND owner, const char* filter, int filterRoom,
                                 const char* defaultExtension, const char* initialFolder)
{
    return Choose(FALSE, owner, filter, filterRoom, defaultExtension, initialFolder);
}
