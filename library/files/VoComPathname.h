#pragma once

#include "library/files/VoPathname.h"

// A path whose object keeps COM initialised on its thread for its lifetime.
class VoComPathname : public VoPathname
{
public:
    VoComPathname();
    ~VoComPathname();
    VoComPathname(const VoComPathname&) = delete;
    VoComPathname& operator=(const VoComPathname&) = delete;

private:
    bool m_comInit;
};
