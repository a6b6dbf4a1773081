// The resource ids an application object loads its window from.
#pragma once

#include <cstdint>

struct AppResourceIds
{
    int32_t className;
    int32_t title;
    int32_t menu;
    int32_t icon;
    int32_t smallIcon;
    int32_t aboutTemplate;
    int32_t aboutVersionControl;
    int32_t accelerators; // 0: none
};
