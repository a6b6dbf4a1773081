#include "hook/HookGuard.h"

#include <windows.h>

#ifndef EXCEPTION_IN_PAGE_ERROR
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006
#endif

#if defined(__i386__)

// x86: an exception-registration frame on fs:0 around the call. gcc has no
// __try, so the frame is built by hand; the handler sends execution to the
// resume label with the stack and frame pointer of the wrapper restored.
//
// Frame of VoGuardedCall after the prologue (ebp = frame + 20):
//   frame+0  previous registration     frame+12 saved esi
//   frame+4  handler                   frame+16 saved ebx
//   frame+8  saved edi                 frame+20 saved ebp
extern "C" void vo_guard_resume(void);

extern "C" EXCEPTION_DISPOSITION __cdecl vo_guard_handler(EXCEPTION_RECORD* record, void* frame,
                                                          CONTEXT* context, void* dispatcher)
{
    (void)dispatcher;
    if (record->ExceptionCode != EXCEPTION_IN_PAGE_ERROR ||
        (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0)
        return ExceptionContinueSearch;
    DWORD base = (DWORD)(uintptr_t)frame;
    context->Esp = base;
    context->Ebp = base + 20;
    context->Eip = (DWORD)(uintptr_t)&vo_guard_resume;
    return ExceptionContinueExecution;
}

asm(R"(
    .text
    .globl _VoGuardedCall
    .def _VoGuardedCall; .scl 2; .type 32; .endef
_VoGuardedCall:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl $_vo_guard_handler
    pushl %fs:0
    movl %esp, %fs:0
    pushl 12(%ebp)
    call *8(%ebp)
    addl $4, %esp
    popl %ecx
    movl %ecx, %fs:0
    addl $4, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .globl _vo_guard_resume
    .def _vo_guard_resume; .scl 2; .type 32; .endef
_vo_guard_resume:
    popl %ecx
    movl %ecx, %fs:0
    addl $4, %esp
    movl 16(%ebp), %eax
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

extern "C" void VoGuardAttach(void) {}
extern "C" void VoGuardDetach(void) {}

#else

// x64: a vectored handler that, for an in-page error raised on a thread that
// is inside a guard, resumes at the context captured when the guard began.
// The guard record lives on the guarded call's stack; a thread slot points at
// the innermost one.
namespace {

struct GuardRecord
{
    CONTEXT context;
    volatile LONG faulted;
};

DWORD g_slot = TLS_OUT_OF_INDEXES;
PVOID g_handler;

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS* info)
{
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_IN_PAGE_ERROR ||
        g_slot == TLS_OUT_OF_INDEXES)
        return EXCEPTION_CONTINUE_SEARCH;
    GuardRecord* record = (GuardRecord*)TlsGetValue(g_slot);
    if (!record) return EXCEPTION_CONTINUE_SEARCH;
    record->faulted = 1;
    *info->ContextRecord = record->context;
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

// Execution comes back from RtlCaptureContext a second time after a fault, so
// everything read after it lives in memory, not in registers.
extern "C" __attribute__((noinline)) int __cdecl VoGuardedCall(GuardedFunction function,
                                                               void* context, int faultResult)
{
    if (g_slot == TLS_OUT_OF_INDEXES || !g_handler) return function(context);
    GuardRecord record;
    record.faulted = 0;
    void* volatile outer = TlsGetValue(g_slot);
    volatile int result = faultResult;
    RtlCaptureContext(&record.context);
    if (!record.faulted) {
        TlsSetValue(g_slot, &record);
        result = function(context);
    }
    TlsSetValue(g_slot, outer);
    return result;
}

extern "C" void VoGuardAttach(void)
{
    g_slot = TlsAlloc();
    if (g_slot != TLS_OUT_OF_INDEXES) g_handler = AddVectoredExceptionHandler(1, GuardHandler);
}

extern "C" void VoGuardDetach(void)
{
    if (g_handler) RemoveVectoredExceptionHandler(g_handler);
    g_handler = nullptr;
    if (g_slot != TLS_OUT_OF_INDEXES) TlsFree(g_slot);
    g_slot = TLS_OUT_OF_INDEXES;
}

#endif
