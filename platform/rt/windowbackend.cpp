// The installed presentation backend and the headless one.
#include <cstdio>

#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"

namespace rt {

namespace {
std::mutex gBackendMu;
std::shared_ptr<Backend> gBackend;
}  // namespace

void setBackend(std::shared_ptr<Backend> b) {
  std::lock_guard lock(gBackendMu);
  gBackend = std::move(b);
}
std::shared_ptr<Backend> backend() {
  std::lock_guard lock(gBackendMu);
  return gBackend;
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
  detail::PostedEvent e;
  e.event = event;
  e.feq = feq;
  e.window = w.state()->id;
  detail::post(w.thread(), std::move(e));
}

}  // namespace rt
