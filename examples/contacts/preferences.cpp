// A plain dialog: the default city for new contacts, read from and saved to
// the INI file, and the window where the user last left it.

#include "examples/contacts/contacts.h"
#include "platform/abc/windowmanager.h"

namespace examples {

namespace {

struct PreferencesProc : abc::WindowManager {
  enum { City = 1, Ok, Cancel };
  rt::String<20> city;
  rt::Window w{rt::WINDOW("Preferences").at(0, 0, 160, 50).center().controls({
      rt::PROMPT(0, "Default &city:").at(8, 8),
      rt::ENTRY(City, "@s20").at(60, 8, 90).use(city),
      rt::BUTTON(Ok, "&OK").at(56, 30, 45, 14).isDefault(),
      rt::BUTTON(Cancel, "Cancel").at(105, 30, 45, 14),
  })};

  long Init() override {
    exampleErrors().SetProcedureName("Preferences");
    if (long r = WindowManager::Init()) return r;
    Errors = &exampleErrors();
    AddItem(exampleTranslator());
    city = exampleIni().Fetch("Preferences", "City", "London");
    Open(w);
    exampleIni().Fetch("Preferences", w);
    AddItem(Ok, abc::RequestCompleted);
    AddItem(Cancel, abc::RequestCancelled);
    return abc::Level_Benign;
  }

  long TakeCompleted() override {
    exampleIni().Update("Preferences", "City", city.clip());
    return WindowManager::TakeCompleted();
  }

  long Kill() override {
    if (long r = WindowManager::Kill()) return r;
    if (Opened) exampleIni().Update("Preferences", w);
    exampleErrors().SetProcedureName();
    return abc::Level_Benign;
  }
};

}  // namespace

long Preferences() {
  PreferencesProc p;
  return p.Run();
}

}  // namespace examples
