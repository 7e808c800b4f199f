#pragma once
// Browses whose toolbar tips go through a translation engine.
//
// A browse adapter bound to an engine registers its own list-box toolbar
// target, which carries a tip object of the family: each time the list takes
// the toolbar over, the toolbar's buttons get the list's tips, translated.
// Without an engine the adapter is the library's browse.
//
// One class per engine family, each working through its own fields:
//   VXSTRBROWSECLASS     LMSTR     VXTIP         SETLMSTRCLASS
//   VXSTRPICBROWSECLASS  LMSTRPIC  VXSTRPICTIP   SETLMSTRPICCLASS
//   VXTYPBROWSECLASS     LMTYP     VXTYPTIP      SETLMTYPCLASS
//   VXTYPPICBROWSECLASS  LMTYPPIC  VXTYPPICTIP   SETLMTYPPICCLASS
//
//   lm::VXTYPPICBROWSECLASS brw;
//   brw.Init(List, queue, view, relate, *this);
//   brw.InsertControl = Insert; ...
//   brw.SETLMTYPPICCLASS(LMTrn);
//   brw.AddToolbarTarget(toolbar);   // the list becomes the toolbar's target
//
// The tip object and the list-box targets live from AddToolbarTarget to Kill.

#include <memory>

#include "platform/abc/browse.h"
#include "translation/vxtip.h"

namespace lm {

// The library's browse with a family's engine, tip object and list-box
// target; Fields holds them under the family's names.
template <class Fields>
class EngineBrowse : public abc::BrowseClass, public Fields {
 public:
  using Engine = typename Fields::Engine;
  using Tip = typename Fields::Tip;
  using ListBox = typename Fields::ListBox;

  // Without an engine, the library's registration. With one: a list-box
  // target of the family for the library's field and one for TBITEM, which
  // gets a tip object on the engine and is registered for the list control;
  // then UPDATETBARBUTTONS.
  void AddToolbarTarget(abc::ToolbarClass& toolbar) {
    Engine* e = engine();
    if (!e) {
      abc::BrowseClass::AddToolbarTarget(toolbar);
      return;
    }
    dropTargets();
    Toolbar = &toolbar;
    item_ = std::make_unique<ListBox>();
    ToolbarItem = item_.get();
    tbitem_ = std::make_unique<ListBox>();
    this->TBITEM = tbitem_.get();
    tip_ = std::make_unique<Tip>();
    tip_->INIT(*e);
    tip() = tip_.get();
    this->TBITEM->SETTIPCLASS(*tip_);
    this->TBITEM->Browse = this;
    toolbar.AddTarget(*this->TBITEM, ListControl);
    UPDATETBARBUTTONS();
  }

  // With an engine: the browse's buttons that are set (and its query button,
  // as the locate button) become TBITEM's, and the list becomes the toolbar's target.
  void UPDATETBARBUTTONS() {
    ListBox* item = this->TBITEM;
    if (!engine() || !item) return;
    if (InsertControl) item->InsertButton = InsertControl;
    if (ChangeControl) item->ChangeButton = ChangeControl;
    if (DeleteControl) item->DeleteButton = DeleteControl;
    if (SelectControl) item->SelectButton = SelectControl;
    if (QueryControl) item->LocateButton = QueryControl;
    if (Toolbar) Toolbar->SetTarget(ListControl);
  }

  // The tip object goes (and the targets, which the toolbar no longer
  // routes to), then the library's Kill.
  void Kill() override {
    if (Toolbar && this->TBITEM) Toolbar->RemoveTarget(*this->TBITEM);
    tip() = nullptr;
    tip_.reset();
    abc::BrowseClass::Kill();
    this->TBITEM = nullptr;
    tbitem_.reset();
    item_.reset();
  }

 protected:
  Engine*& engine() { return this->*Fields::kEngine; }
  Tip*& tip() { return this->*Fields::kTip; }
  void setEngine(Engine& e) { engine() = &e; }

 private:
  // A second registration replaces the first.
  void dropTargets() {
    if (Toolbar) {
      if (ToolbarItem) Toolbar->RemoveTarget(*ToolbarItem);
      if (this->TBITEM) Toolbar->RemoveTarget(*this->TBITEM);
    }
    ToolbarItem = nullptr;
    this->TBITEM = nullptr;
    tip() = nullptr;
    tip_.reset();
    tbitem_.reset();
    item_.reset();
  }

  std::unique_ptr<ListBox> item_, tbitem_;
  std::unique_ptr<Tip> tip_;
};

// Each family's fields: the engine, the tip object (from the toolbar's tip
// field), the list-box target.
struct StrBrowse : StrTips {
  using Engine = LMSTRCT;
  using ListBox = VXSTRTOOLBARLISTBOXCLASS;
  LMSTRCT* LMSTR = nullptr;
  ListBox* TBITEM = nullptr;
  static constexpr LMSTRCT* StrBrowse::*kEngine = &StrBrowse::LMSTR;
};
struct StrPicBrowse : StrPicTips {
  using Engine = LMSTRPICCT;
  using ListBox = VXSTRPICTOOLBARLISTBOXCLASS;
  LMSTRPICCT* LMSTRPIC = nullptr;
  ListBox* TBITEM = nullptr;
  static constexpr LMSTRPICCT* StrPicBrowse::*kEngine = &StrPicBrowse::LMSTRPIC;
};
struct TypBrowse : TypTips {
  using Engine = LMTYPCT;
  using ListBox = VXTYPTOOLBARLISTBOXCLASS;
  LMTYPCT* LMTYP = nullptr;
  ListBox* TBITEM = nullptr;
  static constexpr LMTYPCT* TypBrowse::*kEngine = &TypBrowse::LMTYP;
};
struct TypPicBrowse : TypPicTips {
  using Engine = LMTYPPICCT;
  using ListBox = VXTYPPICTOOLBARLISTBOXCLASS;
  LMTYPPICCT* LMTYPPIC = nullptr;
  ListBox* TBITEM = nullptr;
  static constexpr LMTYPPICCT* TypPicBrowse::*kEngine = &TypPicBrowse::LMTYPPIC;
};

class VXSTRBROWSECLASS : public EngineBrowse<StrBrowse> {
 public:
  void SETLMSTRCLASS(LMSTRCT& engine) { setEngine(engine); }
};
class VXSTRPICBROWSECLASS : public EngineBrowse<StrPicBrowse> {
 public:
  void SETLMSTRPICCLASS(LMSTRPICCT& engine) { setEngine(engine); }
};
class VXTYPBROWSECLASS : public EngineBrowse<TypBrowse> {
 public:
  void SETLMTYPCLASS(LMTYPCT& engine) { setEngine(engine); }
};
class VXTYPPICBROWSECLASS : public EngineBrowse<TypPicBrowse> {
 public:
  void SETLMTYPPICCLASS(LMTYPPICCT& engine) { setEngine(engine); }
};

}  // namespace lm
