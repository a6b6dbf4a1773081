#include "scroll/settings/CSetSheet.h"

#include "scroll/resources/GlidexPages.h"

#include <commctrl.h>
#include <string.h>

namespace {

const char kCaption[] = "Veltrane";

struct PageInfo
{
    int32_t templateId;
    const char* title;
};

const PageInfo kPageInfo[CSetSheet::kPageCount] = {
    {IDD_APP_CLASS, "アプリ/クラス選択"},
    {IDD_WHEEL_BOOSTER, "ホイールブースター"},
    {IDD_SWITCH, "スイッチ"},
    {IDD_HANDS_FREE, "手ぶらスクロール"},
    {IDD_OPTION, "オプション"},
    {IDD_BOOMERANG, "ブーメラン"},
};

} // namespace

CSetSheet::CSetSheet(HINSTANCE instance, HWND owner, VoVFile* store, uint32_t threadId,
                     uint32_t messageId, CProfileRegistry* registry)
    : m_sheet(instance, owner), m_pages(), m_instance(instance), m_owner(owner), m_access(store),
      m_working(), m_appSet(&m_working, &m_access, store, instance, threadId, messageId),
      m_store(store), m_registry(registry),
      m_loader(instance, store, &m_access, &m_working, registry)
{}

int CSetSheet::LoadSetFile(const char* path, uint32_t expectedSum)
{
    return m_loader.LoadSetFile(path, expectedSum);
}

int CSetSheet::DescribePages()
{
    CProppage* const objects[kPageCount] = {
        &m_appSet,
        m_appSet.GetCategoryPage(CATEGORY_WHEEL_BOOSTER),
        m_appSet.GetCategoryPage(CATEGORY_SWITCH),
        m_appSet.GetCategoryPage(CATEGORY_HANDS_FREE),
        m_appSet.GetCategoryPage(CATEGORY_OPTION),
        m_appSet.GetCategoryPage(CATEGORY_BOOMERANG),
    };
    for (uint32_t i = 0; i < kPageCount; ++i) {
        HRSRC found = FindResourceA(m_instance, MAKEINTRESOURCEA(kPageInfo[i].templateId),
                                    MAKEINTRESOURCEA(5)); // RT_DIALOG
        HGLOBAL loaded = found ? LoadResource(m_instance, found) : nullptr;
        const void* dialog = loaded ? LockResource(loaded) : nullptr;
        if (!dialog) return 0;
        PROPSHEETPAGEA_V2& page = m_pages[i];
        ZeroMemory(&page, sizeof page);
        // The sheet steps through the descriptors by their size: the array is of this type.
        page.dwSize = sizeof page;
        page.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
        page.hInstance = m_instance;
        page.pResource = static_cast<LPCDLGTEMPLATEA>(dialog);
        page.pszTitle = kPageInfo[i].title;
        page.pfnDlgProc = &CProppage::InitialDialogProc;
        page.lParam = reinterpret_cast<LPARAM>(objects[i]);
    }
    return 1;
}

int CSetSheet::Run(const char* path, uint32_t expectedSum)
{
    // The load ends this hold as it ends its own (the hold does not nest), so the store is free
    // for the engine's threads while the sheet is shown; each store operation locks by itself.
    m_store->Lock();
    LoadSetFile(path, expectedSum);

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    if (DescribePages()) m_sheet.Run(m_pages, kPageCount, kCaption);

    // Dialogs, deletions and disabled entries changed the store at once: they are kept whatever
    // button closed the sheet.
    uint32_t sum = 0;
    if (m_store->Save(0, 0, &sum) && m_registry) m_registry->SetExpectedSum(sum);
    m_store->Unlock();
    return 1;
}

HWND CSetSheet::IsOpen() const
{
    HWND sheet = m_appSet.GetSheet();
    if (!sheet) return nullptr;
    char title[260] = "";
    GetWindowTextA(sheet, title, sizeof title);
    title[sizeof kCaption - 1] = '\0';
    return strcmp(title, kCaption) == 0 ? sheet : nullptr;
}
