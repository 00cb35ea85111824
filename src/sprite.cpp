#include "src/sprite.h"

#include "src/file.h"
#include "src/log.h"
#include "src/mem.h"
#include "src/video.h"

namespace meridovante {

MERIDOVANTE_LOG_DEBUG

namespace {

constexpr uint16_t kScreenWidth = 320;
constexpr uint16_t kScreenHeight = 200;
constexpr uint16_t kHeaderBytes = 3;

// The files loaded and not yet destroyed, so that a draw can tell whether a
// sprite's pixels lie inside its file. As many as the memory tracker records.
struct LoadedFile {
    pc::NearPtr start;
    uint16_t size;
};
LoadedFile s_loaded[kMemRecords] = {};

const LoadedFile* sprite_fileHolding(uint32_t from, uint32_t count) {
    for (const LoadedFile& file : s_loaded) {
        if (file.start == 0) continue;
        if (from >= file.start && from + count <= uint32_t(file.start) + file.size) return &file;
    }
    return nullptr;
}

}  // namespace

pc::NearPtr sprite_load(const char* name) {
    uint16_t size = 0;
    const pc::NearPtr file = file_readAll(name, &size);
    if (file == 0) {
        log_debug("Couldn't load file '%s'\n", name);
        return 0;
    }
    // Only entries that the file really holds are fixed up.
    if (size >= kHeaderBytes) {
        const std::span<uint8_t> bytes = pc::bytes(pc::nearToFar(file), size);
        const uint16_t count = bytes[0];
        const uint16_t dataOffset = uint16_t(bytes[1] | (bytes[2] << 8));
        for (uint16_t k = 0; k < count && kHeaderBytes + 5u * (k + 1u) <= size; ++k) {
            const pc::NearPtr e = pc::NearPtr(file + kHeaderBytes + 5 * k);
            Sprite& sprite = pc::record<Sprite>(pc::nearToFar(e));
            sprite.offset = uint16_t(file + dataOffset + sprite.offset - e);
        }
    }
    for (LoadedFile& slot : s_loaded) {
        if (slot.start != 0) continue;
        slot = LoadedFile{file, size};
        break;
    }
    return file;
}

void sprite_destroy(pc::NearPtr sprites) {
    if (sprites == 0) return;
    for (LoadedFile& slot : s_loaded)
        if (slot.start == sprites) slot = LoadedFile{};
    mem_free(sprites);
}

// Skipped unless the entry and the frame's pixels lie inside a loaded file and
// the sprite lies inside the 320x200 screen.
void sprite_draw(pc::NearPtr sprite, uint8_t frame, uint16_t x, uint16_t y) {
    if (sprite == 0 || !sprite_fileHolding(sprite, sizeof(Sprite))) return;
    const Sprite& entry = pc::record<Sprite>(pc::nearToFar(sprite));
    const uint16_t width = entry.width;
    const uint16_t height = entry.height;
    const uint16_t frameBytes = uint16_t(width * height);
    const uint16_t first = uint16_t(sprite + entry.offset + uint16_t(frameBytes * frame));
    if (!sprite_fileHolding(first, frameBytes)) return;
    if (uint32_t(x) + width > kScreenWidth || uint32_t(y) + height > kScreenHeight) return;
    const pc::FarPtr dest = video_getVideoMemoryAddress();
    if (dest.isNull()) return;

    const std::span<const uint8_t> s = pc::bytes(pc::nearToFar(first), frameBytes);
    const std::span<uint8_t> screen = pc::bytes(dest, kMode04hScreenBytes);
    uint32_t si = 0;
    for (uint32_t r = y; r < uint32_t(y) + height; ++r) {
        const uint32_t row = (r & 1) * kMode04hOddBank + (r >> 1) * kMode04hRowBytes;
        for (uint32_t c = x; c < uint32_t(x) + width; ++c) {
            const uint8_t p = uint8_t(s[si++] & 3);
            screen[row + (c >> 2)] |= uint8_t(p << (6 - 2 * (c & 3)));
        }
    }
}

}  // namespace meridovante
