#pragma once
// The lookup entry (vxluct.h) as a component of a window manager's window:
// it takes the form's request from the window manager (so a form that turns
// from insert into change re-opens it), reads the lookup file through its
// file manager (a required entry's fetch reports a missing record, an
// optional one's is quiet), and opens the pick list by running the form's
// procedure ASKPROCEDURE for SelectRecord. An add/edit button (ADDITEM) runs
// the lookup file's own form for the stored id: change when it names a
// record, insert when it is blank; the lookup file's buffer is put back after.
//
//   VXLOOKUPCT lu;
//   lu.INIT(*this, form.LANGUAGE, CODES->rec.COD, codesView, *ACCESS_CODES, CODES->KCODE,
//           std::nullopt, std::nullopt, nullptr, std::nullopt, LU_InitField | 0x800, LOOKUP, LANGUAGE, 1);
//   // the window manager's Run(1, SelectRecord) shows the pick list

#include "platform/abc/filemanager.h"
#include "platform/abc/windowmanager.h"
#include "strmgr/data/vxluct.h"

namespace lm {

class VXLOOKUPCT : public VXLUCT, public abc::WindowComponent {
 public:
  rt::BYTE ASKPROCEDURE = 0, ADDEDITASKPROCEDURE = 0;
  abc::WindowManager* WM = nullptr;
  abc::FileManager* LOOKUPMGR = nullptr;

  void INIT(abc::WindowManager& wm, std::optional<rt::AnyRef> screenField, rt::AnyRef lookupField, rt::View& view,
            abc::FileManager& lookupMgr, rt::Key& lookupKey, std::optional<rt::AnyRef> id,
            std::optional<rt::AnyRef> savedId, rt::Key* idKey, std::optional<std::string> filter,
            std::optional<unsigned long> flags, std::optional<long> buttonFeq, long entryFeq, rt::BYTE askProcedure);

  // ---- overridden ----
  rt::BYTE CALLLOOKUP() override;
  void RESET(bool force) override;
  rt::BYTE TAKEEVENT() override;
  rt::BYTE FILETRYFETCH() override;
  void FILERESET() override;
  void WINDOWRESET() override;
  void WINDOWUPDATE() override;

  // ---- the window component ----
  void Kill() override { KILL(); }
  void Reset(bool force) override { RESET(force); }
  bool ResetRequired() override {
    RESET(false);
    return false;
  }
  void SetAlerts() override { SETALERTS(); }
  long TakeEvent() override {
    TAKEEVENT();
    return 0;
  }
  void Update() override { RESET(false); }
  void UpdateWindow() override { RESET(false); }

  // ---- the add/edit button ----
  void ADDITEM(long feq, rt::BYTE procedure);
  virtual rt::BYTE CALLADDEDIT(rt::BYTE request);
  virtual void TAKEADDEDITEVENT();
};

// The variant for SQL-backed files: the lookup key's sequence is reset to the current record.
class VXLUSQLCT : public VXLOOKUPCT {
 public:
  void FILERESET() override;
};

}  // namespace lm
