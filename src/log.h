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

// Declares a module's private debug hook. It evaluates and discards its
// arguments and writes nothing anywhere, as the program does; a program built
// with MERIDOVANTE_DEBUG_LOG set writes each line to standard output instead
// (cut at 255 characters, as the log's lines are).
#if MERIDOVANTE_DEBUG_LOG
#include "pc/api.h"
#define MERIDOVANTE_LOG_DEBUG                                                                               \
    [[maybe_unused]] __attribute__((format(printf, 1, 2))) static void log_debug(const char* format, ...) { \
        char line[256];                                                                                     \
        va_list args;                                                                                       \
        va_start(args, format);                                                                             \
        pc::vsnprintf(line, sizeof line, format, args);                                                     \
        va_end(args);                                                                                       \
        pc::printf("%s", line);                                                                             \
    }
#else
#define MERIDOVANTE_LOG_DEBUG \
    [[maybe_unused]] __attribute__((format(printf, 1, 2))) static inline void log_debug(const char*, ...) {}
#endif
