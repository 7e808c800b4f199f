// The installed presentation backend and the headless one.
#include <cstdio>

#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"

namespace rt {

namespace {
std::mutex gBackendMu;
std::shared_ptr<Backend> gBackend;
PixelScale gScale;
}  // namespace

void setBackend(std::shared_ptr<Backend> b) {
  PixelScale scale = b ? b->pixelScale() : PixelScale{};
  std::lock_guard lock(gBackendMu);
  gBackend = std::move(b);
  gScale = scale;
}
std::shared_ptr<Backend> backend() {
  std::lock_guard lock(gBackendMu);
  return gBackend;
}
PixelScale pixelScale() {
  std::lock_guard lock(gBackendMu);
  return gScale;
}

// ---- input ----

std::uint64_t postInput(const WindowRef& w, const UserInput& in) {
  if (!w.isOpen()) return 0;
  detail::PostedEvent e;
  e.event = in.event;
  e.feq = in.feq;
  e.keycode = in.keycode;
  e.typed = in.typed;
  e.choose = in.choose;
  e.toggle = in.toggle;
  e.window = w.id();
  return detail::post(w.thread(), std::move(e));
}

bool waitHandled(const WindowRef& w, std::uint64_t number, std::chrono::milliseconds timeout) {
  if (!number || !w) return false;
  return detail::waitFinished(w.thread(), number, timeout);
}

void recordUserPlacement(const WindowRef& w, long feq, std::optional<long> x, std::optional<long> y,
                         std::optional<long> width, std::optional<long> height) {
  if (!w) return;
  PixelScale scale = pixelScale();
  auto& s = *w.state();
  std::lock_guard lock(s.mu);
  detail::Control* c = s.find(feq);
  if (!c) return;
  const bool report = s.self.type == CREATE_report;
  auto put = [&](long prop, std::optional<long> v, double perUnit) {
    if (v) c->props[{prop, 0}] = numberText(report ? static_cast<double>(*v) : static_cast<double>(*v) / perUnit);
  };
  put(PROP_Xpos, x, scale.x);
  put(PROP_Ypos, y, scale.y);
  put(PROP_Width, width, scale.x);
  put(PROP_Height, height, scale.y);
}

void HeadlessBackend::opened(const WindowRef& w) {
  std::lock_guard lock(mu_);
  log_.push_back("open " + w.title());
}
void HeadlessBackend::closed(const WindowRef& w) {
  std::lock_guard lock(mu_);
  log_.push_back("close " + w.title());
}
void HeadlessBackend::changed(const WindowRef&, long feq, long prop, long index) {
  char buf[64];
  if (index) std::snprintf(buf, sizeof buf, "set %ld %lXh,%ld", feq, prop, index);
  else std::snprintf(buf, sizeof buf, "set %ld %lXh", feq, prop);
  std::lock_guard lock(mu_);
  log_.push_back(buf);
}
void HeadlessBackend::shown(const std::shared_ptr<const WindowSnapshot>& s) {
  std::lock_guard lock(mu_);
  auto& [last, count] = shown_[s->window];
  last = s;
  ++count;
}
std::shared_ptr<const WindowSnapshot> HeadlessBackend::snapshot(const WindowRef& w) const {
  std::lock_guard lock(mu_);
  auto it = w ? shown_.find(w.id()) : shown_.end();
  return it == shown_.end() ? nullptr : it->second.first;
}
long HeadlessBackend::snapshots(const WindowRef& w) const {
  std::lock_guard lock(mu_);
  auto it = w ? shown_.find(w.id()) : shown_.end();
  return it == shown_.end() ? 0 : it->second.second;
}
std::vector<std::string> HeadlessBackend::log() const {
  std::lock_guard lock(mu_);
  return log_;
}
void HeadlessBackend::clear() {
  std::lock_guard lock(mu_);
  log_.clear();
}
void HeadlessBackend::feed(const WindowRef& w, long event, long feq) {
  if (!w) return;
  UserInput in;
  in.event = event;
  in.feq = feq;
  postInput(w, in);
}

}  // namespace rt
