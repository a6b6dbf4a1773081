/*
 * Holds COM initialised on the constructing thread for the object's lifetime, and releases it only
 * if initialisation succeeded.
 */
#include "library/files/VoComPathname.h"

#include <objbase.h>

VoComPathname::VoComPathname() : m_comInit(SUCCEEDED(CoInitialize(nullptr))) {}

VoComPathname::~VoComPathname()
{
    if (m_comInit) CoUninitialize();
}
