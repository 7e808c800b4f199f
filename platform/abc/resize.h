#pragma once
// Keeps a window's controls in place as the window's size changes. Each
// control's strategy names the edges it keeps its distance to and how it grows:
//
//   position: low byte for the horizontal, high byte for the vertical:
//             Resize_FixNearest (4h) keeps the left/top distance, Resize_FixFarthest (2h)
//             keeps the right/bottom distance (the control moves with that edge)
//   size:     Resize_FixWidth (1h), Resize_FixHeight (2h) keep the size;
//             Resize_GrowWidth (4h), Resize_GrowHeight (8h) grow with the window
//
// So a list that fills the window is 404h/0Ch and buttons along the bottom
// right are 202h/3. A control without a strategy keeps its place and size
// within its parent (SetParentDefaults records the parents). Init with
// setMinSize makes the opening size the smallest the window may take.

#include <algorithm>
#include <map>

#include "platform/abc/windowmanager.h"

namespace abc {

inline constexpr long Resize_FixFarthest = 0x2;
inline constexpr long Resize_FixNearest = 0x4;
inline constexpr long Resize_FixWidth = 0x1;
inline constexpr long Resize_FixHeight = 0x2;
inline constexpr long Resize_GrowWidth = 0x4;
inline constexpr long Resize_GrowHeight = 0x8;

class WindowResizeClass : public WindowComponent {
 public:
  long Strategy = 0;
  long MinWidth = 0, MinHeight = 0;

  // Records the open window's size and every control's place.
  void Init(rt::Window& w, long strategy, bool setMinSize);
  void SetParentDefaults();
  void SetStrategy(long feq, long position, long size);
  // Places the controls for the window's present size (after a position and
  // size restore too); a window smaller than the minimum is set back to it.
  void Resize();
  long Parent(long feq) const;
  // The window was resized, maximised or restored: the controls follow.
  long TakeEvent() override;

 private:
  struct Place {
    long x, y, w, h;
  };
  rt::Window* window_ = nullptr;
  long width_ = 0, height_ = 0;
  std::map<long, Place> places_;
  std::map<long, std::pair<long, long>> strategies_;
  std::map<long, long> parents_;
};

}  // namespace abc
