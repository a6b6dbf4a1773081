#pragma once
#include "scroll/engine/CFindScrollBar.h"

class VoVFile;

// Windows of a class that the user lists as scrollable although they show no
// scroll bars; the wheel scrolls the window itself.
class CNoScrollBar : public CFindScrollBar
{
public:
    explicit CNoScrollBar(VoVFile* store) : m_listStore(store) {}
    ScrollTarget* Find(HWND window) override;

private:
    VoVFile* m_listStore;
};
