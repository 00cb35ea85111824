// IEEE 754 double-precision arithmetic in integer code, so that the program
// runs on a 386 or 486SX without a coprocessor. The DOS build compiles with
// -msoft-float, and GCC turns the program's few double operations (the logo
// fade's steps) into calls of these routines: addition and subtraction
// rounded to nearest even, int to double, double to int truncated toward
// zero. Infinities and NaNs pass through; subnormals are exact.
#include "dos/softfloat.h"

namespace softfloat {

namespace {

constexpr uint64_t kSign = uint64_t(1) << 63;
constexpr int kFractionBits = 52;
constexpr uint64_t kFraction = (uint64_t(1) << kFractionBits) - 1;
constexpr uint64_t kHidden = uint64_t(1) << kFractionBits;
constexpr int kExponentMax = 0x7FF;
constexpr uint64_t kQuietNaN = 0x7FF8000000000000ull;

int exponentOf(uint64_t x) { return int((x >> kFractionBits) & kExponentMax); }

// Rounds and packs sign, exponent and a significand with three extra low
// bits (guard, round, sticky), normalised so that bit 55 is the leading 1
// (or below it for subnormals, which have exponent 1 here).
uint64_t pack(uint64_t sign, int exponent, uint64_t significand) {
    // Round to nearest, ties to even.
    const uint64_t extra = significand & 7;
    significand >>= 3;
    if (extra > 4 || (extra == 4 && (significand & 1))) {
        ++significand;
        if (significand >> (kFractionBits + 1)) {
            significand >>= 1;
            ++exponent;
        }
    }
    if (exponent >= kExponentMax) return sign | (uint64_t(kExponentMax) << kFractionBits);
    if (!(significand & kHidden)) exponent = 0;  // subnormal or zero
    return sign | (uint64_t(exponent) << kFractionBits) | (significand & kFraction);
}

// Shifts right, folding every bit shifted out into the lowest (sticky) bit.
uint64_t shiftSticky(uint64_t v, int by) {
    if (by <= 0) return v;
    if (by >= 64) return v != 0;
    return (v >> by) | ((v << (64 - by)) != 0);
}

}  // namespace

uint64_t add(uint64_t a, uint64_t b) {
    const int ea = exponentOf(a), eb = exponentOf(b);
    if (ea == kExponentMax || eb == kExponentMax) {
        if ((ea == kExponentMax && (a & kFraction)) || (eb == kExponentMax && (b & kFraction))) return kQuietNaN;
        if (ea == kExponentMax && eb == kExponentMax) return ((a ^ b) & kSign) ? kQuietNaN : a;
        return ea == kExponentMax ? a : b;
    }
    // Significands with the hidden bit, 3 extra bits below.
    uint64_t ma = ((a & kFraction) | (ea ? kHidden : 0)) << 3;
    uint64_t mb = ((b & kFraction) | (eb ? kHidden : 0)) << 3;
    int xa = ea ? ea : 1, xb = eb ? eb : 1;
    uint64_t sa = a & kSign, sb = b & kSign;
    // a is the larger in magnitude.
    if (xa < xb || (xa == xb && ma < mb)) {
        uint64_t t = ma;
        ma = mb;
        mb = t;
        int u = xa;
        xa = xb;
        xb = u;
        t = sa;
        sa = sb;
        sb = t;
    }
    mb = shiftSticky(mb, xa - xb);
    uint64_t m;
    int x = xa;
    if (sa == sb) {
        m = ma + mb;
        if (m >> (kFractionBits + 4)) {
            m = shiftSticky(m, 1);
            ++x;
        }
    } else {
        m = ma - mb;
        if (m == 0) return 0;  // exact cancellation is +0 when rounding to nearest
        while (!(m >> (kFractionBits + 3)) && x > 1) {
            m <<= 1;
            --x;
        }
    }
    return pack(sa, x, m);
}

uint64_t subtract(uint64_t a, uint64_t b) {
    const bool bIsNaN = exponentOf(b) == kExponentMax && (b & kFraction);
    return add(a, bIsNaN ? b : b ^ kSign);
}

uint64_t fromInt(int32_t v) {
    if (v == 0) return 0;
    const uint64_t sign = v < 0 ? kSign : 0;
    uint64_t m = v < 0 ? uint64_t(0) - uint64_t(int64_t(v)) : uint64_t(v);
    int exponent = 1023 + kFractionBits;
    while (!(m & kHidden)) {
        m <<= 1;
        --exponent;
    }
    return sign | (uint64_t(exponent) << kFractionBits) | (m & kFraction);
}

int32_t toInt(uint64_t a) {
    const int e = exponentOf(a);
    const bool negative = a & kSign;
    if (e < 1023) return 0;  // |a| < 1, zeros and subnormals
    // Out of range (and NaN) gives the x87's "integer indefinite", which is
    // also the right answer for -2^31.
    if (e > 1023 + 30) return INT32_MIN;
    const uint64_t m = (a & kFraction) | kHidden;
    const uint32_t magnitude = uint32_t(m >> (kFractionBits - (e - 1023)));
    return negative ? -int32_t(magnitude) : int32_t(magnitude);
}

}  // namespace softfloat
