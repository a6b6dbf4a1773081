#pragma once
#include "library/containers/VoLinkList.h"
#include "library/containers/VoLock.h"

// The caller's record of one walk.
struct LinkCursor
{
    VoLinkList* list;
    LinkNode* current;  // null when the walk has ended
    LinkNode* previous; // neighbours of the node Next deleted, set during that call
    LinkNode* next;
};

// A walk over a VoLinkList under a long hold that may delete the node it
// stands on. Walk: Begin; while current, use it and Next; End only when
// leaving before the walk has run out.
class VoLinkLoop : public VoLock
{
public:
    int Begin(LinkCursor* cursor, VoLinkList* list);
    int Next(LinkCursor* cursor, int deleteCurrent);
    void End();
};
