#pragma once
// VXSTRWINDOWMANAGER: a window manager that translates its window once, just
// before the window first shows, and never while it opens.
//
// Open holds the translator back, so the library's Open translates nothing;
// Ask has the translator translate the window (after all of the procedure's
// Init, so that texts set there are translated too) and then runs the
// library's Ask. A window is translated once per opening: a second Ask on
// the same open window does not translate its texts again.
//
//   struct SetupWindow : lm::VXSTRWINDOWMANAGER { long Init() override; ... };
//   ...  AddItem(translator); Open(window);  ...  // in Init

#include "platform/abc/translator.h"
#include "platform/abc/windowmanager.h"

namespace lm {

class VXSTRWINDOWMANAGER : public abc::WindowManager {
 public:
  abc::TranslatorClass* SAVTRANSLATOR = nullptr;  // the translator, held back while the window opens

  void Open(rt::Window& w) override {
    SAVTRANSLATOR = Translator;
    Translator = nullptr;
    abc::WindowManager::Open(w);
    Translator = SAVTRANSLATOR;
  }
  void Ask() override {
    if (Translator) TranslateWindow();
    abc::WindowManager::Ask();
  }
};

}  // namespace lm
