#pragma once
// The lookup entry: an entry control of a form that looks up what the user
// types in another file. It completes the text as the user types (the first
// record whose looked-up field begins with it, the untyped tail selected),
// copies the record's fields into the form, refuses a character that matches
// nothing (a required entry) or keeps it and clears the record's fields (an
// optional one), steps through the file with Up and Down, and opens a pick
// list from its button. When the form opens, the entry shows the record the
// form's stored value (or stored id) points at.
//
//   VXLUCT lu;                                   // VXLOOKUPCT binds it to a window manager
//   lu.INIT(request, form.Language, codes.rec.COD, view, codes, codes.KCODE,
//           std::nullopt, std::nullopt, nullptr, std::nullopt, LU_InitField | 0x800, LookupBtn, LanguageEntry);
//   lu.ADDDISPLAY(codes.rec.DESCRIPTIONS, form.Description, 0, 0);
//   ... the window's events go to lu.TAKEEVENT(); its resets to lu.RESET(force) ...
//
// The option flags (SETFLAGS) are the runtime library's: 1h optional, 2h a
// typing error opens the list, 4h the button shows only with the focus, 10h
// to 100h the error sound, 200h Up and Down never re-read by position, 800h an
// insert starts empty, 1000h/2000h reset the window after accepting (and
// after each keystroke), 4000h change and view keep the stored values,
// 8000h a plain entry checked when accepted, 10000h/20000h read-only or
// disabled on change, 40000h SQL order and filter, 80000h the filter must
// hold for the stored id, 100000h no resets while hidden, 200000h pairs kept
// on change are still filled when the entry was blank.
//
// Text positions (CURSORPOS, SPACES) count characters in the entry's value,
// 1-based, and never go below 0. The value an entry looks for is compared as
// its key compares (case-blind for a NOCASE key).

#include <optional>
#include <string>
#include <vector>

#include "platform/abc/fieldpairs.h"
#include "platform/rt/anyref.h"
#include "platform/rt/file.h"
#include "platform/rt/types.h"
#include "platform/rt/view.h"
#include "platform/rt/window.h"

namespace lm {

// The lookup's field pairs: LEFT a field of the lookup file, RIGHT the
// form's counterpart (or a copy the pairs keep).
class LUPAIRSCT : public abc::FieldPairsClass {
 public:
  struct Row {
    rt::BYTE DISABLEONEDIT = 0, ISBLANK = 0, FILLIFBLANK = 0;
  };
  std::vector<Row> Rows;        // one per pair of List
  rt::BYTE* FILLIFBLANK = nullptr;  // the owner's flags
  rt::BYTE* ISBLANK = nullptr;

  void Init() override;
  void Kill() override;
  void ADDPAIR(rt::AnyRef left, rt::AnyRef right, rt::BYTE disableOnEdit, rt::BYTE fillIfBlank);
  void ADDITEM(rt::AnyRef left, rt::BYTE disableOnEdit);
  void ASSIGNLEFTTORIGHT(long force);
  void ASSIGNRIGHTTOLEFT() { AssignRightToLeft(); }
  void CLEARLEFT() { ClearLeft(); }
  void CLEARRIGHT(long force);

 private:
  bool writable(std::size_t row, long force) const;
};

class VXLUCT {
 public:
  VXLUCT();
  virtual ~VXLUCT();
  VXLUCT(const VXLUCT&) = delete;
  VXLUCT& operator=(const VXLUCT&) = delete;

  // ---- data ----
  rt::BYTE ATEND = 0;
  long CURSORPOS = 0;
  rt::BYTE INITIALIZED = 0, ISERROR = 0, MIDWORD = 0;
  LUPAIRSCT PC;
  rt::BYTE SAVREQUEST = 0;
  long SPACES = 0;
  rt::BYTE ISBLANK = 0;
  long ADDEDITFEQ = 0;
  rt::AnyRef ID, SAVEDID;
  rt::BYTE INACTIVEINVISIBLE = 0, FILLIFBLANK = 0;
  unsigned BEEPCHOICE = 0;
  long BUTTONFEQ = 0;
  rt::BYTE DISABLEONEDIT = 0, DEBUGON = 0;
  long FEQ = 0;
  rt::BYTE FEQREADONLY = 0, FEQDISABLE = 0;
  rt::File* FILE = nullptr;
  rt::BYTE FILEISSET = 0;
  unsigned long FLAGS = 0;
  rt::BYTE HASFOCUS = 0;
  rt::Key* IDKEY = nullptr;
  rt::BYTE ISBEEP = 0, ISREQUIRED = 1, ISSQL = 0;
  std::string LASTENTRY, LASTLOOKUP;
  std::string LOCATOR;
  rt::AnyRef LOOKUPFIELD;
  std::string LOOKUPFILTER;
  rt::Key* LOOKUPKEY = nullptr;
  rt::View* LOOKUPVIEW = nullptr;
  std::string LOOKUPORDER, LOOKUPSQLFILTER, LOOKUPSQLORDER;
  rt::BYTE OPENED = 0, POPUPONERROR = 0;
  long REQUEST = 0;
  rt::AnyRef SCREENFIELD;  // unbound when the entry shows the lookup field itself
  rt::BYTE STUFFSYSID = 0;
  // The window the entry lives on (the target window when INIT ran, unless set).
  rt::Window* Win = nullptr;

