/*
 * Runs a procedure's window: Init, then an ACCEPT loop that hands each event to the registered
 * components before the manager's own handlers, then Kill. Components, actions and history fields
 * are registered before Ask. The history texts saved on OK are kept per thread and per file, so a
 * later window on the same file can restore them.
 */
#include "platform/abc/windowmanager.h"

#include <algorithm>
#include <map>

#include "platform/abc/translator.h"
#include "platform/rt/string.h"
#include "platform/rt/event.h"
#include "platform/rt/system.h"

namespace abc {

long WindowManager::Run() {
  if (Init() == Level_Benign && !Dead) Ask();
  Kill();
  // A Response left at 0 is reported as RequestCancelled.
  return Response == 0 ? RequestCancelled : Response;
}

long WindowManager::Run(long /*number*/, long /*request*/) { return RequestCancelled; }

long WindowManager::Init() {
  Response = 0;
  Dead = false;
  // Clears the Kill guard and alert flag so the manager can run again.
  killed_ = false;
  alertsSet_ = false;
  return Level_Benign;
}

void WindowManager::Open(rt::Window& w) {
  window = &w;
  WindowTranslated = false;
  // Translation is deferred to Ask only when a translator is already set at Open.
  translateAtAsk_ = Translator != nullptr;
  w.OPEN();
  Opened = true;
}

void WindowManager::TranslateWindow() {
  if (!Translator || !window || WindowTranslated) return;
  Translator->TranslateWindow(window);
  WindowTranslated = true;
}

void WindowManager::AddItem(WindowComponent& c) {
  // A component added again (a browse adds itself in its Init) is still
  // one: it must not take each event twice, such as the one that opens a form.
  if (std::find(components_.begin(), components_.end(), &c) != components_.end()) return;
  components_.push_back(&c);
  // A component added after SetAlerts gets its alerts at once.
  if (alertsSet_) c.SetAlerts();
}

void WindowManager::SetAlerts() {
  alertsSet_ = true;
  // The history key is alerted only when history fields exist and the window is open.
  if (!historyFields_.empty() && window && window->isOpen()) window->ALERT(HistoryKey);
  for (auto* c : components_) c->SetAlerts();
}

void WindowManager::Ask() {
  if (Dead || killed_ || !window || !window->isOpen()) return;
  if (translateAtAsk_) TranslateWindow();
  if (!alertsSet_) SetAlerts();
  while (window->ACCEPT()) {
    long r = TakeEvent();
    if (r == Level_Fatal) break;
    // Level_Notify cycles the event, so its default action (such as a close) does not happen.
    if (r == Level_Notify) rt::CYCLE();
  }
}

long WindowManager::TakeEvent() {
  for (auto* c : components_)
    if (long r = c->TakeEvent()) return r;
  long r = rt::FIELD() ? TakeFieldEvent() : TakeWindowEvent();
  for (auto* c : components_)
    if (c->ResetRequired()) {
      Reset();
      break;
    }
  return r;
}

long WindowManager::TakeWindowEvent() {
  if (TakeHistory()) return Level_Benign;
  switch (rt::EVENT()) {
    case rt::EVENT_CloseWindow:
    case rt::EVENT_CloseDown:
      return TakeCloseEvent();
    default:
      return Level_Benign;
  }
}

namespace {
// The history controls' texts of the last record each file saved, per thread.
std::map<const rt::File*, std::map<long, std::string>>& savedHistory() {
  thread_local std::map<const rt::File*, std::map<long, std::string>> saved;
  return saved;
}
}  // namespace

bool WindowManager::TakeHistory() {
  // A history key press is consumed whenever a history file is set, even if the control has no
  // saved text.
  if (rt::EVENT() != rt::EVENT_AlertKey || rt::KEYCODE() != HistoryKey || !historyFile_) return false;
  auto& saved = savedHistory()[historyFile_];
  // On a window-level event, the focused control is used.
  long feq = rt::FIELD() ? rt::FIELD() : window->FOCUS();
  for (auto& [control, fieldNo] : historyFields_)
    if (control == feq && saved.count(control)) {
      window->set(control, rt::PROP_ScreenText, saved[control]);
      window->UPDATE(control);
    }
  return true;
}

long WindowManager::TakeFieldEvent() {
  if (TakeHistory()) return Level_Benign;
  switch (rt::EVENT()) {
    case rt::EVENT_Accepted: return TakeAccepted();
    case rt::EVENT_NewSelection: return TakeNewSelection();
    case rt::EVENT_Selected: return TakeSelected();
    default: return Level_Benign;
  }
}

long WindowManager::TakeAccepted() {
  for (auto& [feq, response] : actions_)
    if (feq == rt::FIELD()) {
      if (response == RequestCompleted) return TakeCompleted();
      SetResponse(response);
      return Level_Benign;
    }
  if (OkControl && rt::FIELD() == OkControl) {
    // The accept-all pass: every required control must hold something before the record is taken.
    window->set(0, AcceptAllProperty, 1L);
    for (long feq : window->controlOrder())
      if (window->getLong(feq, rt::PROP_Req) && window->getLong(feq, rt::PROP_Visible) &&
          window->getLong(feq, rt::PROP_Enabled) && rt::CLIP(window->get(feq, rt::PROP_ScreenText)).empty()) {
        window->set(0, AcceptAllProperty, 0L);
        window->SELECT(feq);
        return Level_Notify;
      }
    window->set(0, AcceptAllProperty, 0L);
    long r = TakeCompleted();
    // History is saved only when the response actually became RequestCompleted, so an overriding
    // TakeCompleted that refuses saves nothing.
    if (Response == RequestCompleted && historyFile_) {
      auto& saved = savedHistory()[historyFile_];
      for (auto& [control, fieldNo] : historyFields_) saved[control] = window->get(control, rt::PROP_ScreenText);
    }
    return r;
  }
  return Level_Benign;
}

long WindowManager::TakeCompleted() {
  SetResponse(RequestCompleted);
  return Level_Benign;
}

void WindowManager::SetResponse(long response) {
  Response = response;
  // Posting a close ends the ACCEPT loop through the window's close event.
  rt::POST(rt::EVENT_CloseWindow);
}

void WindowManager::Reset(bool force) {
  force = force || ForcedReset;
  // ForcedReset applies to one Reset only.
  ForcedReset = false;
  for (auto* c : components_) c->Reset(force);
  if (window && window->isOpen()) window->DISPLAY();
  // Components reset before the display, and their UpdateWindow runs after it.
  for (auto* c : components_) c->UpdateWindow();
}

void WindowManager::Update() {
  if (window && window->isOpen()) window->UPDATE();
  for (auto* c : components_) c->Update();
}

long WindowManager::Kill() {
  // A repeated Kill returns Level_Notify and does nothing.
  if (killed_) return Level_Notify;
  killed_ = true;
  for (auto* c : components_) c->Kill();
  // An application frame goes last: the windows of the other threads close first.
  if (window && window->isOpen() && window->getLong(0, rt::PROP_Type) == rt::CREATE_application)
    rt::closeDownOtherThreads();
  if (window && window->isOpen()) window->CLOSE();
  return Level_Benign;
}

}  // namespace abc
