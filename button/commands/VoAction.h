#pragma once

#include "button/commands/VoCmdList.h"

// The ACTION list: which gesture entry runs which entry.
class VoAction : public VoCmdList
{
public:
    static constexpr int32_t kKind = 8;

    VoAction();

    // List-type number of a section name: "" 0, "ACTION" 1 ... "WHEELKEY" 8,
    // anything else -1.
    static int32_t GetListType(const char* name);
    // The active entry (written last) whose first part is (type, name): its
    // second part goes to the outputs (name2: 32 bytes) and the result is
    // nonzero; else (0, "") and 0.
    intptr_t FindEntry(int32_t type, const char* name, int32_t* type2, char* name2);
};
