// The pictures front-ends show: what the monitor shows at a retrace, one
// 0x00RRGGBB word a dot, with flags that say which lines changed since a
// front-end last looked.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace host {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // One flag a line, set where the line is a copy of the one above (a clear
    // flag says nothing): a consumer need not compare or scale it again.
    // Empty when not known.
    std::vector<uint8_t> sameAsAbove;
};

// A picture somebody else owns, seen for as long as it stays as it is.
struct PictureView {
    int width = 0;
    int height = 0;
    std::span<const uint32_t> pixels;
    std::span<const uint8_t> sameAsAbove;  // empty when not known
};

inline PictureView viewOf(const Picture& p) { return {p.width, p.height, p.pixels, p.sameAsAbove}; }

// A picture kept from one update to the next, so that only what changed is
// copied and drawn again.
struct KeptPicture {
    Picture frame;
    // One flag a line of `frame`: set where the last update brought it anew.
    std::vector<uint8_t> changed;
    // The generation of the source it was last brought to; 0: never.
    uint64_t generation = 0;
};

// The latest picture of a display, line by line: each new frame has a
// generation, and each line the generation it last changed in. Any number of
// kept pictures are brought up to it, each copying only the lines that
// changed since it was last brought.
class PictureLines {
public:
    // The source has a new frame of `height` lines; the lines flagged in
    // `changed` (every line when it is empty, or the height differs) are new.
    void advance(int height, std::span<const uint8_t> changed);
    // Brings `kept` to `source`, the picture as of the latest advance.
    void bring(const PictureView& source, KeptPicture& kept) const;
    // The next advance makes every line new to every kept picture (the
    // source was replaced).
    void forget() { fresh_ = true; }

private:
    uint64_t generation_ = 0;
    bool fresh_ = true;
    std::vector<uint64_t> lines_;
};

}  // namespace host
