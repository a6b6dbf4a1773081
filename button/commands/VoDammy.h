#pragma once

#include "button/commands/VoCmdList.h"

// Stands in for a list the plug-in does not connect; never filled.
class VoDammy : public VoCmdList
{
public:
    VoDammy() : VoCmdList(0, "Dammy") {}
};
