/*
 * Implements the steps every string-manager browse shares. Init puts the toolbar in the window.
 * AfterOpen wires the close control, resizer, popup menu and list target, labels the filter
 * button, then loads the list. TakeAccepted toggles the text filter through SwitchFilter and turns
 * a filter off after a completed Add or Edit. Run hands update requests to the derived
 * RunProcedure through GLOBALREQUEST and GLOBALRESPONSE.
 */
#include "strmgr/procs/processes/browseprocedure.h"

#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/string.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/utilities/filterwindow.h"

namespace lm {

// Every text the browse shows passes through the library's DLL translator.
std::string BrowseProcedure::translated(const char* text) { return Library.DllTranslator().TranslateString(text); }

long BrowseProcedure::Init() {
  Toolbar.Init(*this);
  AddItem(Toolbar);
  if (long r = ProcedureSteps::Init()) return r;
  return abc::Level_Benign;
}

long BrowseProcedure::AfterOpen() {
  if (CloseControl) AddItem(CloseControl, Request == abc::SelectRecord ? abc::RequestCancelled : abc::RequestCompleted);
  Resizer.Init(*window, 2, true);
  Resizer.SetParentDefaults();
  SetStrategies();
  AddItem(Resizer);
  Resizer.Resize();
  Popup.Init(*window, &Library.DllTranslator());
  // A browse opened only to view gets no update items, and neither does one with PopupUpdates
  // false.
  if (Request != abc::ViewRecord && PopupUpdates) {
    if (Brw.InsertControl) Popup.AddItemMimic("Insert", Brw.InsertControl);
    if (Brw.ChangeControl) Popup.AddItemMimic("Change", Brw.ChangeControl);
    if (Brw.DeleteControl) Popup.AddItemMimic("Delete", Brw.DeleteControl);
  }
  Brw.Popup = &Popup;
  ListTarget.Init(Brw);
  Toolbar.AddTarget(ListTarget, Brw.ListControl);
  // The window opens with the filter shown off, matching filterOn_'s initial false.
  if (FilterButton) window->set(FilterButton, rt::PROP_Text, translated("&Filter Off"));
  Reset(true);
  return abc::Level_Benign;
}

void BrowseProcedure::SetButtons(long select, long insert, long change, long del) {
  Brw.SelectControl = select;
  if (Request == abc::ViewRecord) return;
  Brw.InsertControl = insert;
  Brw.ChangeControl = change;
  Brw.DeleteControl = del;
}

long BrowseProcedure::Run(long number, long request) {
  WindowManager::Run(number, request);
  if (Request == abc::ViewRecord) return abc::RequestCancelled;
  // The request is narrowed to a byte for the called procedure, which answers through
  // GLOBALRESPONSE.
  GLOBALREQUEST = static_cast<rt::BYTE>(request);
  RunProcedure(number);
  return GLOBALRESPONSE;
}

void BrowseProcedure::SwitchFilter(bool on) {
  filterOn_ = on;
  // Switching off blanks the text, so the next press asks for a new one.
  if (!on) FilterText.set("");
  window->set(FilterButton, rt::PROP_Text, translated(on ? "&Filter On" : "&Filter Off"));
  window->set(FilterButton, rt::PROP_Icon, on ? "~Filter.ico" : "~FilterOff.ico");
  // An empty expression clears the named filter "VX Filter".
  Brw.SetFilter(on ? FilterExpression() : std::string(), "VX Filter");
  Reset(true);
}

long BrowseProcedure::TakeAccepted() {
  long feq = rt::FIELD();
  long r = WindowManager::TakeAccepted();
  if (FilterButton && feq == FilterButton) {
    window->UPDATE();
    // Which way the button toggles is decided by its translated label, compared
    // case-insensitively, not by filterOn_.
    if (rt::UPPER(window->get(FilterButton, rt::PROP_Text)) == rt::UPPER(translated("&Filter On"))) {
      SwitchFilter(false);
    } else {
      UT_FILTERWINDOW(FilterText);
      // A blank text, or the dialog closed without one, leaves the filter off.
      if (!rt::CLIP(FilterText.get()).empty()) {
        SwitchFilter(true);
        if (Brw.NoRecords()) {
          rt::MESSAGE(translated("No Records match:") + " " + rt::CLIP(FilterText.get()), translated("No Records"),
                      rt::ICON_Exclamation, rt::BUTTON_OK);
          SwitchFilter(false);
          window->SELECT(Brw.ListControl);
        }
      }
    }
  } else if (feq && (feq == Brw.InsertControl || feq == Brw.ChangeControl)) {
    window->UPDATE();
    // Only a completed update with a non-blank filter text reloads the list from the file and
    // switches the filter off.
    if (GLOBALRESPONSE == abc::RequestCompleted && FilterButton && !rt::CLIP(FilterText.get()).empty()) {
      Brw.ResetFromFile();
      SwitchFilter(false);
    }
    Reset(true);
  }
  return r;
}

}  // namespace lm
