#include "library/containers/TickDifference.h"

uint32_t TickDifference(uint32_t later, uint32_t earlier)
{
    return later - earlier;
}
