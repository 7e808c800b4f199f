// A form over one contact: inserts (primed with the next number and the
// default city), changes or shows the record in the thread's buffer. A record
// the file refuses (a duplicate name) is reported and the form stays open.
// Asked to delete, it confirms and deletes without showing the form.

#include "examples/contacts/contacts.h"
#include "platform/abc/windowmanager.h"

namespace examples {

namespace {

struct UpdateContactProc : abc::WindowManager {
  enum { Id = 1, Name, City, Ok, Cancel };
  Contacts& c = CONTACTS();
  rt::Window w{rt::WINDOW("Contact").at(0, 0, 180, 70).center().controls({
      rt::PROMPT(0, "Number:").at(8, 8),
      rt::STRING(Id, "@n6").at(60, 8).use(c.rec.Id),
      rt::PROMPT(0, "&Name:").at(8, 22),
      rt::ENTRY(Name, "@s30").at(60, 22, 110).use(c.rec.Name).req(),
      rt::PROMPT(0, "&City:").at(8, 36),
      rt::ENTRY(City, "@s20").at(60, 36, 80).use(c.rec.City),
      rt::BUTTON(Ok, "&OK").at(76, 52, 45, 14).isDefault(),
      rt::BUTTON(Cancel, "Cancel").at(125, 52, 45, 14),
  })};

  long Init() override {
    exampleErrors().SetProcedureName("UpdateContact");
    if (long r = WindowManager::Init()) return r;
    Errors = &exampleErrors();
    AddItem(exampleTranslator());
    Primary = &c.relate;
    if (long r = c.relate.Open()) return r;
    if (Request == abc::DeleteRecord) {
      // Deleting shows no form: the confirmation box, then the delete.
      Response = c.relate.Delete(true) == abc::Level_Benign ? abc::RequestCompleted : abc::RequestCancelled;
      Dead = true;
      return abc::Level_Benign;
    }
    if (Request == abc::InsertRecord) {
      if (c.access.PrimeRecord()) return abc::Level_Notify;
      c.rec.City = exampleIni().Fetch("Preferences", "City", "London");
    }
    Open(w);
    exampleIni().Fetch("UpdateContact", w);
    w.set(0, rt::PROP_Text, Request == abc::InsertRecord   ? "Adding a Contact"
                            : Request == abc::ChangeRecord ? "Changing a Contact"
                                                           : "View Record");
    if (Request == abc::ViewRecord) {
      InsertAllowed = ChangeAllowed = DeleteAllowed = false;
      w.HIDE(Ok);
      w.DISABLE(Name, City);
    } else {
      OkControl = Ok;
      // The history key in the city brings back the city last saved.
      AddHistoryFile(c.file);
      AddHistoryField(City, 3);
    }
    AddItem(Cancel, abc::RequestCancelled);
    return abc::Level_Benign;
  }

  long TakeCompleted() override {
    if (Request == abc::ViewRecord) return WindowManager::TakeCompleted();
    Update();
    long level = Request == abc::InsertRecord ? c.access.Insert() : c.relate.Update();
    if (level != abc::Level_Benign) return abc::Level_Benign;  // reported; the form stays open
    return WindowManager::TakeCompleted();
  }

  using WindowManager::Run;  // the numbered procedure run stays as it is
  long Run() override {
    long response = WindowManager::Run();
    return Request == abc::ViewRecord ? abc::RequestCancelled : response;
  }

  long Kill() override {
    if (long r = WindowManager::Kill()) return r;
    c.relate.Close();
    if (Opened) exampleIni().Update("UpdateContact", w);
    exampleErrors().SetProcedureName();
    return abc::Level_Benign;
  }
};

}  // namespace

long UpdateContact(long request) {
  UpdateContactProc p;
  p.Request = request;
  return p.Run();
}

}  // namespace examples
