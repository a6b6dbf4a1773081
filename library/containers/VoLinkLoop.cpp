/*
 * Walks a VoLinkList under the long hold of the VoLock this class inherits, so other threads stay
 * out between calls. Begin takes the hold and keeps it only when the list has a first node. Next
 * moves the cursor on, optionally deleting the current node first, and gives the hold back once
 * the walk runs out. End gives it back early.
 */
#include "library/containers/VoLinkLoop.h"

int VoLinkLoop::Begin(LinkCursor* cursor, VoLinkList* list)
{
    // The hold is taken before the checks, so each failure path below must give it back; a failed
    // Begin leaves nothing held.
    Acquire();
    if (!list || !cursor) {
        Release();
        return 0;
    }
    cursor->list = list;
    cursor->previous = nullptr;
    cursor->next = nullptr;
    cursor->current = list->GetFirst();
    if (!cursor->current) {
        Release();
        return 0;
    }
    return 1;
}

// Returns 1 whenever it was called with a current node, even when that was the last one; the
// cursor's current then reads null and the hold is already released.
int VoLinkLoop::Next(LinkCursor* cursor, int deleteCurrent)
{
    // A short hold, nested inside the long one Begin took; Remove and the link reads below run
    // under it.
    Lock();
    if (!cursor->current) {
        Unlock();
        Release();
        return 0;
    }
    cursor->previous = nullptr;
    cursor->next = nullptr;
    // The neighbours are saved before Remove frees the node, because its prev and next cannot be
    // read afterwards.
    if (deleteCurrent) {
        LinkNode* doomed = cursor->current;
        cursor->previous = doomed->prev;
        cursor->next = doomed->next;
        cursor->current = nullptr;
        cursor->list->Remove(&doomed);
    }
    LinkNode* following;
    if (cursor->current)
        following = cursor->current->next;
    else if (cursor->previous)
        following = cursor->previous->next;
    else
        following = cursor->next; // the deleted node was the first
    cursor->current = following;
    Unlock();
    // The long hold ends here when the walk runs out, so a caller that loops while current is
    // non-null needs no End.
    if (!following) Release();
    return 1;
}

// Per VoLock::Release, this only enters and leaves the critical section when no long hold exists,
// so calling it after the walk ran out changes nothing.
void VoLinkLoop::End()
{
    Release();
}
