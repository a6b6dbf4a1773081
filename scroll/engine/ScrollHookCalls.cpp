#include "scroll/engine/ScrollHookCalls.h"

#include "hook/grapnel.h"

const ScrollHookCalls* RealScrollHookCalls()
{
    static const ScrollHookCalls calls = {SendWmINfo, SetScrollWatch};
    return &calls;
}
