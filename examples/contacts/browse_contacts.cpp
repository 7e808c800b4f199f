// A browse over the contacts in name order: an incremental locator, a text
// filter over the whole record, a toolbar that drives the list, a right-click
// menu that mimics the buttons, and
// Insert/Change/Delete through the contact form. Asked for SelectRecord it
// offers Select and leaves the chosen contact in the buffer.

#include "examples/contacts/contacts.h"
#include "platform/abc/browse.h"
#include "platform/abc/popup.h"
#include "platform/abc/resize.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"

namespace examples {

namespace {

// One list row. Id is filled from the record but is not among the two formatted columns, so it is
// never shown.
struct Row {
  rt::String<30> Name;
  rt::String<20> City;
  long Id = 0;
};

// Contacts come from the view through BrowseClass into the queue. The toolbar, popup and resizer
// are registered as items of this window manager, and the Run override below handles the update
// requests.
struct BrowseContactsProc : abc::WindowManager {
  enum { List = 1, Select, Insert, Change, Delete, FilterText, Filter, Close };
  Contacts& c = CONTACTS();
  rt::Queue<Row> queue{&Row::Name, &Row::City};
  rt::View view{c.file};
  // Bound to the filter entry and to the name LOC:Filter that the filter expression uses.
  rt::String<30> filterText;
  abc::BrowseClass brw;
  abc::StepStringClass step;
  abc::IncrementalLocatorClass locator;
  abc::ToolbarClass toolbar;
  abc::ToolbarListBoxClass listTarget;
  abc::PopupClass popup;
  abc::WindowResizeClass resizer;
  rt::Window w{rt::WINDOW("Contacts").at(0, 0, 240, 150).center().resize()
                   .toolbar({
                       rt::BUTTON(3006, "First").at(0, 0, 20, 12),
                       rt::BUTTON(3008, "PgUp").at(20, 0, 20, 12),
                       rt::BUTTON(3010, "Up").at(40, 0, 20, 12),
                       rt::BUTTON(3009, "Down").at(60, 0, 20, 12),
                       rt::BUTTON(3007, "PgDn").at(80, 0, 20, 12),
                       rt::BUTTON(3005, "Last").at(100, 0, 20, 12),
                   })
                   .controls({
                       rt::LIST(List).at(4, 4, 232, 52).from(queue).format("120L(2)|M~Name~80L(2)|M~City~").vscroll(),
                       rt::BUTTON(Select, "&Select").at(4, 112, 42, 14),
                       rt::BUTTON(Insert, "&Insert").at(50, 112, 42, 14),
                       rt::BUTTON(Change, "&Change").at(96, 112, 42, 14),
                       rt::BUTTON(Delete, "&Delete").at(142, 112, 42, 14),
                       rt::ENTRY(FilterText, "@s30").at(4, 130, 120).use(filterText),
                       rt::BUTTON(Filter, "&Filter Off").at(128, 130, 50, 14),
                       rt::BUTTON(Close, "Close").at(192, 130, 44, 14),
                   })};

