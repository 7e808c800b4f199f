// A process: walks the contacts in name order and writes each city back in
// capitals. Cancel stops the walk; the cities done so far stay done.

#include "examples/contacts/contacts.h"
#include "platform/abc/process.h"

namespace examples {

namespace {

struct UpcaseCitiesProc : abc::ReportManager {
  Contacts& c = CONTACTS();
  rt::View view{c.file};
  abc::ProcessClass process;

  long Init() override {
    exampleErrors().SetProcedureName("UpcaseCities");
    if (long r = ReportManager::Init()) return r;
    Errors = &exampleErrors();
    AddItem(exampleTranslator());
    if (long r = c.relate.Open()) return r;
    process.Init(view, c.relate, Progress_PctText, Thermometer);
    process.AddSortOrder(&c.file.KName);
    ReportManager::Init(process);
    exampleIni().Fetch("UpcaseCities", *window);
    TranslateWindow();
    return abc::Level_Benign;
  }

  long TakeRecord() override {
    long level = ReportManager::TakeRecord();
    c.rec.City = rt::UPPER(c.rec.City.str());
    c.access.Update();
    return level;
  }

  long Kill() override {
    if (long r = ReportManager::Kill()) return r;
    c.relate.Close();
    if (Opened) exampleIni().Update("UpcaseCities", ProgressWindow);
    exampleErrors().SetProcedureName();
    return abc::Level_Benign;
  }
};

}  // namespace

long UpcaseCities() {
  UpcaseCitiesProc p;
  return p.Run();
}

}  // namespace examples
