#include <windows.h>
extern "C" int VoScratch() { return (int)GetACP(); }
