// printf-style formatting: the flags - 0 + space, a width and a precision
// (either may be *), the lengths hh h l, and the conversions d i u x X o c s
// and %. 64-bit and floating-point conversions are left out: nothing in the
// program prints them.
#include "dos/dos.h"

namespace dos {

namespace {

struct Spec {
    bool left = false, zero = false, plus = false, space = false;
    int width = 0;
    int precision = -1;
};

class Writer {
public:
    Writer(Emit emit, void* context) : emit_(emit), context_(context) {}

    void put(const char* text, size_t length) {
        if (length) emit_(context_, text, length);
        count_ += int(length);
    }
    void repeat(char c, int n) {
        for (; n > 0; --n) put(&c, 1);
    }
    int count() const { return count_; }

private:
    Emit emit_;
    void* context_;
    int count_ = 0;
};

void padded(Writer& out, const Spec& spec, const char* text, int length) {
    if (!spec.left) out.repeat(' ', spec.width - length);
    out.put(text, size_t(length));
    if (spec.left) out.repeat(' ', spec.width - length);
}

void number(Writer& out, Spec spec, uint32_t magnitude, bool negative, unsigned base, bool upper) {
    char digits[12];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    while (magnitude) {
        digits[n++] = set[magnitude % base];
        magnitude /= base;
    }
    const int precision = spec.precision < 0 ? 1 : spec.precision;
    const int zeros = precision > n ? precision - n : 0;
    const char sign = negative ? '-' : spec.plus ? '+' : spec.space ? ' ' : 0;
    const int length = n + zeros + (sign ? 1 : 0);
    // The 0 flag pads with zeros after the sign, unless a precision is given.
    const int fill = spec.width > length ? spec.width - length : 0;
    const bool zeroFill = spec.zero && !spec.left && spec.precision < 0;
    if (!spec.left && !zeroFill) out.repeat(' ', fill);
    if (sign) out.put(&sign, 1);
    if (zeroFill) out.repeat('0', fill);
    out.repeat('0', zeros);
    for (int i = n - 1; i >= 0; --i) out.put(&digits[i], 1);
    if (spec.left) out.repeat(' ', fill);
}

}  // namespace

int formatText(Emit emit, void* context, const char* format, va_list args) {
    Writer out(emit, context);
    while (*format) {
        const char* plain = format;
        while (*format && *format != '%') ++format;
        out.put(plain, size_t(format - plain));
        if (!*format) break;
        const char* start = format++;

        Spec spec;
        for (;; ++format) {
            if (*format == '-') spec.left = true;
            else if (*format == '0') spec.zero = true;
            else if (*format == '+') spec.plus = true;
            else if (*format == ' ') spec.space = true;
            else break;
        }
        if (*format == '*') {
            spec.width = va_arg(args, int);
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
            ++format;
        } else {
            while (*format >= '0' && *format <= '9') spec.width = spec.width * 10 + (*format++ - '0');
        }
        if (*format == '.') {
            ++format;
            spec.precision = 0;
            if (*format == '*') {
                spec.precision = va_arg(args, int);
                ++format;
            } else {
                while (*format >= '0' && *format <= '9') spec.precision = spec.precision * 10 + (*format++ - '0');
            }
        }
        int shortness = 0;  // 1: h, 2: hh
        while (*format == 'h') {
            ++shortness;
            ++format;
        }
        if (*format == 'l') ++format;  // long is 32 bits, as int is

        const char conversion = *format ? *format++ : '\0';
        switch (conversion) {
            case 'd':
            case 'i': {
                int32_t v = va_arg(args, int32_t);
                if (shortness == 1) v = int16_t(v);
                else if (shortness == 2) v = int8_t(v);
                number(out, spec, v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v), v < 0, 10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X':
            case 'o': {
                uint32_t v = va_arg(args, uint32_t);
                if (shortness == 1) v = uint16_t(v);
                else if (shortness == 2) v = uint8_t(v);
                spec.plus = spec.space = false;
                const unsigned base = conversion == 'u' ? 10 : conversion == 'o' ? 8 : 16;
                number(out, spec, v, false, base, conversion == 'X');
                break;
            }
            case 'c': {
                const char c = char(va_arg(args, int));
                padded(out, spec, &c, 1);
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                int n = 0;
                while (s[n] && (spec.precision < 0 || n < spec.precision)) ++n;
                padded(out, spec, s, n);
                break;
            }
            case '%': out.put("%", 1); break;
            default:  // not a conversion: shown as written
                out.put(start, size_t(format - start));
                break;
        }
    }
    return out.count();
}

}  // namespace dos
