#include "web/src/frontend.h"

#include <algorithm>
#include <array>

#include "host/types/show.h"
#include "web/src/page.h"

namespace web {

namespace {

// 0x00RRGGBB, as the adapter renders, to the bytes R, G, B, A of a canvas.
constexpr uint32_t canvasPixel(uint32_t rgb) {
    return 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

}  // namespace

bool WebFrontEnd::start(host::Console& console, std::string&) {
    if (role_ == Role::Viewer) updatePicture(console);
    return true;
}

void WebFrontEnd::begin(host::Console& console) {
    if (role_ == Role::Viewer) web_begin(double(console.now()));
}

void WebFrontEnd::onRetrace(host::Console& console) {
    switch (role_) {
        case Role::LookAhead: return;
        case Role::Unpaced:
            web_retrace(double(console.now()), console.refreshHz(), double(lastFrame_), nullptr, 0, nullptr, 0, 0,
                        nullptr);
            return;
        case Role::Viewer: break;
    }
    feedKeys(console);
    updatePicture(console);
    toPage(console);
}

void WebFrontEnd::toPage(host::Console& console) {
    const std::span<const int16_t> sound = console.sound();
    web_retrace(double(console.now()), console.refreshHz(), double(lastFrame_), sound.data(), int(sound.size()),
                reinterpret_cast<const uint8_t*>(rgba_.data()), picture_.frame.width, picture_.frame.height,
                picture_.changed.data());
}

void WebFrontEnd::updatePicture(host::Console& console) {
    console.updatePicture(picture_);
    const host::Picture& frame = picture_.frame;
    const size_t width = size_t(frame.width), height = size_t(frame.height);
    if (rgba_.size() != width * height) {
        rgba_.assign(width * height, 0);
        picture_.changed.assign(height, 1);  // a new size: every line is new to the canvas
    }
    picture_.changed.resize(height, 1);
    for (size_t y = 0; y < height; ++y) {
        if (!picture_.changed[y]) continue;
        uint32_t* to = &rgba_[y * width];
        if (y > 0 && y < frame.sameAsAbove.size() && frame.sameAsAbove[y]) {
            std::copy_n(to - width, width, to);
        } else {
            const uint32_t* from = &frame.pixels[y * width];
            std::transform(from, from + width, to, canvasPixel);
        }
    }
}

void WebFrontEnd::feedKeys(host::Console& console) {
    std::array<uint8_t, 64> keys{};
    const int n = web_take_keys(keys.data(), int(keys.size()));
    if (n > 0) console.pressKeys(std::span<const uint8_t>(keys.data(), size_t(n)));
}

bool WebFrontEnd::takeEndRequest() { return role_ == Role::Viewer && web_take_end_request() != 0; }

void WebFrontEnd::stop(host::Console& console) {
    if (role_ != Role::Viewer) return;
    // The rest of the sound, with the last picture.
    updatePicture(console);
    toPage(console);
}

std::unique_ptr<host::FrontEnd> EffectSnapshots::atFrame(uint64_t frame) {
    if (watched_ || next_ >= host::kShowEffects.size()) return nullptr;
    const uint64_t first = host::kShowEffects[next_].first;
    if (frame + 1 != first) return nullptr;
    ++next_;
    if (web_snapshot(double(first)) == 0) return nullptr;
    // The page's PC, now a copy of the look-ahead: it shows the effect from here.
    watched_ = true;
    return std::make_unique<WebFrontEnd>(Role::Viewer);
}

}  // namespace web
