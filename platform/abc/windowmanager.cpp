#include "platform/abc/windowmanager.h"

#include "platform/rt/event.h"

namespace abc {

long WindowManager::Run() {
  if (Init() == Level_Benign) Ask();
  Kill();
  return Response == 0 ? RequestCancelled : Response;
}

void WindowManager::Open(rt::Window& w) {
  window = &w;
  w.OPEN();
  Opened = true;
  SetAlerts();
}

void WindowManager::SetAlerts() {
  for (auto* c : components_) c->SetAlerts();
}

void WindowManager::Ask() {
  if (Dead || !window) return;
  while (window->ACCEPT()) {
    long r = TakeEvent();
    if (r == Level_Fatal) break;
    if (r == Level_Notify) rt::CYCLE();
  }
}

long WindowManager::TakeEvent() {
  for (auto* c : components_)
    if (long r = c->TakeEvent()) return r;
  if (rt::FIELD()) return TakeFieldEvent();
  return TakeWindowEvent();
}

long WindowManager::TakeWindowEvent() {
  switch (rt::EVENT()) {
    case rt::EVENT_CloseWindow:
    case rt::EVENT_CloseDown:
      return TakeCloseEvent();
    default:
      return Level_Benign;
  }
}

long WindowManager::TakeFieldEvent() {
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
  return Level_Benign;
}

long WindowManager::TakeCompleted() {
  SetResponse(RequestCompleted);
  return Level_Benign;
}

void WindowManager::SetResponse(long response) {
  Response = response;
  rt::POST(rt::EVENT_CloseWindow);
}

long WindowManager::Kill() {
  if (Dead) return Level_Notify;
  for (auto* c : components_) c->Kill();
  if (window && Opened) window->CLOSE();
  Opened = false;
  Dead = true;
  return Level_Benign;
}

}  // namespace abc
