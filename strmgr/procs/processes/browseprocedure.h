#pragma once
// The steps every browse of the string manager shares (LMSMB's, and LMSMP's code picker), on the procedure steps of the
// libraries (processes/procedure.h) and the class library's browse. A browse
// derives from BrowseProcedure, declares its window, queue and view, and
// writes only its own logic:
//
//   struct BrowseThings : BrowseProcedure {
//     BrowseThings() : BrowseProcedure("BrowseThings", lmsmb()) { CloseControl = CLOSE; FilterButton = FILTERBTN; }
//     rt::Window& ProcedureWindow() override { return w; }
//     long OpenFiles() override { ...open, Brw.Init(...), orders, fields...; FilesOpened = true; return 0; }
//     void CloseFiles() override { RELATE_THINGS->Close(); }
//     void RunProcedure(long number) override { UpdateThings(); }   // GLOBALREQUEST is set
//     std::string FilterExpression() override { return "INSTRING(UPPER(CLIP(Loc:Filter)),...)"; }
//   };
//
// Before the browse's own OpenFiles: the toolbar joins the window and the
// close button ends with RequestCancelled when the browse was asked to
// select, RequestCompleted otherwise. Once the window is open: the resizer
// (strategy 2, the opening size as the minimum, controls' parents recorded,
// then SetStrategies), the popup menu with the library's translator, the
// list as the toolbar's target, and the list loaded.
//
// Run(number, request), the update and pick procedures: the class library's
// own Run first (its result unused); a browse opened to view answers
// RequestCancelled; otherwise GLOBALREQUEST := request, RunProcedure(number),
// and the answer is GLOBALRESPONSE.
//
// The text filter, when FilterButton is set: the button reads the
// translation of "&Filter Off" or "&Filter On". Pressed while off, it asks
// for a text (UT_FILTERWINDOW); a text given switches the filter on (the
// named filter "VX Filter" := FilterExpression()), and when nothing matches
// it says so ("No Records match:") and switches off again. Pressed while
// on, it switches off (the text blanked). A completed Add or Edit switches a
// filter in force off, so the new or changed record shows.

#include <string>

#include "platform/abc/browse.h"
#include "platform/abc/popup.h"
#include "platform/abc/resize.h"
#include "platform/abc/toolbar.h"
#include "platform/rt/anyref.h"
#include "strmgr/procs/processes/procedure.h"

namespace lm {

class BrowseProcedure : public ProcedureSteps<abc::WindowManager> {
 public:
  // browse: a browse class of the procedure's own (a member of it), else the skeleton's.
  BrowseProcedure(std::string name, DllLibrary& library, abc::BrowseClass* browse = nullptr)
      : ProcedureSteps(std::move(name), library), Brw(browse ? *browse : ownBrowse_) {}

 private:
  abc::BrowseClass ownBrowse_;

 public:
  abc::BrowseClass& Brw;
  abc::ToolbarClass Toolbar;
  abc::ToolbarListBoxClass ListTarget;
  abc::PopupClass Popup;
  abc::WindowResizeClass Resizer;

  long CloseControl = 0;
  bool PopupUpdates = true;  // the popup menu offers Insert, Change and Delete
  long FilterButton = 0;  // 0: the browse has no text filter
  rt::AnyRef FilterText;  // the filter's text (Loc:Filter)

  using WindowManager::Run;
  long Run(long number, long request) override;
  long TakeAccepted() override;

  // The select button, and the update buttons unless the browse was asked to view.
  void SetButtons(long select, long insert, long change, long del);

  // The filter's state as the button shows it.
  bool FilterOn() const { return filterOn_; }

 protected:
  // The browse's update or pick procedure `number`, with GLOBALREQUEST set.
  virtual void RunProcedure(long number) = 0;
  // The expression of the text filter (over the bound filter text).
  virtual std::string FilterExpression() { return {}; }
  // The resizer's strategies of the browse's own controls.
  virtual void SetStrategies() {}

  long Init() override;
  long AfterOpen() override;
  void SwitchFilter(bool on);

 private:
  std::string translated(const char* text);
  bool filterOn_ = false;
};

}  // namespace lm
