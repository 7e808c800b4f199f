#pragma once
// The window manager of the class library: the steps of a procedure's window
// as virtual methods around the runtime's ACCEPT loop. A procedure derives
// from it and overrides only the steps that hold its own logic.
//
//   Run:  Init -> (Level_Benign) Ask -> Kill; gives Response (RequestCancelled when none)
//   Ask:  while ACCEPT: TakeEvent; Level_Fatal ends the loop, Level_Notify skips the event
//   TakeEvent: each component's TakeEvent, then TakeWindowEvent or TakeFieldEvent
//   (TakeAccepted, TakeNewSelection, TakeSelected, TakeCloseEvent ...).

#include <utility>
#include <vector>

#include "platform/rt/window.h"

namespace abc {

inline constexpr long Level_Benign = 0;
inline constexpr long Level_User = 1;
inline constexpr long Level_Program = 2;
inline constexpr long Level_Fatal = 3;
inline constexpr long Level_Cancel = 4;
inline constexpr long Level_Notify = 5;

inline constexpr long RequestCompleted = 1;
inline constexpr long RequestCancelled = 2;

// A part of a window that takes part in its steps (the interface's seven operations, in order).
class WindowComponent {
 public:
  virtual ~WindowComponent() = default;
  virtual void Kill() {}
  virtual void Reset(bool /*force*/) {}
  virtual bool ResetRequired() { return false; }
  virtual void SetAlerts() {}
  virtual long TakeEvent() { return Level_Benign; }
  virtual void Update() {}
  virtual void UpdateWindow() {}
};

class WindowManager {
 public:
  virtual ~WindowManager() = default;

  rt::Window* window = nullptr;  // set by Open
  long Response = 0;
  bool Opened = false;
  bool Dead = false;

  virtual long Run();
  virtual long Init() { return Level_Benign; }
  // Opens the window on this thread and calls SetAlerts.
  virtual void Open(rt::Window& w);
  virtual void SetAlerts();
  virtual void Ask();
  virtual long TakeEvent();
  virtual long TakeWindowEvent();
  virtual long TakeFieldEvent();
  virtual long TakeAccepted();
  virtual long TakeNewSelection() { return Level_Benign; }
  virtual long TakeSelected() { return Level_Benign; }
  virtual long TakeCloseEvent() { return Level_Benign; }
  virtual long TakeCompleted();
  virtual long Kill();

  void AddItem(WindowComponent& c) { components_.push_back(&c); }
  // A control whose acceptance sets the response (RequestCompleted or RequestCancelled) and closes the window.
  void AddItem(long feq, long response) { actions_.emplace_back(feq, response); }
  void SetResponse(long response);

 protected:
  std::vector<WindowComponent*> components_;
  std::vector<std::pair<long, long>> actions_;
};

}  // namespace abc
