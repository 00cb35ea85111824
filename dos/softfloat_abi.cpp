// The libgcc entry points that -msoft-float code calls, on softfloat.cpp.
#include <bit>

#include "dos/softfloat.h"

extern "C" {

double __adddf3(double a, double b) {
    return std::bit_cast<double>(softfloat::add(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b)));
}

double __subdf3(double a, double b) {
    return std::bit_cast<double>(softfloat::subtract(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b)));
}

double __floatsidf(int32_t v) { return std::bit_cast<double>(softfloat::fromInt(v)); }

int32_t __fixdfsi(double a) { return softfloat::toInt(std::bit_cast<uint64_t>(a)); }

}  // extern "C"
