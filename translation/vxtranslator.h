#pragma once
// The window translators: the class library's translator, with its work sent
// to a translation engine. Every window manager calls its translator when a
// window opens; the other library classes call it for single texts.
//
// One class per engine family, each working through its own engine field
// only (a derived class leaves the inherited field empty):
//   VXSTRTRANSLATORCLASS     LMSTRCT      (and a lock of its own around a window)
//   VXSTRPICTRANSLATORCLASS  LMSTRPICCT
//   VXTYPTRANSLATORCLASS     LMTYPCT
//   VXTYPPICTRANSLATORCLASS  LMTYPPICCT   (what the suite uses)
//
//   lm::VXTYPPICTRANSLATORCLASS translator;
//   translator.Init(LMTrn, LMPic, 0);   // binding initialises the engine
//   manager.AddItem(translator);
//   ...
//   translator.Kill();                  // ends the engine too
//
// A translator that has no engine (never bound, or killed while window
// managers still hold it) translates nothing and gives texts back unchanged.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/abc/translator.h"
#include "platform/rt/thread.h"
#include "translation/lmpicct.h"
#include "translation/lmstrpicct.h"
#include "translation/lmtyppicct.h"

namespace lm {

// What every family does, through the engine field that Self names in
// kEngine; Base is the class it derives from.
template <class Self, class Engine, class Base>
class EngineTranslator : public Base {
 public:
  void TranslateControl(long control, rt::Window* w = nullptr) override {
    if (Engine* e = engine()) e->TRANSLATECONTROL(w, control);
  }
  void TranslateControls(long first, long last, rt::Window* w = nullptr) override {
    if (Engine* e = engine()) e->TRANSLATECONTROLS(w, first, last);
  }
  std::string TranslateString(std::string_view text) override {
    Engine* e = engine();
    return e ? e->TRANSLATESTRING(text) : std::string(text);
  }
  void TranslateWindow(rt::Window* w = nullptr) override {
    if (Engine* e = engine()) e->TRANSLATE(w);
  }

  // Does nothing: the library's own table is not used.
  void Init() {}
  // Binds the engine and initialises it (no path, no owner) with the flags.
  void Init(Engine& e, BYTE flags) {
    engine() = &e;
    e.INIT(std::nullopt, std::nullopt, flags);
  }
  // The picture-bound families: the same, then the engine takes the locale.
  void Init(Engine& e, LMPICCT& pic, BYTE flags)
    requires requires(Engine& x, LMPICCT& p) { x.SETPICTURECLASS(p); }
  {
    Init(e, flags);
    e.SETPICTURECLASS(pic);
  }
  // Ends the engine and forgets it.
  void Kill() {
    if (Engine* e = engine()) e->KILL();
    engine() = nullptr;
  }
  void AddTranslation(std::string_view source, std::string_view replacement) {
    if (Engine* e = engine()) e->ADDTRANSLATION(source, replacement);
  }
  // A group of translations has no effect.
  void AddTranslation(const abc::TranslatorGroup&) {}

 protected:
  Engine*& engine() { return static_cast<Self*>(this)->*Self::kEngine; }
};

class VXSTRTRANSLATORCLASS
    : public EngineTranslator<VXSTRTRANSLATORCLASS, LMSTRCT, abc::TranslatorClass> {
  using Forward = EngineTranslator<VXSTRTRANSLATORCLASS, LMSTRCT, abc::TranslatorClass>;

 public:
  LMSTRCT* LMSTR = nullptr;
  // Held around a whole window and an addition; the engine's own lock is
  // always taken after it.
  std::unique_ptr<rt::CriticalSection> VXCRITSECT = std::make_unique<rt::CriticalSection>();
  static constexpr LMSTRCT* VXSTRTRANSLATORCLASS::*kEngine = &VXSTRTRANSLATORCLASS::LMSTR;

  void TranslateWindow(rt::Window* w = nullptr) override {
    rt::CriticalGuard lock(*VXCRITSECT);
    Forward::TranslateWindow(w);
  }
  using Forward::AddTranslation;
  void AddTranslation(std::string_view source, std::string_view replacement) {
    rt::CriticalGuard lock(*VXCRITSECT);
    Forward::AddTranslation(source, replacement);
  }
};

class VXSTRPICTRANSLATORCLASS
    : public EngineTranslator<VXSTRPICTRANSLATORCLASS, LMSTRPICCT, VXSTRTRANSLATORCLASS> {
 public:
  LMSTRPICCT* LMSTRPIC = nullptr;
  static constexpr LMSTRPICCT* VXSTRPICTRANSLATORCLASS::*kEngine = &VXSTRPICTRANSLATORCLASS::LMSTRPIC;
};

class VXTYPTRANSLATORCLASS : public EngineTranslator<VXTYPTRANSLATORCLASS, LMTYPCT, abc::TranslatorClass> {
 public:
  LMTYPCT* LMTYP = nullptr;
  static constexpr LMTYPCT* VXTYPTRANSLATORCLASS::*kEngine = &VXTYPTRANSLATORCLASS::LMTYP;
};

class VXTYPPICTRANSLATORCLASS
    : public EngineTranslator<VXTYPPICTRANSLATORCLASS, LMTYPPICCT, VXTYPTRANSLATORCLASS> {
 public:
  LMTYPPICCT* LMTYPPIC = nullptr;
  static constexpr LMTYPPICCT* VXTYPPICTRANSLATORCLASS::*kEngine = &VXTYPPICTRANSLATORCLASS::LMTYPPIC;
};

}  // namespace lm