  // The relation is opened before the window and the browse. A failure returns before anything is
  // shown, and the relation opened here is closed again in Kill.
  long Init() override {
    exampleErrors().SetProcedureName("BrowseContacts");
    if (long r = WindowManager::Init()) return r;
    Errors = &exampleErrors();
    AddItem(exampleTranslator());
    if (long r = c.relate.Open()) return r;
    Open(w);
    brw.Init(List, queue, view, c.relate, *this);
    brw.Items = 5;  // the rows the list shows
    // The list is ordered by the file's KName key.
    brw.AddSortOrder(&step, &c.file.KName);
    // Typed characters locate by Name, which matches the sort order.
    locator.Init(c.rec.Name);
    brw.AddLocator(&locator);
    brw.AddField(c.rec.Name, queue.Name);
    brw.AddField(c.rec.City, queue.City);
    brw.AddField(c.rec.Id, queue.Id);
    brw.SelectControl = Select;
    brw.InsertControl = Insert;
    brw.ChangeControl = Change;
    brw.DeleteControl = Delete;
    // A non-zero AskProcedure goes with the Run(long, long) override, which handles Insert, Change
    // and Delete.
    brw.AskProcedure = 1;
    // The names bound here must match those in the filter expression of switchFilter.
    rt::BIND("CON:Name", c.rec.Name);
    rt::BIND("CON:City", c.rec.City);
    rt::BIND("LOC:Filter", filterText);
    popup.Init(w, &exampleTranslator());
    // Each menu item acts as if its button had been pressed.
    popup.AddItemMimic("Insert", Insert);
    popup.AddItemMimic("Change", Change);
    popup.AddItemMimic("Delete", Delete);
    popup.AddItem("-");
    popup.AddItemMimic("Filter", Filter);
    brw.Popup = &popup;
    toolbar.Init(*this);
    listTarget.Init(brw);
    toolbar.AddTarget(listTarget, List);
    AddItem(toolbar);
    // When the browse is asked to select, Close answers RequestCancelled, so the caller sees no
    // selection; otherwise it answers RequestCompleted.
    AddItem(Close, Request == abc::SelectRecord ? abc::RequestCancelled : abc::RequestCompleted);
    resizer.Init(w, 2, true);
    resizer.SetParentDefaults();
    resizer.SetStrategy(List, 0x404, 0x0C);  // the list grows with the window
    resizer.SetStrategy(Close, 0x202, 3);    // Close keeps to the bottom right
    AddItem(resizer);
    // The saved size is restored first, then the controls are laid out to it, and Reset fills the
    // list.
    exampleIni().Fetch("BrowseContacts", w);
    resizer.Resize();  // to the size restored
    Reset(true);
    return abc::Level_Benign;
  }

  // The text filter: on while the button reads "&Filter On".
  void switchFilter(bool on) {
    if (!on) filterText = "";
    // Case-insensitive substring match on "Name City". The text "ber", for example, keeps both
    // "Albert" and a contact in "Berlin".
    brw.SetFilter(on ? "INSTRING(UPPER(CLIP(LOC:Filter)),UPPER(CON:Name & ' ' & CON:City),1,1)" : "", "VX Filter");
    w.set(Filter, rt::PROP_Text, on ? "&Filter On" : "&Filter Off");
    Reset(true);
  }

  long TakeAccepted() override {
    if (rt::FIELD() == Filter) {
      // A press turns the filter off when it is on or when the text is empty. Otherwise it turns
      // the filter on, and turns it off again with a message when no record matches, such as with
      // "zzz".
      if (w.get(Filter, rt::PROP_Text) == "&Filter On" || filterText.clip().empty()) {
        switchFilter(false);
      } else {
        switchFilter(true);
        if (brw.NoRecords()) {
          rt::MESSAGE("No Records match: " + filterText.clip(), "No Records", rt::ICON_Exclamation);
          switchFilter(false);
        }
      }
      return abc::Level_Benign;
    }
    return WindowManager::TakeAccepted();
  }

  using WindowManager::Run;
  long Run(long, long request) override {
    // A view request is refused without opening the contact form.
    if (Request == abc::ViewRecord) return abc::RequestCancelled;
    long response = UpdateContact(request);
    // A new or changed contact is never hidden by the text filter.
    if (response == abc::RequestCompleted && !filterText.clip().empty() && request != abc::DeleteRecord) {
      filterText = "";
      brw.SetFilter("", "VX Filter");
      w.set(Filter, rt::PROP_Text, "&Filter Off");
      // Reloads from the file with no filter, so the row just saved can appear in the list.
      brw.ResetFromFile();
    }
    return response;
  }

  // The relation is closed only after the base Kill succeeds. The position is saved only when the
  // window was opened.
  long Kill() override {
    if (long r = WindowManager::Kill()) return r;
    c.relate.Close();
    if (Opened) exampleIni().Update("BrowseContacts", w);
    exampleErrors().SetProcedureName();
    return abc::Level_Benign;
  }
};

}  // namespace

long BrowseContacts(long request) {
  BrowseContactsProc p;
  // Set before Run, because Init and the update handler read Request.
  p.Request = request;
  return p.Run();
}

}  // namespace examples
