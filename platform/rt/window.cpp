// Open windows: OPEN, CLOSE, the ACCEPT loop, the statements on controls and
// the thread's windows.
#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/rt/clipboard.h"
#include "platform/rt/clock.h"
#include "platform/rt/event.h"
#include "platform/rt/picture.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"

namespace rt {

namespace detail {

// Window ids come from this counter and start at 1. Queued events and the open list match windows
// by id.
std::atomic<std::uint64_t> gWindowIds{0};

// window_provider.cpp: the operating system's window search sees these windows.
void registerModelWindows();

Registry& registry() {
  // The comma expression runs registerModelWindows once, on the first call, before the registry is
  // created. The registry is never freed.
  static Registry* r = (registerModelWindows(), new Registry);
  return *r;
}

}  // namespace detail

// ---------------------------------------------------------------- Window

namespace {

void notifyChanged(const std::shared_ptr<detail::WindowState>& s, long feq, long prop, long index) {
  // Callers call this after releasing the window's lock. Without a backend, nobody is told.
  if (auto b = backend()) b->changed(WindowRef(s), feq, prop, index);
}

// Gathers every declared nonzero number, nested ones included, so an unnumbered control never
// takes a number declared elsewhere.
void collectFeqs(const std::vector<ControlDecl>& cs, std::set<long>& used) {
  for (auto& c : cs) {
    if (c.feq) used.insert(c.feq);
    collectFeqs(c.children, used);
  }
}

void addControls(detail::WindowState& w, const std::vector<ControlDecl>& cs, long parent, std::set<long>& used,
                 bool toolbar = false) {
  for (auto& d : cs) {
    long feq = d.feq;
    if (!feq) {  // a control without a label still gets a number of its own
      // Example: with 1, 2 and 5 declared, the first unlabelled control gets 3, the next 4, and
      // the one after that 6.
      feq = 1;
      while (used.count(feq)) ++feq;
      used.insert(feq);
    }
    detail::Control c;
    c.feq = feq;
    c.type = d.type;
    c.parent = parent;
    c.use = d.useRef;
    c.fromQueue = d.fromQueue;
    c.toolbar = toolbar;
    w.controls.push_back(std::move(c));
    // The declared properties are applied through set once the control is in the list, so find can
    // reach it.
    for (auto& [p, i, v] : d.props) w.set(feq, p, i, v);
    if (d.fromQueue) w.find(feq)->fromQueue = d.fromQueue;
    // Children follow their parent in the control list, record it as parent and inherit the
    // toolbar flag.
    addControls(w, d.children, feq, used, toolbar);
  }
}

}  // namespace

Window::Window(const WindowDecl& decl) : s_(std::make_shared<detail::WindowState>()) {
  auto& w = *s_;
  w.id = ++detail::gWindowIds;
  w.self.type = decl.type;
  for (auto& [p, i, v] : decl.props) w.set(0, p, i, v);
  // The declared size is read from the window's own properties as declared, before any later
  // change.
  w.declaredWidth = toNumber(detail::raw(w.self, PROP_Width));
  w.declaredHeight = toNumber(detail::raw(w.self, PROP_Height));
  std::set<long> used;
  // All three lists are scanned before any control is added, so automatic numbering sees every
  // label. The adds that follow put menu, then toolbar, then body controls in list order.
  collectFeqs(decl.menuControls, used);
  collectFeqs(decl.toolControls, used);
  collectFeqs(decl.body, used);
  addControls(w, decl.menuControls, 0, used);
  addControls(w, decl.toolControls, 0, used, true);
  addControls(w, decl.body, 0, used);
}

namespace {

// What closing a window takes from it: its thread, its current event's
// number and the event the thread had when the window opened.
struct Closing {
  long thread = 0;
  std::uint64_t seq = 0;
  detail::CurrentEvent saved;
};

// Marks the window closed; false when it was not open.
bool markClosed(detail::WindowState& w, Closing& c) {
  std::lock_guard lock(w.mu);
  if (!w.open) return false;
  w.open = false;
  // Clearing looping and currentSeq ends any ACCEPT in progress. The event being handled goes into
  // Closing, so forget can finish it.
  w.looping = false;
  c.seq = w.currentSeq;
  w.currentSeq = 0;
  c.thread = w.thread;
  c.saved = w.saved;
  return true;
}

// After markClosed: its events go from its thread's queue, the desktop takes
// it down, and it leaves the open list.
void forget(const std::shared_ptr<detail::WindowState>& s, const Closing& c) {
  // This is the queue of the window's own thread, which may not be the caller's.
  auto q = detail::threadQueue(c.thread);
  {
    std::lock_guard lock(q->mu);
    for (auto e = q->events.begin(); e != q->events.end();) {
      if (e->window == s->id) {
        // Each removed event's number also leaves the unfinished set, so anyone waiting for it is
        // released.
        q->unfinished.erase(e->seq);
        e = q->events.erase(e);
      } else {
        ++e;
      }
    }
    // The event the window was handling when it closed counts as handled too.
    q->unfinished.erase(c.seq);
    q->cv.notify_all();
  }
  // The desktop is told before the window leaves the open list: whoever waits
  // for it to go then acts on a desktop that knows it went, where the window
  // its ACCEPT held back takes input again.
  if (auto b = backend()) b->closed(WindowRef(s));
  {
    auto& r = detail::registry();
    std::lock_guard lock(r.mu);
    // All holders of this state leave the open list, and waiters in waitForWindows are woken to
    // re-check.
    r.open.erase(std::remove(r.open.begin(), r.open.end(), s), r.open.end());
    r.cv.notify_all();
  }
}

}  // namespace

Window::~Window() {
  if (!isOpen()) return;
  // On its own thread the full CLOSE also fixes that thread's window stack, target and current
  // event.
  if (s_->thread == THREAD()) {
    CLOSE();
    return;
  }
  // Destroyed away from its thread: that thread's window stack is not ours
  // to change, but the window is closed everywhere else.
  Closing c;
  if (markClosed(*s_, c)) forget(s_, c);
}

void Window::OPEN() {
  auto& u = detail::ui();
  {
    std::lock_guard lock(s_->mu);
    // Opening a window that is already open does nothing.
    if (s_->open) return;
    s_->open = s_->everOpened = true;
    s_->thread = THREAD();
    s_->procedure = u.procedure;
    // The thread's current event is saved here and put back at CLOSE or when ACCEPT ends its loop.
    s_->saved = u.current;
    s_->pendingClose = s_->broke = s_->inactive = false;
    // The timer counts in units of 10 ms: a timer of 50 makes the first timer event due 500 ms
    // from now.
    s_->nextTimer = clock().nowMs() + static_cast<std::int64_t>(toNumber(s_->get(0, PROP_Timer, 0))) * 10;
    s_->focus = 0;
    // The first control in the tab order has the focus; a sheet passes it to
    // the first such control on its tabs, so typing goes into a form's first
    // entry.
    for (auto& c : s_->controls)
      if (detail::takesFocus(c.type) && c.type != CREATE_sheet && !c.toolbar && !detail::flagOn(c, PROP_Skip) &&
          s_->get(c.feq, PROP_Visible, 0) == "1" && s_->get(c.feq, PROP_Enabled, 0) == "1") {
        s_->focus = c.feq;
        break;
      }
    for (auto& c : s_->controls) {
      // Nothing counts as edited when the window opens.
      c.edited = false;
      s_->display(c, true);
    }
    if (auto* f = s_->find(s_->focus); f && s_->focus && detail::isTextInput(f->type)) {
      // The focused text entry starts with its whole text selected, from 1 to the screen length.
      f->selStart = 1;
      f->selEnd = static_cast<long>(f->screen.size());
    }
  }
  {
    // Its owner is the thread's window on top, else the application frame;
    // an MDI child lives in the frame.
    std::shared_ptr<detail::WindowState> frame;
    {
      auto& r = detail::registry();
      std::lock_guard lock(r.mu);
      // Searches from the most recently opened window, so the newest application frame wins.
      for (auto it = r.open.rbegin(); it != r.open.rend() && !frame; ++it)
        if ((*it)->self.type == CREATE_application) frame = *it;
    }
    std::shared_ptr<detail::WindowState> owner;
    // The owner is the top window opened on this thread, taken before this one is pushed.
    if (!u.owners.empty()) owner = u.owners.back()->s_;
    std::lock_guard lock(s_->mu);
    s_->owner = owner ? owner : frame;
    s_->frame = detail::flagOn(s_->self, PROP_Mdi) ? frame : nullptr;
  }
  // stack and owners grow together, and CLOSE removes the same index from both.
  u.stack.push_back(s_.get());
  u.owners.push_back(this);
  u.target = this;
  detail::PostedEvent e;
  e.event = EVENT_OpenWindow;
  e.window = s_->id;
  // The OpenWindow event is posted to the window's own thread before the window joins the open
  // list. Its number is kept as openSeq.
  std::uint64_t seq = detail::post(s_->thread, std::move(e), true);
  {
    std::lock_guard lock(s_->mu);
    s_->openSeq = seq;
  }
  {
    auto& r = detail::registry();
    std::lock_guard lock(r.mu);
    r.open.push_back(s_);
    r.cv.notify_all();
  }
  if (auto b = backend()) b->opened(ref());
  detail::publish(s_, false);
}

void Window::CLOSE() {
  auto& u = detail::ui();
  Closing c;
  if (!markClosed(*s_, c)) return;
  // The event the thread had when this window opened becomes current again.
  u.current = c.saved;
  auto it = std::find(u.stack.begin(), u.stack.end(), s_.get());
  if (it != u.stack.end()) {
    // The same position in owners, since OPEN pushed both at once.
    u.owners.erase(u.owners.begin() + (it - u.stack.begin()));
    u.stack.erase(it);
  }
  // The target falls back to the thread's top remaining window, or none.
  if (u.target == this) u.target = u.owners.empty() ? nullptr : u.owners.back();
  // ACCEPT passes to the window now on top of the stack.
  if (u.accepting == s_.get()) u.accepting = u.stack.empty() ? nullptr : u.stack.back();
  forget(s_, c);
}


bool Window::isOpen() const {
  std::lock_guard lock(s_->mu);
  return s_->open;
}

void Window::BREAK() {
  std::lock_guard lock(s_->mu);
  // BREAK takes effect at the next ACCEPT, which then ends the loop.
  s_->broke = true;
}

bool Window::ACCEPT() {
  auto& u = detail::ui();
  auto& w = *s_;
  long thread;
  std::uint64_t done;
  {
    std::lock_guard lock(w.mu);
    if (!w.open) return false;
    thread = w.thread;
    // done is the event the previous ACCEPT returned. It is finished once this call resumes, and
    // currentSeq is zeroed so that a CLOSE does not finish it again.
    done = w.currentSeq;
    w.currentSeq = 0;
  }
  auto q = detail::threadQueue(thread);
  // Every way out of the loop finishes the previous event, clears looping and restores the event
  // saved at OPEN.
  auto endLoop = [&] {
    detail::finish(*q, done);
    std::lock_guard lock(w.mu);
    w.looping = false;
    u.current = w.saved;
    return false;
  };
  bool ending;
  {
    std::lock_guard lock(w.mu);
    // A close noted for the previous event, or BREAK, ends the loop here, before the window is
    // displayed again.
    ending = w.pendingClose || w.broke;
    if (ending) {
      w.pendingClose = w.broke = false;
    } else {
      w.looping = true;
      for (auto& c : w.controls) w.display(c);
    }
  }
  // Ended outside the window's lock: finishing an event takes the thread
  // queue's lock, which the loop below holds while it takes the window's.
  if (ending) return endLoop();
  // What the event changed is handed over before the event counts as handled,
  // so that whoever waits for it sees the result.
  detail::publish(s_, true);
  detail::finish(*q, done);

  detail::PostedEvent ev;
  for (;;) {
    std::int64_t period, due;
    {
      std::lock_guard lock(w.mu);
      // The period is read again on each pass, so a changed timer takes effect while waiting.
      period = static_cast<std::int64_t>(toNumber(w.get(0, PROP_Timer, 0))) * 10;
      due = w.nextTimer;
    }
    std::unique_lock lock(q->mu);
    // An abandoned queue ends the loop as if the window had been closed.
    if (q->abandoned) {
      lock.unlock();
      return endLoop();
    }
    auto it = std::find_if(q->events.begin(), q->events.end(),
                           [&](const detail::PostedEvent& e) { return e.window == 0 || e.window == w.id; });
    if (it != q->events.end()) {
      ev = std::move(*it);
      q->events.erase(it);
      // A plain event leaves the loop; its queue lock is released as the loop body ends.
      if (ev.action == detail::Action::Event) break;
      // A raw action: the events it gives go first in the queue under its
      // number, so that it counts as handled once the last of them is.
      lock.unlock();
      std::vector<detail::PostedEvent> derived;
      detail::Clipboard clip;
      // The clipboard is read only for an action that pastes, while no lock is held.
      if (detail::pastes(ev)) clip.in = CLIPBOARD();
      {
        std::lock_guard wl(w.mu);
        detail::handleInput(w, ev, derived, clip);
      }
      // The clipboard is written after the window lock is released.
      if (clip.out) SETCLIPBOARD(*clip.out);
      if (clip.standard) {
        static Backend none;  // without a backend the runtime's keystrokes still cut and paste
        auto b = backend();
        (b ? *b : none).standardAction(ref(), clip.standard);
      }
      if (derived.empty()) detail::publish(s_, true);  // what a keystroke changed is shown
      {
        std::lock_guard ql(q->mu);
        // Derived events are pushed to the front in reverse, so they keep their own order ahead of
        // everything else. Example: derived A, B pushes B, then A, leaving A, B at the head. Each
        // carries the raw action's number, which is marked unfinished before the raw action is
        // finished. The action therefore stays pending until its last derived event is handled.
        for (auto d = derived.rbegin(); d != derived.rend(); ++d) {
          d->seq = ev.seq;
          q->unfinished.insert(ev.seq);
          q->events.push_front(std::move(*d));
        }
      }
      detail::finish(*q, ev.seq);
      continue;
    }
    if (period <= 0) {
      // Without a timer, it waits until something is posted or the queue is notified.
      q->cv.wait(lock);
      continue;
    }
    std::int64_t now = clock().nowMs();
    // When the timer is due or past, a Timer event is returned. The next one is due a full period
    // from now, so missed periods are not caught up.
    if (now >= due) {
      std::lock_guard wl(w.mu);
      w.nextTimer = now + period;
      ev = detail::PostedEvent{};
      ev.event = EVENT_Timer;
      break;
    }
    if (clock().manual()) {
      // Nothing to do until the timer: move the clock there at once.
      lock.unlock();
      // The manual clock is moved straight to the due time, and the loop then finds the timer due.
      clock().advanceMs(due - now);
      std::this_thread::yield();
      continue;
    }
    // Waits until the due time or until a post wakes the queue, whichever is first; either way,
    // the loop checks again.
    q->cv.wait_for(lock, std::chrono::milliseconds(due - now));
  }

  std::lock_guard lock(w.mu);
  // An event with feq 0 concerns the window itself and touches no control.
  detail::Control* c = ev.feq ? w.find(ev.feq) : nullptr;
  if (c) {
    if (ev.typed) {
      c->screen = *ev.typed;
      // After typed text, the caret sits past its end with nothing selected: a 3-character text
      // gives selStart 4 and selEnd 3.
      c->selStart = static_cast<long>(c->screen.size()) + 1;
      c->selEnd = c->selStart - 1;
      // Text that came with an alerted key is the user's edit until the
      // program takes it, as text typed through the model is.
      if (ev.event == EVENT_AlertKey) c->edited = true;
    }
    if (ev.toggle && c->type == CREATE_check) {
      // A check box toggles by comparing its screen text, blank-padded, with its true value. On a
      // match it takes the false value, and otherwise the true value.
      bool on = compareBlankPadded(c->screen, w.get(c->feq, PROP_TrueValue, 0)) == 0;
      c->screen = w.get(c->feq, on ? PROP_FalseValue : PROP_TrueValue, 0);
    }
    if (ev.choose) {
      if (c->type == CREATE_option) {
        // For an option, choose names a radio button. choice becomes that radio's 1-based place
        // among the option's members, so choosing the second radio sets choice 2.
        auto rs = detail::members(w, c->feq, CREATE_radio);
        for (std::size_t i = 0; i < rs.size(); ++i)
          if (rs[i]->feq == ev.choose) {
            c->choice = static_cast<long>(i) + 1;
            c->screen = detail::radioValue(*rs[i]);
          }
      } else {
        c->choice = ev.choose;
        if (detail::isListLike(c->type)) c->screen = detail::listValue(*c, ev.choose);
      }
    }
    // Accepted and NewSelection pass the control to the window's update.
    if (ev.event == EVENT_Accepted || ev.event == EVENT_NewSelection) w.update(*c);
    if (ev.event == EVENT_Accepted) c->edited = false;
    if (ev.event == EVENT_Selected) w.focus = c->feq;
  }
  // A close request is only noted here; the next ACCEPT ends the loop.
  if (ev.event == EVENT_CloseWindow || ev.event == EVENT_CloseDown) w.pendingClose = true;
  // This event stays unfinished until the next ACCEPT or a CLOSE finishes it.
  w.currentSeq = ev.seq;
  u.current = detail::CurrentEvent{ev.event,      ev.feq,          ev.keycode,   ev.keychar,
                                   ev.notifyCode, ev.notifyThread, ev.notifyParam, ev.wheel};
  u.accepting = s_.get();
  return true;
}

std::string Window::get(long feq, long prop, long index) const { return ref().get(feq, prop, index); }
long Window::getLong(long feq, long prop, long index) const { return ref().getLong(feq, prop, index); }

void Window::set(long feq, long prop, std::string_view value, long index) {
  bool changed;
  {
    std::lock_guard lock(s_->mu);
    // set reports whether anything changed, and only then is the backend told.
    changed = s_->set(feq, prop, index, value);
  }
  if (changed) notifyChanged(s_, feq, prop, index);
}
void Window::set(long feq, long prop, long value, long index) {
  set(feq, prop, numberText(static_cast<double>(value)), index);
}

bool Window::exists(long feq) const {
  std::lock_guard lock(s_->mu);
  return s_->find(feq) != nullptr;
}

namespace {
// The controls first..last (just first when last is omitted), in equate order
// as the runtime takes a range.
std::vector<long> range(const detail::WindowState& w, long first, std::optional<long> last) {
  // Without last, the single number is given even when no such control exists. With last, every
  // control numbered from first to last is given, in control list order.
  if (!last) return {first};
  std::vector<long> r;
  for (auto& c : w.controls)
    if (c.feq >= first && c.feq <= *last) r.push_back(c.feq);
  return r;
}
}  // namespace

void Window::setRange(long feq, std::optional<long> last, long prop, long value) {
  std::vector<long> fs;
  {
    std::lock_guard lock(s_->mu);
    fs = range(*s_, feq, last);
  }
  // Each set takes the window lock itself, so the list is built first and the lock is released
  // before the sets.
  for (long f : fs) set(f, prop, value);
}
void Window::HIDE(long feq, std::optional<long> last) { setRange(feq, last, PROP_Hide, 1); }
void Window::UNHIDE(long feq, std::optional<long> last) { setRange(feq, last, PROP_Hide, 0); }
void Window::ENABLE(long feq, std::optional<long> last) { setRange(feq, last, PROP_Disable, 0); }
void Window::DISABLE(long feq, std::optional<long> last) { setRange(feq, last, PROP_Disable, 1); }

void Window::DISPLAY(std::optional<long> feq) {
  std::lock_guard lock(s_->mu);
  if (!feq) {
    for (auto& c : s_->controls) s_->display(c);
  } else if (auto* c = s_->find(*feq)) {
    s_->display(*c, true);
  }
}

void Window::UPDATE(std::optional<long> feq) {
  std::lock_guard lock(s_->mu);
  if (!feq) {
    for (auto& c : s_->controls) s_->update(c);
  } else if (auto* c = s_->find(*feq)) {
    s_->update(*c);
  }
}

void Window::SELECT(long feq, long row) {
  if (row <= 0) {
    std::lock_guard lock(s_->mu);
    auto* c = s_->find(feq);
    // A row of 0 or less on a text entry becomes -1, which selects the whole text.
    if (c && detail::isTextInput(c->type)) row = -1;  // the whole text
  }
  if (row == -1) return SELECT(feq, 1, -1);
  select(feq, [row](detail::Control& c) {
    // For other controls, a row of 0 or less changes nothing, but the focus still moves and
    // Selected is still posted.
    if (row <= 0) return;
    if (detail::isTextInput(c.type)) {
      c.selStart = row;
      // Puts the caret at row with an empty selection, with selEnd one less than selStart.
      c.selEnd = row - 1;
      return;
    }
    c.choice = row;
    if (detail::isListLike(c.type)) c.screen = detail::listValue(c, row);
  });
}

void Window::SELECT(long feq, long start, long end) {
  select(feq, [start, end](detail::Control& c) {
    if (!detail::isTextInput(c.type)) return;
    c.selStart = std::max(1L, start);
    // An end below 0 means up to the end of the screen text.
    c.selEnd = end < 0 ? static_cast<long>(c.screen.size()) : end;
  });
}

void Window::select(long feq, const std::function<void(detail::Control&)>& mark) {
  long thread;
  {
    std::lock_guard lock(s_->mu);
    auto* c = s_->find(feq);
    // Number 0 is the window itself and cannot be selected.
    if (!c || feq == 0) return;
    mark(*c);
    s_->focus = feq;
    ++s_->selections;
    // A closed window gets no Selected event.
    thread = s_->open ? s_->thread : 0;
  }
  if (thread) {
    detail::PostedEvent e;
    e.event = EVENT_Selected;
    e.feq = feq;
    e.window = s_->id;
    detail::post(thread, std::move(e));
  }
}

void Window::CHANGE(long feq, std::string_view value) {
  {
    std::lock_guard lock(s_->mu);
    auto* c = s_->find(feq);
    if (!c || feq == 0) return;
    // With a bound variable, the value goes into the variable and the control is displayed from
    // it. Otherwise only the screen text changes.
    if (c->use.bound()) {
      c->use.set(value);
      s_->display(*c, true);
    } else {
      c->screen = std::string(value);
    }
    c->edited = false;
  }
  notifyChanged(s_, feq, PROP_ScreenText, 0);
}

long Window::CHOICE(long feq) const {
  std::lock_guard lock(s_->mu);
  auto* c = s_->find(feq);
  return c ? c->choice : 0;
}

long Window::rowsShown(long feq) const {
  std::lock_guard lock(s_->mu);
  auto* c = s_->find(feq);
  return c ? s_->rowsShown(*c) : 0;
}

bool Window::waiting(long event, long feq) const {
  long thread;
  std::uint64_t id;
  {
    std::lock_guard lock(s_->mu);
    if (!s_->open) return false;
    thread = s_->thread;
    id = s_->id;
  }
  auto q = detail::threadQueue(thread);
  std::lock_guard lock(q->mu);
  // True while an event of this kind for this control is still queued for the window.
  return std::any_of(q->events.begin(), q->events.end(),
                     [&](const detail::PostedEvent& e) { return e.window == id && e.event == event && e.feq == feq; });
}

long Window::FOCUS() const {
  std::lock_guard lock(s_->mu);
  return s_->focus;
}

long Window::CREATE(long feq, long type, long parent) {
  {
    std::lock_guard lock(s_->mu);
    if (feq == 0) {
      while (s_->find(s_->nextNegative)) --s_->nextNegative;
      feq = s_->nextNegative--;
    } else if (s_->find(feq)) {
      // An explicit number already in use is refused with 0.
      return 0;
    }
    detail::Control c;
    c.feq = feq;
    c.type = type;
    c.parent = parent;
    // A created control starts hidden.
    c.props[{PROP_Hide, 0}] = "1";
    s_->controls.push_back(std::move(c));
  }
  notifyChanged(s_, feq, PROP_Create, 0);
  return feq;
}

void Window::DESTROY(long feq, std::optional<long> last) {
  std::vector<long> gone;
  {
    std::lock_guard lock(s_->mu);
    std::set<long> kill;
    // Number 0 is excluded, so the window itself is never destroyed.
    for (long f : range(*s_, feq, last))
      if (f) kill.insert(f);
    // Contents go with their container.
    for (bool grew = true; grew;) {
      grew = false;
      for (auto& c : s_->controls)
        if (kill.count(c.parent) && kill.insert(c.feq).second) grew = true;
    }
    for (auto it = s_->controls.begin(); it != s_->controls.end();) {
      if (kill.count(it->feq)) {
        gone.push_back(it->feq);
        it = s_->controls.erase(it);
      } else {
        ++it;
      }
    }
    // A destroyed focus leaves no control focused.
    if (kill.count(s_->focus)) s_->focus = 0;
  }
  // Each removal is reported to the backend as a type change, after the lock is released.
  for (long f : gone) notifyChanged(s_, f, PROP_Type, 0);
}

namespace {
void alert(detail::Control& c, long key) {
  long n = 0;
  for (auto& [k, v] : c.props)
    if (k.first == PROP_Alrt) n = std::max(n, k.second);
  c.props[{PROP_Alrt, n + 1}] = numberText(static_cast<double>(key));
}
void unalert(detail::Control& c, std::optional<long> key) {
  for (auto it = c.props.begin(); it != c.props.end();) {
    // Without a key, every alert goes. With one, only entries whose stored text reads as that
    // number go.
    if (it->first.first == PROP_Alrt && (!key || static_cast<long>(toNumber(it->second)) == *key)) it = c.props.erase(it);
    else ++it;
  }
}
}  // namespace

// Control number 0 stands for the window itself.
void Window::ALERT(long key) { ALERT_CONTROL(0, key); }
void Window::UNALERT(std::optional<long> key) { UNALERT_CONTROL(0, key); }
void Window::ALERT_CONTROL(long feq, long key) {
  std::lock_guard lock(s_->mu);
  if (auto* c = s_->find(feq)) alert(*c, key);
}
void Window::UNALERT_CONTROL(long feq, std::optional<long> key) {
  std::lock_guard lock(s_->mu);
  if (auto* c = s_->find(feq)) unalert(*c, key);
}

void Window::setUse(long feq, AnyRef var) {
  std::lock_guard lock(s_->mu);
  if (auto* c = s_->find(feq)) {
    c->use = var;
    s_->display(*c, true);  // a new variable: what was typed for the old one is gone
  }
}

AnyRef Window::useOf(long feq) const {
  std::lock_guard lock(s_->mu);
  auto* c = s_->find(feq);
  return c ? c->use : AnyRef();
}

void Window::setFrom(long feq, QueueBase& q) {
  {
    std::lock_guard lock(s_->mu);
    auto* c = s_->find(feq);
    if (!c) return;
    c->fromQueue = &q;
    // The old items and values are dropped when the control gets its new queue.
    c->items.clear();
    c->values.clear();
  }
  notifyChanged(s_, feq, PROP_From, 0);
}

std::vector<long> Window::controlOrder() const {
  std::lock_guard lock(s_->mu);
  std::vector<long> r;
  for (auto& c : s_->controls) r.push_back(c.feq);
  return r;
}

std::string Window::cell(long feq, long row, long column) const { return ref().cell(feq, row, column); }

// ---------------------------------------------------------------- the thread's windows

Window* TARGET() { return detail::ui().target; }
void SETTARGET(Window* w) {
  auto& u = detail::ui();
  // A null window sets the target back to the thread's top window, or none.
  u.target = w ? w : (u.owners.empty() ? nullptr : u.owners.back());
}
void setProcedureName(std::string_view name) { detail::ui().procedure = std::string(name); }
std::string procedureName() { return detail::ui().procedure; }

std::vector<WindowRef> openWindows() {
  auto& r = detail::registry();
  std::lock_guard lock(r.mu);
  std::vector<WindowRef> out;
  for (auto& s : r.open) out.emplace_back(s);
  return out;
}

namespace detail {
bool waitForWindows(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto& r = registry();
  std::unique_lock lock(r.mu);
  auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // done() runs without the registry lock, so it may itself read the open list.
    lock.unlock();
    if (done()) return true;
    lock.lock();
    // Waits at most 20 ms per pass, so done is polled even without a notification. At the
    // deadline, done is tested one last time and its answer is returned.
    if (r.cv.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) ==
            std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= until) {
      lock.unlock();
      return done();
    }
  }
}
}  // namespace detail

}  // namespace rt
