// The host's shared hook-state block: created before the plug-ins load and
// initialised only when it is new.
#pragma once

#include "host/VoFileMapping.h"

// Creates a VoFileMapping of the block's size into `mapping` (which the
// caller owns and later deletes) and maps "VoMapping_HK96" through
// InitSharedMemory. Returns 1 when a view resulted, else 0; `mapping` may
// hold an object without a view after a failure.
int CreateSharedMemory(VoFileMapping*& mapping, void* context);

// The initialisation callback: clears the hook library's initialised flag,
// and fills a block that did not exist before.
int InitSharedMemory(int existed, void* context, void* view);
