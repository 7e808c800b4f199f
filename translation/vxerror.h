#pragma once
// The error managers: the class library's error manager with its messages and
// titles translated by a translation engine as they are added, and its
// message boxes shown past the engine's message hook, so that a text already
// translated is not translated a second time.
//
// One class per engine family, each working through its own engine field
// only: VXSTRERRORCLASS (LMSTRCT), VXSTRPICERRORCLASS (LMSTRPICCT),
// VXTYPERRORCLASS (LMTYPCT) and VXTYPPICERRORCLASS (LMTYPPICCT, what the
// suite uses).
//
//   lm::VXTYPPICERRORCLASS errors;
//   errors.Init(LMTrn, 1);   // the library's messages, translated; hooked
//
// Without an engine the texts stay as they are.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/abc/errors.h"
#include "platform/rt/thread.h"
#include "translation/lmstrpicct.h"
#include "translation/lmtyppicct.h"

namespace lm {

class VXSTRERRORCLASS : public abc::ErrorClass {
 public:
  BYTE HOOKED = 0;  // the engine's message hook is installed while no box of ours shows
  LMSTRCT* LMSTR = nullptr;
  // Created with the manager; the managers themselves never take it.
  std::unique_ptr<rt::CriticalSection> VXCRITSECT = std::make_unique<rt::CriticalSection>();

  // ---- the library's operations ----
  void Destruct() override;
  // The message and the title translated, clipped (a blank one as one blank).
  void AddError(long id, std::string_view message, std::string_view title, long fatality,
                std::string_view category = {}) override;
  // The box shown with the engine's message hook lifted when HOOKED.
  long MessageBox(long level, std::string_view text, std::optional<std::string_view> caption = std::nullopt,
                  std::optional<std::string_view> icon = std::nullopt, long buttons = rt::BUTTON_OK,
                  long defaultButton = 0, long style = 0) override;

  // ---- added, after the library's ----
  // The engine's translation of text; the text itself without an engine.
  virtual std::string TRANSLATEERROR(std::string_view text);
  // Installs (removes) the engine's message hook alone.
  virtual void SETHOOK();
  virtual void UNSETHOOK();

  // ---- set-up ----
  // Binds the engine, then Init(hooked).
  void Init(LMSTRCT& engine, BYTE hooked);
  // The library's messages loaded afresh (and translated); HOOKED := hooked.
  void Init(BYTE hooked);
  void Kill() { abc::ErrorClass::Kill(); }
};

// The derived families: the same, through their own engine field.
template <class Self, class Engine, class Base>
class EngineErrors : public Base {
 public:
  std::string TRANSLATEERROR(std::string_view text) override {
    Engine* e = field();
    return e ? e->TRANSLATESTRING(text) : std::string(text);
  }
  void SETHOOK() override {
    if (Engine* e = field()) e->SETHOOKS(1);
  }
  void UNSETHOOK() override {
    if (Engine* e = field()) e->UNSETHOOKS(1);
  }
  using Base::Init;
  void Init(Engine& e, BYTE hooked) {
    field() = &e;
    Base::Init(hooked);
  }

 protected:
  Engine*& field() { return static_cast<Self*>(this)->*Self::kEngine; }
};

class VXSTRPICERRORCLASS : public EngineErrors<VXSTRPICERRORCLASS, LMSTRPICCT, VXSTRERRORCLASS> {
 public:
  LMSTRPICCT* LMSTRPIC = nullptr;
  static constexpr LMSTRPICCT* VXSTRPICERRORCLASS::*kEngine = &VXSTRPICERRORCLASS::LMSTRPIC;
};

class VXTYPERRORCLASS : public EngineErrors<VXTYPERRORCLASS, LMTYPCT, VXSTRERRORCLASS> {
 public:
  LMTYPCT* LMTYP = nullptr;
  static constexpr LMTYPCT* VXTYPERRORCLASS::*kEngine = &VXTYPERRORCLASS::LMTYP;
};

class VXTYPPICERRORCLASS : public EngineErrors<VXTYPPICERRORCLASS, LMTYPPICCT, VXTYPERRORCLASS> {
 public:
  LMTYPPICCT* LMTYPPIC = nullptr;
  static constexpr LMTYPPICCT* VXTYPPICERRORCLASS::*kEngine = &VXTYPPICERRORCLASS::LMTYPPIC;
};

}  // namespace lm
