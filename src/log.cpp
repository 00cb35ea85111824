#include "src/log.h"

#include "pc/api.h"

namespace meridovante {

namespace {
pc::File* s_fp = nullptr;
int16_t log_stdioEnabled = 0;
// Lines longer than 255 characters are cut, never overrun.
char s_logLine[256] = {};
}  // namespace

void log_init(int16_t enable, const char* name) {
    if (enable == 0) return;
    s_fp = pc::fopen(name, "w");
    log_print("log: log opened\n");
}

void log_printv(const char* format, va_list args) {
    pc::vsnprintf(s_logLine, sizeof s_logLine, format, args);
    if (s_fp) pc::fprintf(s_fp, "%s", s_logLine);
    if (log_stdioEnabled) pc::printf("%s", s_logLine);
}

void log_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    log_printv(format, args);
    va_end(args);
}

void log_deinit() {
    if (!s_fp) return;
    log_print("log: log closed\n");
    pc::fclose(s_fp);
    s_fp = nullptr;  // nothing reaches the closed file after this
}

void log_enableStdio(int16_t enable) { log_stdioEnabled = enable; }

}  // namespace meridovante
