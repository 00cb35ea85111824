// Effect sequencer and overlay-logo reveal.
#pragma once

#include <cstdint>

namespace meridovante {

using EffectUpdate = void (*)(uint16_t elapsedTicks);

inline constexpr int kEffectCount = 8;
extern const EffectUpdate effects[kEffectCount];

// The 4x4 ordered-dither matrix shared by the reveal, the plasma and the checkerboard.
extern const uint8_t dither_mask[16];

void demo_init();
void demo_update(uint16_t elapsedTicks);
void demo_deinit();
void demo_setEffect(uint8_t index);
void demo_startDrawLogo();
// The running effect's update (null before demo_init); for tests.
EffectUpdate demo_currentEffect();

}  // namespace meridovante
