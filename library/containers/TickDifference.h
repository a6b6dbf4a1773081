#pragma once
#include <stdint.h>

// Elapsed milliseconds between two GetTickCount readings, correct across the
// 49.7-day wrap.
uint32_t TickDifference(uint32_t later, uint32_t earlier);
