#include "library/files/VoRegFile.h"

int VoRegFile::GetDataSize(const char* path, DWORD* size)
{
    return QueryFileSize(path, size);
}
