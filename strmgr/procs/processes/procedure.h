#pragma once
// The steps every procedure window of LMSMP shares, written once around the
// class library's window manager. A procedure derives from ProcessProcedure
// (a progress window walking a view) or from WindowProcedure (a window of its
// own) and overrides only the hooks that hold its own work:
//
//   struct CountLabels : ProcessProcedure {
//     rt::View view{*LABELS};
//     CountLabels() : ProcessProcedure("PRO:CountLabels") {}
//     long OpenFiles() override { ...; FilesOpened = true; return abc::Level_Benign; }
//     void CloseFiles() override { RELATE_LABELS->Close(); }
//     rt::View& ProcessView() override { return view; }
//     abc::RelationManager& ProcessRelation() override { return *RELATE_LABELS; }
//     long TakeRecord() override { ...; return ProcessProcedure::TakeRecord(); }
//   };
//   void PRO_COUNTLABELS() { runProcedure<CountLabels>(); }   // GLOBALRESPONSE := the response
//
// Init, in order:
//   1. the procedure's name goes to the error manager in force;
//   2. the request comes from GLOBALREQUEST; the class library's Init runs
//      (a non-zero level is returned at once);
//   3. the error manager, VCRREQUEST and the library's translator are bound;
//      GLOBALREQUEST and GLOBALRESPONSE become 0;
//   then the window registry: when a window of the same procedure is open,
//      Init gives Level_Notify before any of the procedure's own steps has
//      run, so a second copy writes nothing and only Kill runs;
//   4. OpenFiles, the procedure's own steps before the window opens;
//   5. the window opens, SetTexts, its position is restored, its timer is 10;
//   6. processes: the walk over ProcessView in file order, the title
//      "Processing Records" and "0% Completed", Cancel;
//   7. the window is translated;
//   8. the field-highlight component reads LMSM.INI (lmsmIni()) and joins the window;
//   9. the components' alerts are set;
//  10. AfterOpen, the procedure's own steps with the window up.
// A process whose walk ran to its end responds RequestCompleted unless it set
// a response of its own; a cancelled or stopped walk stays RequestCancelled.
// Kill, in order: CleanUp; the class library's Kill (a non-zero level is
// returned at once); CloseFiles when OpenFiles opened them; the window's
// position saved when it was opened; the procedure's name cleared.
// TakeEvent offers each event to the window registry first.

#include <string>
#include <utility>

#include "platform/abc/process.h"
#include "platform/abc/windowmanager.h"
#include "platform/rt/view.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/winq.h"
#include "strmgr/procs/processes/lmsmp.h"
#include "strmgr/procs/processes/vxselectct.h"
#include "strmgr/procs/utilities/preferences.h"

namespace lm {

template <class Base>
class ProcedureSteps : public Base {
 public:
  // name: the procedure's name as error texts and window positions use it.
  // library: whose translator, error manager and INI manager it uses.
  explicit ProcedureSteps(std::string name, DllLibrary& library = lmsmp())
      : ProcedureName(std::move(name)), Library(library) {}

  std::string ProcedureName;
  DllLibrary& Library;
  VXSELECTCT SelectCt;
  VXWINQCT WinQ;
  // Set by OpenFiles when it opened files that CloseFiles must close.
  bool FilesOpened = false;
  // Set when Init stopped because a window of the same procedure was open.
  bool Refused = false;

  long Init() override {
    if (auto* e = Library.DllErrorsRef()) e->SetProcedureName(ProcedureName);
    this->Request = GLOBALREQUEST;
    if (long r = Base::Init()) return r;
    this->Errors = Library.DllErrorsRef();
    this->VCRRequest = &VCRREQUEST;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    this->AddItem(Library.DllTranslator());
    // Checked before any step of the procedure's own, some of which empty a
    // file or write a header: a refused copy must leave nothing changed.
    if (WinQ.INIT(VXWINQ, ProcedureWindow(), ProcedureName)) {
      Refused = true;
      return abc::Level_Notify;
    }
    if (long r = OpenFiles()) return r;
    this->Open(ProcedureWindow());
    SetTexts();
    if (auto* ini = Library.DllIniRef()) ini->Fetch(ProcedureName, *this->window);
    this->window->set(0, rt::PROP_Timer, 10);
    InitProcess();
    this->TranslateWindow();
    SelectCt.INIT(lmsmIni());
    this->AddItem(SelectCt);
    this->SetAlerts();
    return AfterOpen();
  }

  long Kill() override {
    CleanUp();
    if (long r = Base::Kill()) return r;
    if (FilesOpened) {
      FilesOpened = false;
      CloseFiles();
    }
    if (this->Opened)
      if (auto* ini = Library.DllIniRef()) ini->Update(ProcedureName, *this->window);
    if (auto* e = Library.DllErrorsRef()) e->SetProcedureName();
    return abc::Level_Benign;
  }

  long TakeEvent() override {
    if (WinQ.TAKEEVENT()) return abc::Level_Notify;
    return Base::TakeEvent();
  }

 protected:
  // The procedure's window (not yet open).
  virtual rt::Window& ProcedureWindow() = 0;
  // Before the window opens: file selection, opening files, set-up; a
  // non-zero level ends the procedure (Kill still runs).
  virtual long OpenFiles() { return abc::Level_Benign; }
  // Closes what OpenFiles opened (and flushes a file it streamed).
  virtual void CloseFiles() {}
  // The procedure's own texts on the open window.
  virtual void SetTexts() {}
  // The walk's set-up of a process.
  virtual void InitProcess() {}
  // With the window up, before the event loop (questions to the user); its
  // level is Init's.
  virtual long AfterOpen() { return abc::Level_Benign; }
  // The procedure's own clean-up of its objects, first in Kill.
  virtual void CleanUp() {}
};

// A procedure with its own window.
class WindowProcedure : public ProcedureSteps<abc::WindowManager> {
 public:
  using ProcedureSteps::ProcedureSteps;
};

// A process: the progress window walking ProcessView record by record.
class ProcessProcedure : public ProcedureSteps<abc::ReportManager> {
 public:
  using ProcedureSteps::ProcedureSteps;

  abc::ProcessClass Process;
  // The number of records expected, 0 when none is given.
  long EstimatedRecords = 0;

  long Kill() override {
    if (WalkCompleted() && Response == 0) Response = abc::RequestCompleted;
    return ProcedureSteps::Kill();
  }

 protected:
  // CloseFiles' outcome: a write that failed there (a FLUSH on a full disk)
  // makes the procedure's response RequestCancelled.
  void closed(bool ok) {
    if (!ok) Response = abc::RequestCancelled;
  }
  virtual rt::View& ProcessView() = 0;
  virtual abc::RelationManager& ProcessRelation() = 0;
  rt::Window& ProcedureWindow() override { return ProgressWindow; }
  void InitProcess() override {
    Process.Init(ProcessView(), ProcessRelation(), Progress_PctText, Thermometer, EstimatedRecords);
    Process.AddSortOrder();
    ReportManager::Init(Process);
  }
};

// An exported procedure's body: creates the procedure, runs it, leaves its
// response in GLOBALRESPONSE and gives it.
template <class P, class... A>
long runProcedure(A&&... args) {
  P procedure(std::forward<A>(args)...);
  GLOBALRESPONSE = static_cast<rt::BYTE>(procedure.Run());
  return GLOBALRESPONSE;
}

}  // namespace lm
