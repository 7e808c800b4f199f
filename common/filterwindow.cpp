/*
 * Runs a modal window with one filter entry, OK and Cancel. The window restores its position from
 * the INI file when it opens and saves it when it closes. OK copies the entry's text into the
 * caller's string and sets the response RequestCompleted. Any other accepted control falls to the
 * base window manager, where Cancel answers RequestCancelled.
 */
#include "common/filterwindow.h"

#include "platform/abc/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/string.h"
#include "translation/vxwindowmanager.h"

namespace lm {

namespace {

struct FilterWindow : VXSTRWINDOWMANAGER {
  enum { FilterPrompt = 1, FilterEntry, Ok, Cancel };
  std::string& filter;
  abc::IniClass& ini;
  abc::TranslatorClass* translator;
  // The entry's buffer of up to 255 characters, which starts blank on each run.
  rt::String<255> L_Filter;
  rt::Window w{rt::WINDOW("Filter")
                   .at(0, 0, 220, 44)
                   .center()
                   .controls({
                       rt::PROMPT(FilterPrompt, "&Filter String: ").at(6, 8),
                       rt::ENTRY(FilterEntry, "@s255").at(60, 8, 154).use(L_Filter).color(8421631),
                       rt::BUTTON(Ok, "OK").at(110, 26, 50, 14).isDefault(),
                       rt::BUTTON(Cancel, "Cancel").at(164, 26, 50, 14),
                   })};

  FilterWindow(std::string& f, abc::IniClass& i, abc::TranslatorClass* t) : filter(f), ini(i), translator(t) {}

  long Init() override {
    if (long r = WindowManager::Init()) return r;
    if (translator) AddItem(*translator);
    Open(w);
    // Fetch follows Open, so the saved position is applied to a window that already exists.
    ini.Fetch("UT:FilterWindow", w);
    AddItem(Cancel, abc::RequestCancelled);
    return abc::Level_Benign;
  }
  long TakeAccepted() override {
    if (rt::FIELD() == Ok) {
      // UPDATE copies what is on screen into L_Filter before it is read.
      w.UPDATE(FilterEntry);
      filter = L_Filter.clip();
      SetResponse(abc::RequestCompleted);
      return abc::Level_Benign;
    }
    return WindowManager::TakeAccepted();
  }
  long Kill() override {
    if (long r = WindowManager::Kill()) return r;
    // Only an opened window has a position worth saving, so one whose Init failed writes nothing.
    if (Opened) ini.Update("UT:FilterWindow", w);
    return abc::Level_Benign;
  }
};

}  // namespace

long UT_FilterWindow(std::string& filter, abc::IniClass& ini, abc::TranslatorClass* translator) {
  FilterWindow p(filter, ini, translator);
  return p.Run();
}

}  // namespace lm
