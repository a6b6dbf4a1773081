#pragma once

#include "button/commands/VoCmdList.h"
#include "button/commands/VoShellRun.h"

// The LAUNCH list and its launcher.
class VoLaunch : public VoCmdList
{
public:
    static constexpr int32_t kKind = 7;

    explicit VoLaunch(HWND window);
    ~VoLaunch();

    static int32_t GetLaunchKind(const char* keyword);
    // Copies the active entry named exactly `name` (the one written last);
    // 1, or 0 with an empty element.
    int FindEntry(const char* name, LaunchElement* out);
    // Runs an element by its kind; the SYNC kinds and unknown kinds run
    // nothing. The launcher's result.
    int Run(const LaunchElement& element);

    VoShellRun& Launcher() { return m_launcher; }

private:
    VoShellRun m_launcher;
};
