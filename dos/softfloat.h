// IEEE 754 double-precision operations on the bit patterns (softfloat.cpp).
#pragma once

#include <cstdint>

namespace softfloat {

uint64_t add(uint64_t a, uint64_t b);
uint64_t subtract(uint64_t a, uint64_t b);
uint64_t fromInt(int32_t v);
int32_t toInt(uint64_t a);  // truncated toward zero

}  // namespace softfloat
