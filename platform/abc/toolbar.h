#pragma once
// The toolbar shared by a window's lists and forms: its buttons 3001-3010 go
// to the current target, the list or form whose control had the focus last
// (or was set with SetTarget). A target taking over the toolbar gives the
// buttons its own tool tips (TakeToolbar) and enables the buttons it answers
// (DisplayButtons).
//
//   abc::ToolbarClass toolbar;  abc::ToolbarListBoxClass listTarget;
//   toolbar.Init(*this);
//   listTarget.Init(brw);
//   toolbar.AddTarget(listTarget, List);
//   AddItem(toolbar);

#include <span>
#include <vector>

#include "platform/abc/windowmanager.h"

namespace abc {

class BrowseClass;

// The toolbar's buttons.
inline constexpr long Toolbar_Insert = 3001;
inline constexpr long Toolbar_Change = 3002;
inline constexpr long Toolbar_Delete = 3003;
inline constexpr long Toolbar_Select = 3004;
inline constexpr long Toolbar_Bottom = 3005;
inline constexpr long Toolbar_Top = 3006;
inline constexpr long Toolbar_PageDown = 3007;
inline constexpr long Toolbar_PageUp = 3008;
inline constexpr long Toolbar_Down = 3009;
inline constexpr long Toolbar_Up = 3010;

// One tool tip a target gives a toolbar button.
struct ToolbarTip {
  long Control;
  const char* Text;
};
using ToolbarTips = std::span<const ToolbarTip>;

class ToolbarTarget {
 public:
  virtual ~ToolbarTarget() = default;
  long Control = 0;                // the control whose focus makes this the target
  WindowManager* Window = nullptr; // the toolbar's window manager, unless set before AddTarget

  // The target's steps, in this order. TakeToolbar: the tips of Tips() on
  // the buttons the window has, then DisplayButtons. TakeEvent: a button
  // press; true when the target took it.
  virtual void DisplayButtons() {}
  virtual void TakeToolbar();
  virtual bool TryTakeToolbar() { return false; }
  virtual bool TakeEvent(long button) = 0;

  // The English tips this target gives the buttons.
  virtual ToolbarTips Tips() const { return {}; }
  // Sets each tip's text as the tool tip of its button, when the open window has that button.
  void SetTips(ToolbarTips tips);
};

class ToolbarListBoxClass : public ToolbarTarget {
 public:
  BrowseClass* Browse = nullptr;
  long InsertButton = 0, ChangeButton = 0, DeleteButton = 0, SelectButton = 0, LocateButton = 0;
  void Init(BrowseClass& b);
  void DisplayButtons() override;
  bool TakeEvent(long button) override;

  // Moving through the list and inserting (3009 is set twice, as the list's table has it).
  static constexpr ToolbarTip ListTips[] = {
      {Toolbar_Down, "Go to the Next Record"},   {Toolbar_Bottom, "Go to the Last Page"},
      {Toolbar_Top, "Go to the First Page"},     {Toolbar_PageDown, "Go to the Next Page"},
      {Toolbar_PageUp, "Go to the Prior Page"},  {Toolbar_Down, "Go to the Next Record"},
      {Toolbar_Up, "Go to the Prior Record"},    {Toolbar_Insert, "Insert a new Record"},
  };
  ToolbarTips Tips() const override { return ListTips; }
};

// The target of a form: its tips follow the form's request.
class ToolbarUpdateClass : public ToolbarTarget {
 public:
  long Request = 0;  // 1 insert, 2 change; any other request gives no tips

  static constexpr ToolbarTip InsertTips[] = {
      {Toolbar_Insert, "Save record and add another"},
      {Toolbar_Down, "Save record and add another"},
  };
  static constexpr ToolbarTip ChangeTips[] = {
      {Toolbar_Bottom, "Save changes and go to last record"},
      {Toolbar_Top, "Save changes and go to first record"},
      {Toolbar_PageDown, "Save changes and page down to record"},
      {Toolbar_PageUp, "Save changes and page up to record"},
      {Toolbar_Down, "Save changes and go to next record"},
      {Toolbar_Up, "Save changes and go to previous record"},
      {Toolbar_Insert, "Save this record and add a new one"},
  };
  ToolbarTips Tips() const override;
  // A form answers its own OK and Cancel; the toolbar's moves are not taken.
  bool TakeEvent(long) override { return false; }
};

// The target of a relation tree: only its tips.
class ToolbarReltreeClass : public ToolbarTarget {
 public:
  static constexpr ToolbarTip TreeTips[] = {
      {Toolbar_Bottom, "Go to next parent record"},  {Toolbar_Top, "Go to parent record"},
      {Toolbar_PageDown, "Go to next similar record"}, {Toolbar_PageUp, "Go to previous similar record"},
      {Toolbar_Down, "Go to next record"},           {Toolbar_Up, "Go to previous record"},
  };
  ToolbarTips Tips() const override { return TreeTips; }
  bool TakeEvent(long) override { return false; }
};

class ToolbarClass : public WindowComponent {
 public:
  void Init(WindowManager& wm) { window_ = &wm; }
  // The first target added becomes the current one.
  void AddTarget(ToolbarTarget& t, long control);
  // A target that goes away before the toolbar does (none is the target then, if it was).
  void RemoveTarget(ToolbarTarget& t);
  // The target of the control takes over the toolbar.
  void SetTarget(long control);
  ToolbarTarget* Target() const { return target_; }
  long TakeEvent() override;

 private:
  WindowManager* window_ = nullptr;
  std::vector<ToolbarTarget*> targets_;
  ToolbarTarget* target_ = nullptr;
};

}  // namespace abc
