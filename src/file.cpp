#include "src/file.h"

#include <cstring>

#include "src/log.h"
#include "src/mem.h"

namespace meridovante {

MERIDOVANTE_LOG_DEBUG

char file_dataPath[256] = {};
char file_tempPath[512] = {};

namespace {

// Copies as much of `text` as fits, always terminated.
void copyBounded(char* to, size_t capacity, size_t at, const char* text) {
    if (at >= capacity) return;
    const size_t room = capacity - 1 - at;
    const size_t n = std::min(std::strlen(text), room);
    std::memcpy(to + at, text, n);
    to[at + n] = '\0';
}

void file_makeFullPath(const char* name) {
    copyBounded(file_tempPath, sizeof file_tempPath, 0, file_dataPath);
    copyBounded(file_tempPath, sizeof file_tempPath, std::strlen(file_tempPath), "/");
    copyBounded(file_tempPath, sizeof file_tempPath, std::strlen(file_tempPath), name);
}

// Opens a whole file and finds its size; null when it does not open.
pc::File* openWhole(const char* name, uint16_t* size, uint16_t& length) {
    pc::File* f = file_open(name);
    if (!f) {
        log_debug("file: couldn't open %s\n", name);
        return nullptr;
    }
    file_seek(f, 0, pc::kSeekEnd);
    length = uint16_t(pc::ftell(f));
    if (size) *size = length;
    file_seek(f, 0, pc::kSeekSet);
    return f;
}

pc::NearPtr readAllNear(const char* name, uint16_t* size, bool text) {
    uint16_t length = 0;
    pc::File* f = openWhole(name, size, length);
    if (!f) return 0;
    if (text && length == 0xFFFF) length = 0xFFFE;  // the terminator must fit the 16-bit size
    const pc::NearPtr block = mem_malloc(uint16_t(length + (text ? 1 : 0)));
    std::span<uint8_t> bytes = pc::bytes(pc::nearToFar(block), uint32_t(length) + (text ? 1 : 0));
    pc::fread(bytes.data(), 1, length, f);
    if (text) bytes[length] = 0;
    file_close(f);
    return block;
}

}  // namespace

void file_init() {}

void file_mountDataPath(const char* path) { copyBounded(file_dataPath, sizeof file_dataPath, 0, path); }

pc::File* file_open(const char* name) {
    file_makeFullPath(name);
    return pc::fopen(file_tempPath, "rb");
}

uint16_t file_read(pc::File* stream, void* destination, uint16_t count) {
    return uint16_t(pc::fread(destination, 1, count, stream));
}

void file_fread(pc::File* stream, uint16_t count, pc::FarPtr destination) {
    while (count != 0) {
        const uint16_t chunk = count > 512 ? 512 : count;
        pc::fread(file_tempPath, 1, chunk, stream);
        std::span<uint8_t> to = pc::bytes(destination, chunk);
        std::memcpy(to.data(), file_tempPath, chunk);
        destination = destination + chunk;
        count = uint16_t(count - chunk);
    }
}

int file_seek(pc::File* stream, int16_t offset, int origin) { return pc::fseek(stream, long(offset), origin); }

void file_close(pc::File* stream) { pc::fclose(stream); }

pc::NearPtr file_readAll(const char* name, uint16_t* size) { return readAllNear(name, size, false); }

pc::NearPtr file_readAllText(const char* name, uint16_t* size) { return readAllNear(name, size, true); }

pc::FarPtr file_freadAll(const char* name, uint16_t* size) {
    uint16_t length = 0;
    pc::File* f = openWhole(name, size, length);
    if (!f) return pc::FarPtr{};
    const pc::FarPtr block = mem_fmalloc(length);
    file_fread(f, length, block);
    file_close(f);
    return block;
}

uint16_t file_getFileSize(const char* name) {
    file_makeFullPath(name);
    pc::FileStatus status;
    if (pc::stat(file_tempPath, &status) != 0) return 0;
    return uint16_t(status.size);
}

int16_t file_exists(const char* name) {
    file_makeFullPath(name);
    pc::FileStatus status;
    return pc::stat(file_tempPath, &status) == -1 ? 0 : 1;
}

}  // namespace meridovante