  // ---- set-up ----
  void INIT(long request, std::optional<rt::AnyRef> screenField, rt::AnyRef lookupField, rt::View& view,
            rt::File& file, rt::Key& lookupKey, std::optional<rt::AnyRef> id, std::optional<rt::AnyRef> savedId,
            rt::Key* idKey, std::optional<std::string> filter, std::optional<unsigned long> flags, long buttonFeq,
            long entryFeq);
  void INITSERVER(long request, rt::AnyRef lookupField, rt::View& view, rt::Key& key, long entryFeq);
  void INITID(rt::AnyRef id, rt::AnyRef savedId, rt::Key& idKey);
  void ADDDISPLAY(rt::AnyRef lookupFileField, std::optional<rt::AnyRef> formField, rt::BYTE disableOnEdit,
                  rt::BYTE fillIfBlank);
  static std::string VERSION() { return "6.2-001"; }
  void KILL() {}

  // ---- the method table, in its order ----
  virtual void ASSIGNRECORD(bool clear);
  virtual void AFTERLOOKUP() {}
  virtual void BEFORELOOKUP() {}
  virtual rt::BYTE CALLLOOKUP() { return 0; }
  virtual void DEBUGOUT(std::string_view, std::string_view, std::string_view = {}) {}
  virtual void EVALUATEID();
  virtual void HIDEBUTTON();
  virtual void KEYTOORDER();
  virtual rt::BYTE NEXT();
  virtual void OPEN();
  virtual rt::BYTE PREVIOUS();
  virtual void PRIMERECORD();
  virtual void RESET(bool force);
  virtual void SELECT(long a, long b, long c);
  virtual void SETALERTS();
  virtual void SETFILE();
  virtual void SETFILTER(std::string_view filter);
  virtual void SETFILTER(std::string_view filter, std::string_view sqlFilter);
  virtual void SETORDER();
  virtual void SETSQLORDER();
  virtual void SETSQLORDER(std::string_view order);
  virtual void SETFLAGS(unsigned long flags);
  virtual void SETSELECTS();
  virtual void TAKEACCEPTED();
  virtual void TAKEBTNACCEPTED();
  virtual rt::BYTE TAKEBTNFIELDEVENT();
  virtual void TAKECHARACTER();
  virtual rt::BYTE TAKECLARIONETACCEPTED();
  virtual void TAKEDOWNKEY();
  virtual void TAKEENTRYERROR();
  virtual rt::BYTE TAKEEVENT();
  virtual rt::BYTE TAKEFIELDEVENT();
  virtual rt::BYTE TAKEKEY();
  virtual void TAKEMOUSELEFT();
  virtual void TAKEMOUSELEFT2();
  virtual rt::BYTE TAKENEWSELECTION();
  virtual rt::BYTE TAKESELECTED();
  virtual void TAKEUPKEY();
  virtual rt::BYTE VALIDATERECORD() { return 0; }
  virtual rt::BYTE FILETRYFETCH();
  virtual void FILERESET();
  virtual void WINDOWRESET() {}
  virtual void WINDOWUPDATE() {}

 protected:
  bool optional() const { return !ISREQUIRED; }
  bool changeKeeps() const { return REQUEST == 2 && DISABLEONEDIT; }
  // The screen value: the screen field's, else the lookup field's.
  std::string screenValue() const;
  void setScreen(std::string_view v);
  // The lookup field as its key compares: case-blind for a NOCASE key.
  bool sameAsKey(std::string_view a, std::string_view b) const;
  // A stored value the file does not hold, on change or view: the lookup's
  // own fields are cleared; the form's fields stay as they are.
  void keepFormFields(const std::string& value);
  long selStart() const;
  void setSelStart(long at);
  void redisplay();
  void openButton();
  void beep();
  std::string entryText() const;
};

}  // namespace lm
