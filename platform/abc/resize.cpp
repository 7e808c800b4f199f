/*
 * Keeps a window's controls placed as the window changes size. Init records the window's size and
 * every control's place once. SetStrategy gives a control its position and size flags. Each later
 * Resize works out the new places from those records and the window's size at that moment.
 */
#include "platform/abc/resize.h"

#include "platform/rt/event.h"

namespace abc {

void WindowResizeClass::Init(rt::Window& w, long strategy, bool setMinSize) {
  window_ = &w;
  Strategy = strategy;
  width_ = w.getLong(0, rt::PROP_Width);
  height_ = w.getLong(0, rt::PROP_Height);
  // With setMinSize the opening size becomes the floor that Resize enforces.
  if (setMinSize) {
    MinWidth = width_;
    MinHeight = height_;
  }
  places_.clear();
  for (long feq : w.controlOrder())
    places_[feq] = {w.getLong(feq, rt::PROP_Xpos), w.getLong(feq, rt::PROP_Ypos), w.getLong(feq, rt::PROP_Width),
                    w.getLong(feq, rt::PROP_Height)};
}

void WindowResizeClass::SetParentDefaults() {
  parents_.clear();
  for (auto& [feq, place] : places_) parents_[feq] = window_->getLong(feq, rt::PROP_Parent);
}

long WindowResizeClass::Parent(long feq) const {
  auto it = parents_.find(feq);
  return it == parents_.end() ? 0 : it->second;
}

// Only window-level events resize (FIELD() is 0 there). Level_Benign is always returned, so the
// manager's other components still get the event.
long WindowResizeClass::TakeEvent() {
  switch (rt::EVENT()) {
    case rt::EVENT_Sized: case rt::EVENT_Maximized: case rt::EVENT_Restored:
      if (rt::FIELD() == 0) Resize();
      break;
    default:
      break;
  }
  return Level_Benign;
}

void WindowResizeClass::SetStrategy(long feq, long position, long size) { strategies_[feq] = {position, size}; }

void WindowResizeClass::Resize() {
  if (!window_ || !window_->isOpen()) return;
  long w = window_->getLong(0, rt::PROP_Width), h = window_->getLong(0, rt::PROP_Height);
  if (w < MinWidth) window_->set(0, rt::PROP_Width, w = MinWidth);
  if (h < MinHeight) window_->set(0, rt::PROP_Height, h = MinHeight);
  // Offsets are taken from the size recorded by Init, which is never updated here, so repeated
  // resizes do not add up. For example, if Init saw a width of 400 and the window is now 500, dx
  // is 100.
  long dx = w - width_, dy = h - height_;
  for (auto& [feq, p] : places_) {
    auto it = strategies_.find(feq);
    // A control without a strategy is left untouched.
    if (it == strategies_.end()) continue;
    auto [position, size] = it->second;
    long x = p.x, y = p.y, cw = p.w, ch = p.h;
    // With dx = 100, a growing control 300 wide becomes 400; on shrinking, its width never drops
    // below 1.
    if (size & Resize_GrowWidth) cw = std::max(1L, p.w + dx);
    if (size & Resize_GrowHeight) ch = std::max(1L, p.h + dy);
    // A low byte of Resize_FixFarthest moves the control with the right edge: with dx = 100, x =
    // 320 becomes 420.
    if ((position & 0xFF) == Resize_FixFarthest) x = p.x + dx;
    if (((position >> 8) & 0xFF) == Resize_FixFarthest) y = p.y + dy;
    window_->set(feq, rt::PROP_Xpos, x);
    window_->set(feq, rt::PROP_Ypos, y);
    window_->set(feq, rt::PROP_Width, cw);
    window_->set(feq, rt::PROP_Height, ch);
  }
}

}  // namespace abc
