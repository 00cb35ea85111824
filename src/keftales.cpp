#include "src/keftales.h"

namespace meridovante {

void keftales_init() {}
void keftales_update(uint16_t) {}
void keftales_deinit() {}

}  // namespace meridovante
