#pragma once
// The about window the host shows (one at a time); Exit closes it.

namespace lm {

void ABOUTIRF();

}  // namespace lm
