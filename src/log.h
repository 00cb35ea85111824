// The log: formatted lines to a log file, standard output, both or neither.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace meridovante {

void log_init(int16_t enable, const char* name);
void log_deinit();
void log_enableStdio(int16_t enable);
void log_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_printv(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace meridovante

// Declares a module's private debug hook, which discards its arguments and
// writes nothing anywhere.
#define MERIDOVANTE_LOG_DEBUG \
    [[maybe_unused]] __attribute__((format(printf, 1, 2))) static inline void log_debug(const char*, ...) {}
