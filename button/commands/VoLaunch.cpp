#include "button/commands/VoLaunch.h"

#include <cstring>

VoLaunch::VoLaunch(HWND window) : VoCmdList(kKind, "Launch"), m_launcher(window) {}

VoLaunch::~VoLaunch() = default;

int32_t VoLaunch::GetLaunchKind(const char* keyword)
{
    static const char* const kKeywords[] = {"EXEC",     "FOLDER",     "LINK",     "URL",
                                            "SYNCEXEC", "SYNCFOLDER", "SYNCLINK", "SYNCURL"};
    if (!keyword) return LK_NONE;
    for (int i = 0; i < 8; ++i)
        if (strcmp(kKeywords[i], keyword) == 0) return i + 1;
    return LK_NONE;
}

int VoLaunch::FindEntry(const char* name, LaunchElement* out)
{
    if (!out) return 0;
    memset(out, 0, sizeof(*out));
    int found = 0;
    VoLockedList& set = ActiveSet();
    set.GetLock().Lock();
    // The last matching record wins: the entry written last in the file.
    for (LinkNode* node = set.GetFirst(); name && node; node = set.GetNext(node)) {
        CmdRecordHead* head = static_cast<CmdRecordHead*>(set.GetData(node));
        const CmdElements* elements = ElementsOf(head);
        if (strcmp(head->name, name) != 0 || elements->elementCount < 1 ||
            elements->elementSize != sizeof(LaunchElement))
            continue;
        memcpy(out, elements->Data(), sizeof(*out));
        found = 1;
    }
    set.GetLock().Unlock();
    out->file[sizeof(out->file) - 1] = '\0';
    out->parameters[sizeof(out->parameters) - 1] = '\0';
    return found;
}

int VoLaunch::Run(const LaunchElement& element)
{
    switch (element.kind) {
    case LK_EXEC:
        return m_launcher.Run(element.file, element.parameters);
    case LK_FOLDER:
        return m_launcher.OpenFolder(element.file);
    case LK_LINK:
        return m_launcher.OpenLink(element.file, element.parameters);
    case LK_URL:
        return m_launcher.OpenUrl(element.file);
    default:
        return 0;
    }
}
