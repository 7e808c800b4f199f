/*
 * Routes the shared toolbar's buttons to one current target among those added. A target becomes
 * current when it is the first one added, when its control is selected, or through SetTarget. On
 * taking over, it sets its tool tips and then enables or disables buttons. After each button press
 * handed to the target, the buttons are redisplayed.
 */
#include "platform/abc/toolbar.h"

#include "platform/abc/browse.h"
#include "platform/rt/event.h"

namespace abc {

void ToolbarTarget::TakeToolbar() {
  SetTips(Tips());
  DisplayButtons();
}

void ToolbarTarget::SetTips(ToolbarTips tips) {
  rt::Window* w = Window ? Window->window : nullptr;
  // Without a window manager or an open window, no tips are set.
  if (!w || !w->isOpen()) return;
  for (const auto& tip : tips)
    if (w->exists(tip.Control)) w->set(tip.Control, rt::PROP_Tip, tip.Text);
}

void ToolbarListBoxClass::Init(BrowseClass& b) {
  Browse = &b;
  // A window manager set before Init is kept.
  if (!Window) Window = b.Window;
  InsertButton = b.InsertControl;
  ChangeButton = b.ChangeControl;
  DeleteButton = b.DeleteControl;
  SelectButton = b.SelectControl;
}

void ToolbarListBoxClass::DisplayButtons() {
  if (!Browse || !Browse->Window->window) return;
  auto* w = Browse->Window->window;
  auto show = [w](long tb, bool on) {
    if (!w->exists(tb)) return;
    on ? w->ENABLE(tb) : w->DISABLE(tb);
  };
  // Change, Delete and Select need at least one record. Select also needs the browse to be
  // selecting. Buttons that the window lacks are skipped.
  bool any = !Browse->NoRecords();
  show(Toolbar_Insert, InsertButton != 0);
  show(Toolbar_Change, ChangeButton != 0 && any);
  show(Toolbar_Delete, DeleteButton != 0 && any);
  show(Toolbar_Select, SelectButton != 0 && Browse->Selecting && any);
}

bool ToolbarListBoxClass::TakeEvent(long button) { return Browse && Browse->TakeToolbarButton(button); }

ToolbarTips ToolbarUpdateClass::Tips() const {
  // Any request other than insert or change gives an empty span, so no tips are set.
  if (Request == InsertRecord) return InsertTips;
  if (Request == ChangeRecord) return ChangeTips;
  return {};
}

void ToolbarClass::AddTarget(ToolbarTarget& t, long control) {
  t.Control = control;
  if (!t.Window) t.Window = window_;
  targets_.push_back(&t);
  // Only the first target becomes current. It takes the toolbar at once only when the window is
  // already open.
  if (!target_) {
    target_ = &t;
    if (window_ && window_->window && window_->window->isOpen()) t.TakeToolbar();
  }
}

void ToolbarClass::RemoveTarget(ToolbarTarget& t) {
  std::erase(targets_, &t);
  if (target_ == &t) target_ = nullptr;
}

void ToolbarClass::SetTarget(long control) {
  // With duplicate controls, the last matching target wins. With no match, the current target
  // stays and takes the toolbar again.
  for (auto* t : targets_)
    if (t->Control == control) target_ = t;
  if (target_) target_->TakeToolbar();
}

long ToolbarClass::TakeEvent() {
  long feq = rt::FIELD();
  if (rt::EVENT() == rt::EVENT_Selected) {
    // The focus on a target's control makes it the toolbar's target.
    for (auto* t : targets_)
      if (t->Control == feq && feq != 0 && t != target_) SetTarget(feq);
    return Level_Benign;
  }
  // Only accepted toolbar buttons 3001 to 3010 go to the target.
  if (rt::EVENT() != rt::EVENT_Accepted || feq < Toolbar_Insert || feq > Toolbar_Up || !target_)
    return Level_Benign;
  bool taken = target_->TakeEvent(feq);
  target_->DisplayButtons();
  // Level_Notify when the target took the press, which makes the manager cycle.
  return taken ? Level_Notify : Level_Benign;
}

}  // namespace abc
