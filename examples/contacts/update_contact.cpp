// A form over one contact: inserts (primed with the next number and the
// default city), changes or shows the record in the thread's buffer. A record
// the file refuses (a duplicate name) is reported and the form stays open.
// Asked to delete, it confirms and deletes without showing the form.

#include "examples/contacts/contacts.h"
#include "platform/abc/form.h"

namespace examples {

namespace {

struct UpdateContactProc : abc::FormManager {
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

  UpdateContactProc() {
    FormWindow = &w;
    UpdateFile = &c.access;
    Primary = &c.relate;
    OkControl = Ok;
    CancelControl = Cancel;
    ProcedureName = "UpdateContact";
    Errors = &exampleErrors();
    Ini = &exampleIni();
    Translator = &exampleTranslator();
    InsertMessage = "Adding a Contact";
    ChangeMessage = "Changing a Contact";
    // The history key in the city brings back the city last saved.
    AddHistoryField(City, 3);
  }

  void PrimeFields() override { c.rec.City = exampleIni().Fetch("Preferences", "City", "London"); }
};

}  // namespace

long UpdateContact(long request) {
  UpdateContactProc p;
  p.Request = request;
  return p.Run();
}

}  // namespace examples
