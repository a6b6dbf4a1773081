#pragma once
#include "scroll/engine/CFindScrollBar.h"
#include "scroll/engine/CSearchThink.h"

// Windows scrolled through separate scroll-bar controls beside or inside them.
class CCtrlScrollBar : public CFindScrollBar, public CSearchThink
{
public:
    ScrollTarget* Find(HWND window) override;
};
