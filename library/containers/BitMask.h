#pragma once
#include <stdint.h>

// 1 << n for n in 0..31; any other n has no bit and gives 0.
uint32_t BitMask(int n);
