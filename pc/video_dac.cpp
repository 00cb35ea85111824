#include "pc/video_dac.h"

#include "pc/video_colour.h"

namespace pc {

void VgaDac::setWriteIndex(uint8_t index) {
    writeIndex_ = index;
    step_ = 0;
    reading_ = false;
}

void VgaDac::setReadIndex(uint8_t index) {
    readIndex_ = index;
    step_ = 0;
    reading_ = true;
}

void VgaDac::writeData(uint8_t value) {
    levels_[size_t(writeIndex_) * 3 + step_] = uint8_t(value & 0x3F);
    if (++step_ == 3) {
        step_ = 0;
        ++writeIndex_;
    }
}

uint8_t VgaDac::readData() {
    const uint8_t value = levels_[size_t(readIndex_) * 3 + step_];
    if (++step_ == 3) {
        step_ = 0;
        ++readIndex_;
    }
    return value;
}

uint32_t VgaDac::colour(uint8_t i) const {
    const size_t at = size_t(i & pelMask_) * 3;
    return rgb(dacLevel(levels_[at]), dacLevel(levels_[at + 1]), dacLevel(levels_[at + 2]));
}

}  // namespace pc
