#pragma once

#include "library/files/VoFile.h"

// The settings store's file: its data size is the whole file.
class VoRegFile : public VoFile
{
public:
    int GetDataSize(const char* path, DWORD* size) override;
};
