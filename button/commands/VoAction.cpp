/*
 * Maps section names to list-type numbers and finds what an ACTION record pairs with a gesture
 * entry. FindEntry scans the active set under its lock and keeps the last record whose first part
 * matches, so the entry written last wins.
 */
#include "button/commands/VoAction.h"

#include <cstring>

VoAction::VoAction() : VoCmdList(kKind, "Action") {}

int32_t VoAction::GetListType(const char* name)
{
    static const char* const kTypes[] = {"",        "ACTION", "LAUNCH", "RHYTHM", "CONFIG",
                                         "KEYEVENT", "APP",    "CLASS",  "WHEELKEY"};
    if (!name) return -1;
    for (int i = 0; i < 9; ++i)
        if (strcmp(kTypes[i], name) == 0) return i;
    return -1;
}

intptr_t VoAction::FindEntry(int32_t type, const char* name, int32_t* type2, char* name2)
{
    intptr_t found = 0;
    int32_t outType = 0;
    char outName[32] = {};
    VoLockedList& set = ActiveSet();
    set.GetLock().Lock();
    for (LinkNode* node = set.GetFirst(); name && node; node = set.GetNext(node)) {
        const CmdElements* elements = ElementsOf(set.GetData(node));
        if (elements->elementCount < 1 || elements->elementSize != sizeof(ActionElement)) continue;
        const ActionElement* element = reinterpret_cast<const ActionElement*>(elements->Data());
        // A name of 32 or more characters never matches, because stored first parts hold at most
        // 31.
        if (element->type1 != type || strncmp(element->name1, name, sizeof(element->name1)) != 0 ||
            strlen(name) >= sizeof(element->name1))
            continue;
        outType = element->type2;
        memcpy(outName, element->name2, sizeof(outName));
        outName[sizeof(outName) - 1] = '\0';
        // There is no break here: a later match overwrites the outputs, and the node address
        // doubles as the nonzero result.
        found = reinterpret_cast<intptr_t>(node);
    }
    set.GetLock().Unlock();
    // The outputs are written after the lock is released; when nothing matched they get 0 and an
    // empty name.
    if (type2) *type2 = outType;
    if (name2) memcpy(name2, outName, sizeof(outName));
    return found;
}
