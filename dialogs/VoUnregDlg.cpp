/*
 * RegErase deletes a product's key tree under the maker's key in HKEY_CURRENT_USER. It checks the
 * delete by reopening the key, then drops the maker's key when it has no sub keys left. VoUnregDlg
 * runs modally through VoWndBaseProc and places itself at position_. It builds the caption and the
 * question from string resources. OK calls Erase, which skips RegErase while the named mutex
 * exists and replaces the question with one result string. Afterwards only the renamed close
 * button is usable.
 */
#include "dialogs/VoUnregDlg.h"

#include "dialogs/DialogText.h"
#include "dialogs/ParleyResource.h"

namespace {

const char kMakerKey[] = "Software\\Vorlanthe";

} // namespace

int RegErase(const char* productKey)
{
    // A null or empty product name returns kRegNothing before any key is opened.
    if (!productKey || !*productKey) return kRegNothing;
    VoRegistry registry;
    HKEY maker = registry.OpenKey(HKEY_CURRENT_USER, kMakerKey);
    if (!maker) return kRegNothing;
    HKEY product = registry.OpenKey(maker, productKey);
    if (!product) {
        registry.CloseKey(maker);
        return kRegNothing;
    }
    // The product key was opened only to prove it exists. It is closed before the delete so no
    // handle to it stays open.
    registry.CloseKey(product);
    // The whole tree: a plain key delete refuses a key that has sub keys
    // and would leave the settings behind.
    registry.DeleteTree(maker, productKey);
    // DeleteTree's own result is not used; reopening decides. A product key that is still there,
    // for example because a sub key refuses deletion, gives kRegEraseFailed.
    product = registry.OpenKey(maker, productKey);
    if (product) {
        registry.CloseKey(product);
        registry.CloseKey(maker);
        return kRegEraseFailed;
    }

    char name[260];
    DWORD nameSize = sizeof(name);
    // Only index 0 is asked for. ERROR_NO_MORE_ITEMS means the maker's key has no sub keys; any
    // other result, success or error, keeps it and gives kRegErasedKeptMaker. Values under the
    // maker's key are not looked at.
    LONG more = RegEnumKeyExA(maker, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
    registry.CloseKey(maker);
    if (more != ERROR_NO_MORE_ITEMS) return kRegErasedKeptMaker;
    // The result of this delete is not checked; kRegErased is returned regardless.
    registry.DeleteKey(HKEY_CURRENT_USER, kMakerKey);
    return kRegErased;
}

VoUnregDlg::VoUnregDlg(HWND owner, POINT position, const char* mutexName, const char* productKey)
    : owner_(owner), position_(position), mutexName_(mutexName), productKey_(productKey),
      caption_(), text_(), instance_(nullptr)
{
}

int VoUnregDlg::Run(HINSTANCE instance)
{
    instance_ = instance;
    INT_PTR result =
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PARLEY_UNREG), owner_,
                        reinterpret_cast<DLGPROC>(&VoWndBaseProc),
                        reinterpret_cast<LPARAM>(static_cast<VoWndBase*>(this)));
    // -1 when the dialog could not run, otherwise the EndDialog value, which is always 1.
    return static_cast<int>(result);
}

LRESULT VoUnregDlg::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        RECT rect = {};
        GetWindowRect(hwnd, &rect);
        // The window keeps its size and only moves. position_ is used as screen coordinates, with
        // no repaint because the dialog is not yet shown.
        MoveWindow(hwnd, position_.x, position_.y, rect.right - rect.left,
                   rect.bottom - rect.top, FALSE);
        char part[256] = "";
        LoadStringA(instance_, IDS_PARLEY_UNREG_CAPTION, part, sizeof(part));
        // Each buffer is emptied before appending, and one `part` buffer is reused for all three
        // loaded strings.
        caption_[0] = '\0';
        AppendWhole(caption_, sizeof(caption_), part);
        AppendWhole(caption_, sizeof(caption_), productKey_);
        AppendWhole(caption_, sizeof(caption_), ")");
        SetWindowTextA(hwnd, caption_);
        text_[0] = '\0';
        LoadStringA(instance_, IDS_PARLEY_UNREG_HOWTO, part, sizeof(part));
        AppendWhole(text_, sizeof(text_), part);
        LoadStringA(instance_, IDS_PARLEY_UNREG_ASK, part, sizeof(part));
        AppendWhole(text_, sizeof(text_), part);
        SetDlgItemTextA(hwnd, IDC_PARLEY_UNREG_TEXT, text_);
        return 1;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            Erase();
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            // Cancel ends with 1 whether or not an erase happened, so the result does not tell the
            // two apart.
            EndDialog(hwnd, 1);
            return 1;
        }
        break;
    }
    return VoWndBase::WindowProc(hwnd, msg, wParam, lParam);
}

void VoUnregDlg::Erase()
{
    HWND erase = GetDlgItem(m_hwnd, IDOK);
    HWND close = GetDlgItem(m_hwnd, IDCANCEL);
    // At most once per dialog, also when a command arrives without a click.
    if (!IsWindowEnabled(erase)) return;
    // Both buttons stay disabled while the registry work runs; only close is enabled again.
    EnableWindow(erase, FALSE);
    EnableWindow(close, FALSE);

    // The running message stays only when the mutex exists. kRegErased and kRegErasedKeptMaker
    // both reach the default case.
    UINT message = IDS_PARLEY_UNREG_RUNNING;
    if (!mutex_.IsRunning(mutexName_)) {
        switch (RegErase(productKey_)) {
        case kRegNothing:
            message = IDS_PARLEY_UNREG_NOTHING;
            break;
        case kRegEraseFailed:
            message = IDS_PARLEY_UNREG_FAILED;
            break;
        default:
            message = IDS_PARLEY_UNREG_DONE;
            break;
        }
    }
    text_[0] = '\0';
    // text_ now holds just the result string, replacing the question.
    LoadStringA(instance_, message, text_, sizeof(text_));
    SetDlgItemTextA(m_hwnd, IDC_PARLEY_UNREG_TEXT, text_);
    char finished[64] = "";
    LoadStringA(instance_, IDS_PARLEY_UNREG_FINISHED, finished, sizeof(finished));
    SetWindowTextA(close, finished);
    EnableWindow(close, TRUE);
    // Erasing stays impossible for the rest of this dialog: button 1 is left disabled.
    SendMessageA(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(close), TRUE);
    // Focus moves to the close button (TRUE: wParam is a handle), and IDCANCEL becomes the default
    // button, so Enter reaches the only enabled button.
    SendMessageA(m_hwnd, DM_SETDEFID, IDCANCEL, 0);
}
