#pragma once
// Tool tips of the class library's toolbar, translated by a translation
// engine.
//
// The library's toolbar targets give the toolbar's buttons English tips when
// they take the toolbar over. A tip object sets the same tips from a tip
// table and has the engine translate each button; a toolbar adapter given a
// tip object does that instead of the library's own tips.
//
// One class per engine family, each working through its own engine field
// only (a derived class leaves the inherited field empty):
//   VXTIPCT         LMSTRCT       toolbar adapters VXSTRTOOLBAR...CLASS
//   VXSTRPICTIPCT   LMSTRPICCT    VXSTRPICTOOLBAR...CLASS
//   VXTYPTIPCT      LMTYPCT       VXTYPTOOLBAR...CLASS
//   VXTYPPICTIPCT   LMTYPPICCT    VXTYPPICTOOLBAR...CLASS
// and per family three toolbar adapters: ...UPDATECLASS (a form's toolbar),
// ...RELTREECLASS (a relation tree's) and ...LISTBOXCLASS (a browse list's).
//
//   lm::VXTYPPICTIPCT tips;
//   tips.INIT(LMTrn);
//   lm::VXTYPPICTOOLBARUPDATECLASS formTarget;   // Request 1 or 2, as the form's
//   formTarget.SETTIPCLASS(tips);
//
// A tip table is a string: a count byte, then per entry the control number
// (USHORT, little-endian), the text's length (a byte) and the text.

#include <string>
#include <string_view>

#include "platform/abc/toolbar.h"
#include "translation/lmstrpicct.h"
#include "translation/lmtyppicct.h"

namespace lm {

// The tip table of a library target's English tips (Tips()): the tables
// the adapters set are the library's own, translated.
std::string tipTable(abc::ToolbarTips tips);

class VXTIPCT {
 public:
  LMSTRCT* LMSTR = nullptr;

  virtual ~VXTIPCT() = default;
  // The engine translates the control of the current window, its tip among
  // its properties. The string engines leave controls from 3000 on (the
  // toolbar's) alone outside an application frame: their tip is translated
  // as a text here, so that the string families' tips are translated too.
  virtual void TRANSLATETIP(long control);

  void INIT(LMSTRCT& engine) { LMSTR = &engine; }
  // With an engine bound: each entry's text becomes its control's tip in the
  // current window, and the control is translated. Without one: nothing.
  // A table cut short ends at its last whole entry.
  void SETTIPS(std::string_view table);

 protected:
  // The family's own engine, or none.
  virtual LMSTRCT* bound() const { return LMSTR; }
};

// The derived families: the same, through their own engine field, which
// Self names in kEngine.
template <class Self, class Engine, class Base>
class EngineTip : public Base {
 public:
  void TRANSLATETIP(long control) override;
  void INIT(Engine& engine) { field() = &engine; }

 protected:
  LMSTRCT* bound() const override { return static_cast<const Self*>(this)->*Self::kEngine; }
  Engine*& field() { return static_cast<Self*>(this)->*Self::kEngine; }
};

class VXSTRPICTIPCT : public EngineTip<VXSTRPICTIPCT, LMSTRPICCT, VXTIPCT> {
 public:
  LMSTRPICCT* LMSTRPIC = nullptr;
  static constexpr LMSTRPICCT* VXSTRPICTIPCT::*kEngine = &VXSTRPICTIPCT::LMSTRPIC;
};

class VXTYPTIPCT : public EngineTip<VXTYPTIPCT, LMTYPCT, VXTIPCT> {
 public:
  LMTYPCT* LMTYP = nullptr;
  static constexpr LMTYPCT* VXTYPTIPCT::*kEngine = &VXTYPTIPCT::LMTYP;
};

class VXTYPPICTIPCT : public EngineTip<VXTYPPICTIPCT, LMTYPPICCT, VXTYPTIPCT> {
 public:
  LMTYPPICCT* LMTYPPIC = nullptr;
  static constexpr LMTYPPICCT* VXTYPPICTIPCT::*kEngine = &VXTYPPICTIPCT::LMTYPPIC;
};

// How each kind of engine translates one control's tip (see TRANSLATETIP).
void translateTip(LMSTRCT& engine, long control);
void translateTip(LMTYPCT& engine, long control);

template <class Self, class Engine, class Base>
void EngineTip<Self, Engine, Base>::TRANSLATETIP(long control) {
  if (Engine* e = field()) translateTip(*e, control);
}

// ---- toolbar adapters ----

// A library toolbar target whose TakeToolbar sets the family's tips when it
// has a tip object, and the library's own English tips when it has none.
// Field holds the family's tip field (one of the structs below).
template <class Field, class Platform>
class TipToolbar : public Platform, public Field {
 public:
  using Tip = typename Field::Tip;

