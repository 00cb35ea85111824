// The show's effects as a viewer meets them: names, and the frames each
// one is on screen. Every effect counts its own frames, so these are the
// same on every adapter and at every start time; a program test holds them
// against the running demo.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

struct ShowEffect {
    std::string_view name;  // as --effect takes it
    uint64_t first, last;   // the frames it is on screen, both included
};

// In show order. Frame 0 is the video start-up's, before the first effect.
inline constexpr std::array<ShowEffect, 7> kShowEffects{{
    {"group-logo", 1, 718},
    {"dots", 719, 1999},
    {"plasma", 2000, 2199},
    {"picture", 2200, 2551},
    {"wobble", 2552, 2799},
    {"rotozoom", 2800, 2964},
    {"checkerboard", 2965, 5689},
}};

// The show's last frame: after it the demo ends by itself.
inline constexpr uint64_t kShowEnd = kShowEffects.back().last;

// The effect on screen at `frame` (the start-up's frame 0 counts as the
// first effect's, frames after the show as the last one's).
constexpr size_t effectAt(uint64_t frame) {
    for (size_t i = kShowEffects.size(); i-- > 0;)
        if (frame >= kShowEffects[i].first) return i;
    return 0;
}

constexpr std::optional<size_t> effectNamed(std::string_view name) {
    for (size_t i = 0; i < kShowEffects.size(); ++i)
        if (kShowEffects[i].name == name) return i;
    return std::nullopt;
}

}  // namespace host
