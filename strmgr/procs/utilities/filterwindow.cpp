/*
 * Holds three small procedures: a filter-text dialog, a splash window, and a pass that copies the
 * dictionary's languages into the code table. Both windows derive from UtilityWindow, which runs
 * the shared steps of Init, Kill and TakeEvent and calls back into the derived class for its
 * window (window_) and its own set-up (OwnSteps). The dictionary pass opens and closes both files
 * through their relation managers, reads by key, inserts through the file manager and shows no
 * window.
 */
#include "strmgr/procs/utilities/filterwindow.h"

#include <optional>
#include <set>
#include <string>

#include "platform/abc/windowmanager.h"
#include "platform/rt/event.h"
#include "platform/rt/file.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/winq.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "translation/langcode.h"

namespace lm {

namespace {

// What every window of LMSMU does around its own steps: the procedure's name
// for error texts, the library's translator, the position kept under the
// name, and a second copy refused by the open-window registry.
struct UtilityWindow : abc::WindowManager {
  explicit UtilityWindow(std::string name) : name_(std::move(name)) {}

  // Order matters: the procedure name is set before the base Init so its errors carry it, and the
  // window is opened before its position is fetched and before the registry sees it; a second copy
  // makes Init give Level_Notify, and OwnSteps never runs.
  long Init() override {
    if (auto* e = lmsmu().DllErrorsRef()) e->SetProcedureName(name_);
    if (long r = WindowManager::Init()) return r;
    Errors = lmsmu().DllErrorsRef();
    AddItem(lmsmu().DllTranslator());
    Open(window_());
    if (auto* ini = lmsmu().DllIniRef()) ini->Fetch(name_, *window);
    if (winq_.INIT(VXWINQ, *window, name_)) return abc::Level_Notify;
    return OwnSteps();
  }

  // The position is saved only if the window was opened, and the procedure name is cleared after
  // the base Kill.
  long Kill() override {
    if (long r = WindowManager::Kill()) return r;
    if (Opened)
      if (auto* ini = lmsmu().DllIniRef()) ini->Update(name_, *window);
    if (auto* e = lmsmu().DllErrorsRef()) e->SetProcedureName();
    return abc::Level_Benign;
  }

  // The registry sees each event first; an event it takes goes no further.
  long TakeEvent() override {
    if (winq_.TAKEEVENT()) return abc::Level_Notify;
    return WindowManager::TakeEvent();
  }

 protected:
  virtual rt::Window& window_() = 0;
  virtual long OwnSteps() { return abc::Level_Benign; }

 private:
  std::string name_;
  VXWINQCT winq_;
};

struct FilterWindow : UtilityWindow {
  enum { FILTER_PROMPT = 1, FILTER, OK, CANCEL };
  // Bound to the entry and empty with each new FilterWindow; UT_FILTERWINDOW copies it out only on
  // OK.
  rt::String<255> filter;
  rt::Window w{rt::WINDOW("Filter").at(0, 0, 260, 48).center().controls({
      rt::PROMPT(FILTER_PROMPT, "&Filter String: ").at(6, 8),
      rt::ENTRY(FILTER, "@s255").at(64, 8, 190).use(filter).color(8421631),
      rt::BUTTON(OK, "OK").at(150, 28, 50, 14).isDefault(),
      rt::BUTTON(CANCEL, "Cancel").at(204, 28, 50, 14),
  })};
  FilterWindow() : UtilityWindow("UT:FilterWindow") {}
  rt::Window& window_() override { return w; }
  // OK and Cancel end the run with these responses, which Run gives back.
  long OwnSteps() override {
    AddItem(OK, abc::RequestCompleted);
    AddItem(CANCEL, abc::RequestCancelled);
    return abc::Level_Benign;
  }
};

struct Splash : UtilityWindow {
  enum { NAME = 1, VERSION, NOTICE, PICTURE, CLICK };
  rt::Window w{rt::WINDOW().at(0, 0, 200, 90).center().timer(800).controls({
      rt::IMAGE(PICTURE, "Lingmark.bmp").at(4, 4, 40, 40),
      rt::STRING(NAME, "Lingmark Kethrel").at(52, 10).font(std::nullopt, 14, std::nullopt, rt::FONT_bold),
      rt::STRING(VERSION, "").at(52, 34),
      rt::STRING(NOTICE, "").at(4, 70, 192),
      rt::REGION(CLICK).at(0, 0, 200, 90),
  })};
  Splash() : UtilityWindow("UT:Splash") {}
  rt::Window& window_() override { return w; }
  long OwnSteps() override {
    w.set(VERSION, rt::PROP_Text, "Version 6.30  0004");
    w.set(NOTICE, rt::PROP_Text, "Translation tools for 4GL programs");
    return abc::Level_Benign;
  }
  // The timer and the loss of focus both post a close, so the splash goes away by itself or as
  // soon as the user works elsewhere.
  long TakeWindowEvent() override {
    if (rt::EVENT() == rt::EVENT_Timer || rt::EVENT() == rt::EVENT_LoseFocus) {
      rt::POST(rt::EVENT_CloseWindow);
      return abc::Level_Benign;
    }
    return WindowManager::TakeWindowEvent();
  }
  long TakeAccepted() override {
    // The region covers the whole window, so a click anywhere closes it.
    if (rt::FIELD() == CLICK) rt::POST(rt::EVENT_CloseWindow);
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void UT_FILTERWINDOW(rt::AnyRef filter) {
  FilterWindow f;
  long response = f.Run();
  // Only OK changes the caller's variable; every response, Cancel included, goes to
  // GLOBALRESPONSE.
  if (response == abc::RequestCompleted) filter.set(f.filter.str());
  GLOBALRESPONSE = static_cast<rt::BYTE>(response);
}

void UT_SPLASH() {
  Splash s;
  s.Run();
}

void UT_GETDICTCODES() {
  RELATE_DICTFILE->Open();
  ACCESS_DICTFILE->UseFile(abc::UseType_Uses);
  RELATE_CODES->Open();
  ACCESS_CODES->UseFile(abc::UseType_Uses);
  DICTFILE_FILE& dict = *DICTFILE;
  CODES_FILE& codes = *CODES;
  std::set<std::string> seen;  // the codes met, in their one case
  std::optional<std::string> previous;
  rt::CLEAR(dict);
  for (;;) {
    rt::SET(dict.LOOKUPKEY, dict.LOOKUPKEY);
    if (!rt::NEXT(dict)) break;
    // Codes are compared in their canonical form, so two spellings of one language that differ
    // only in case add a single row.
    std::string code = canonicalLanguageCode(dict.rec.LANGUAGE.str());
    // Only a text at the very end of its language's range is read twice.
    if (previous && *previous == dict.rec.LANGUAGE.str()) break;
    previous = dict.rec.LANGUAGE.str();
    // An empty code, or one already met, neither looks anything up nor inserts; a code that CODES
    // already holds is left as it is.
    if (!code.empty() && seen.insert(code).second) {
      codes.rec.COD = code;
      if (!rt::GET(codes, codes.KCODE)) {
        // The code is set again after PrimeRecord, which prepares the record for the insert.
        ACCESS_CODES->PrimeRecord();
        codes.rec.COD = code;
        codes.rec.DESCRIPTIONS = "(From Dictionary)";
        ACCESS_CODES->Insert();
      }
    }
    // The next language: past every entry of this one, whatever its text.
    rt::CLEARKEY(dict.LOOKUPKEY, 2, 1);
  }
  RELATE_CODES->Close();
  RELATE_DICTFILE->Close();
}

}  // namespace lm