  void TakeToolbar() override {
    Tip* tip = this->*Field::kTip;
    if (!tip) {
      Platform::TakeToolbar();
      return;
    }
    // The library target's own table: a form's follows its request (insert
    // or change; none for any other).
    tip->SETTIPS(tipTable(this->Tips()));
    this->DisplayButtons();
  }
  void SETTIPCLASS(Tip& tip) { this->*Field::kTip = &tip; }
};

// The tip field of each family.
struct StrTips {
  using Tip = VXTIPCT;
  VXTIPCT* VXTIP = nullptr;
  static constexpr VXTIPCT* StrTips::*kTip = &StrTips::VXTIP;
};
struct StrPicTips {
  using Tip = VXSTRPICTIPCT;
  VXSTRPICTIPCT* VXSTRPICTIP = nullptr;
  static constexpr VXSTRPICTIPCT* StrPicTips::*kTip = &StrPicTips::VXSTRPICTIP;
};
struct TypTips {
  using Tip = VXTYPTIPCT;
  VXTYPTIPCT* VXTYPTIP = nullptr;
  static constexpr VXTYPTIPCT* TypTips::*kTip = &TypTips::VXTYPTIP;
};
struct TypPicTips {
  using Tip = VXTYPPICTIPCT;
  VXTYPPICTIPCT* VXTYPPICTIP = nullptr;
  static constexpr VXTYPPICTIPCT* TypPicTips::*kTip = &TypPicTips::VXTYPPICTIP;
};

class VXSTRTOOLBARUPDATECLASS : public TipToolbar<StrTips, abc::ToolbarUpdateClass> {};
class VXSTRTOOLBARRELTREECLASS : public TipToolbar<StrTips, abc::ToolbarReltreeClass> {};
class VXSTRTOOLBARLISTBOXCLASS : public TipToolbar<StrTips, abc::ToolbarListBoxClass> {};
class VXSTRPICTOOLBARUPDATECLASS : public TipToolbar<StrPicTips, abc::ToolbarUpdateClass> {};
class VXSTRPICTOOLBARRELTREECLASS : public TipToolbar<StrPicTips, abc::ToolbarReltreeClass> {};
class VXSTRPICTOOLBARLISTBOXCLASS : public TipToolbar<StrPicTips, abc::ToolbarListBoxClass> {};
class VXTYPTOOLBARUPDATECLASS : public TipToolbar<TypTips, abc::ToolbarUpdateClass> {};
class VXTYPTOOLBARRELTREECLASS : public TipToolbar<TypTips, abc::ToolbarReltreeClass> {};
class VXTYPTOOLBARLISTBOXCLASS : public TipToolbar<TypTips, abc::ToolbarListBoxClass> {};
class VXTYPPICTOOLBARUPDATECLASS : public TipToolbar<TypPicTips, abc::ToolbarUpdateClass> {};
class VXTYPPICTOOLBARRELTREECLASS : public TipToolbar<TypPicTips, abc::ToolbarReltreeClass> {};
class VXTYPPICTOOLBARLISTBOXCLASS : public TipToolbar<TypPicTips, abc::ToolbarListBoxClass> {};

}  // namespace lm
