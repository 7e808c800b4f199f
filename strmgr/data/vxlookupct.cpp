/*
 * Hosts the lookup entry inside a window manager. INIT registers it as a window component and
 * marks the lookup file as used through its file manager. It then runs the same server set-up as
 * VXLUCT::INIT, taking the request from the window manager. The overrides read through the file
 * manager, take a fresh request on each RESET, and run procedures through the window manager.
 * TAKEADDEDITEVENT saves the lookup file's buffer, runs the form in change or insert mode, and
 * restores the buffer afterwards.
 */
#include "strmgr/data/vxlookupct.h"

#include "platform/abc/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/string.h"

namespace lm {

void VXLOOKUPCT::INIT(abc::WindowManager& wm, std::optional<rt::AnyRef> screenField, rt::AnyRef lookupField,
                      rt::View& view, abc::FileManager& lookupMgr, rt::Key& lookupKey, std::optional<rt::AnyRef> id,
                      std::optional<rt::AnyRef> savedId, rt::Key* idKey, std::optional<std::string> filter,
                      std::optional<unsigned long> flags, std::optional<long> buttonFeq, long entryFeq,
                      rt::BYTE askProcedure) {
  WM = &wm;
  wm.AddItem(static_cast<abc::WindowComponent&>(*this));
  ASKPROCEDURE = askProcedure;
  LOOKUPMGR = &lookupMgr;
  FILE = lookupMgr.File;
  lookupMgr.UseFile(abc::UseType_Uses);
  if (wm.window) Win = wm.window;
  INITSERVER(wm.Request, lookupField, view, lookupKey, entryFeq);
  BUTTONFEQ = buttonFeq.value_or(0);
  if (screenField) SCREENFIELD = *screenField;
  if (id && savedId && idKey) INITID(*id, *savedId, *idKey);
  else STUFFSYSID = 0;
  if (!flags) {
    ISREQUIRED = 1;
    SETFLAGS(0);
  } else {
    SETFLAGS(*flags);
  }
  if (filter) SETFILTER(*filter);
}

rt::BYTE VXLOOKUPCT::CALLLOOKUP() {
  if (!ASKPROCEDURE) return 0;
  // With no procedure the result is 0, so the caller treats it as no record chosen.
  return static_cast<rt::BYTE>(WM->Run(ASKPROCEDURE, abc::SelectRecord));
}

void VXLOOKUPCT::RESET(bool force) {
  // A request that differs from SAVREQUEST makes VXLUCT::RESET run OPEN again.
  REQUEST = WM->Request;
  if (!Win && WM->window) Win = WM->window;
  VXLUCT::RESET(force);
}

rt::BYTE VXLOOKUPCT::TAKEEVENT() {
  // Events on the add/edit button are handled here first; the base class then takes every event as
  // well.
  if (ADDEDITFEQ && rt::FIELD() == ADDEDITFEQ) TAKEADDEDITEVENT();
  return VXLUCT::TAKEEVENT();
}

rt::BYTE VXLOOKUPCT::FILETRYFETCH() {
  if (!IDKEY) return 1;
  // A required entry uses Fetch and an optional one uses TryFetch. Only Level_Benign counts as
  // found (0).
  long r = ISREQUIRED ? LOOKUPMGR->Fetch(*IDKEY) : LOOKUPMGR->TryFetch(*IDKEY);
  return r == abc::Level_Benign ? 0 : 1;
}

void VXLOOKUPCT::FILERESET() {
  if (LOOKUPVIEW->isOpen()) rt::RESET(*LOOKUPVIEW, rt::POSITION(*LOOKUPKEY));
}

void VXLOOKUPCT::WINDOWRESET() { WM->Reset(true); }
void VXLOOKUPCT::WINDOWUPDATE() { WM->Update(); }

void VXLOOKUPCT::ADDITEM(long feq, rt::BYTE procedure) {
  ADDEDITFEQ = feq;
  ADDEDITASKPROCEDURE = procedure;
}

rt::BYTE VXLOOKUPCT::CALLADDEDIT(rt::BYTE request) {
  if (!ADDEDITASKPROCEDURE || !request) return 0;
  return static_cast<rt::BYTE>(WM->Run(ADDEDITASKPROCEDURE, request));
}

void VXLOOKUPCT::TAKEADDEDITEVENT() {
  if (!STUFFSYSID || !ADDEDITFEQ || rt::EVENT() != rt::EVENT_Accepted) return;
  // Nothing happens while the window is accepting all fields.
  if (Win && Win->getLong(0, abc::WindowManager::AcceptAllProperty) == 1) return;
  long saved = LOOKUPMGR->SaveBuffer();
  std::optional<std::string> remembered;
  // The record is copied to the screen field, or, when there is none, the lookup field's value is
  // kept so it can be set again after RestoreBuffer.
  auto taken = [&] {
    if (SCREENFIELD.bound()) SCREENFIELD.set(LOOKUPFIELD.get());
    else remembered = LOOKUPFIELD.get();
    ASSIGNRECORD(false);
    AFTERLOOKUP();
    WM->Reset(false);
  };
  // A saved id that is blank or "0" means no record yet, so the form is run for insert instead of
  // change.
  if (!rt::CLIP(SAVEDID.get()).empty() && SAVEDID.get() != "0") {
    ID.set(SAVEDID.get());
    if (LOOKUPMGR->TryFetch(*IDKEY) == abc::Level_Benign && CALLADDEDIT(abc::ChangeRecord) == 1) taken();
  } else if (LOOKUPMGR->PrimeRecord() == abc::Level_Benign && CALLADDEDIT(abc::InsertRecord) == 1) {
    // After a successful insert, the new record's id becomes the saved id.
    SAVEDID.set(ID.get());
    taken();
  }
  LOOKUPMGR->RestoreBuffer(saved, true);
  if (!SCREENFIELD.bound() && remembered) LOOKUPFIELD.set(*remembered);
}

void VXLUSQLCT::FILERESET() { rt::RESET(*LOOKUPKEY, rt::POSITION(*LOOKUPKEY)); }

}  // namespace lm
