// Video adapter detection, the 160x100 mode and mode 04h, presentation.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

inline constexpr int16_t VIDEO_MODE_TEXT = 0;
inline constexpr int16_t VIDEO_MODE_04H = 1;
inline constexpr int16_t VIDEO_MODE_160X100 = 2;

// Bytes of the 160x100 frame buffer: 100 rows of 80 cells (character DEh, attribute).
inline constexpr uint16_t kFrameBufferBytes = 16000;
inline constexpr uint16_t kRowBytes = 160;
inline constexpr uint8_t kHalfBlock = 0xDE;

// The mode-04h frame buffer: even rows from offset 0, odd rows from 2000h,
// 80 bytes (320 pixels) a row, 16 KiB in all.
inline constexpr uint32_t kMode04hScreenBytes = 16384;
inline constexpr uint16_t kMode04hOddBank = 0x2000;
inline constexpr uint16_t kMode04hRowBytes = 80;

int16_t video_init(int16_t mode);
void video_deinit();
void video_present();
void video_waitForRetrace();
pc::FarPtr video_getVideoMemoryAddress();
int16_t video_isGraphics();
int16_t video_getCurrentMode();
void video_setCGAPalette(int8_t palette);
void video_setPal(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void video_saveScreenshot();

// Within the module, visible for tests.
bool video_isEGAOrLater();
void video_writeCRTC(uint16_t port, uint8_t index, uint8_t value);
void video_set160x100();

}  // namespace meridovante
