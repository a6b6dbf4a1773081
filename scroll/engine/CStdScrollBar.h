#pragma once
#include "scroll/engine/CFindScrollBar.h"

// Windows scrolled through their own standard scroll bars.
class CStdScrollBar : public CFindScrollBar
{
public:
    ScrollTarget* Find(HWND window) override;
};
