// Runs a function inside a guard that catches EXCEPTION_IN_PAGE_ERROR only:
// a view of the shared block can fault when its backing store fails, and the
// host process that runs the hook must survive that. Other exceptions pass on.
#ifndef VELTRANE_HOOK_HOOKGUARD_H
#define VELTRANE_HOOK_HOOKGUARD_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int(__cdecl* GuardedFunction)(void* context);

// The function's result, or faultResult when an in-page error struck inside it.
int __cdecl VoGuardedCall(GuardedFunction function, void* context, int faultResult);

// Per-process set-up and tear-down of the guard (the 64-bit build's vectored
// handler and thread slot); called from the library's attach and detach.
void VoGuardAttach(void);
void VoGuardDetach(void);

#ifdef __cplusplus
}
#endif

#endif
