#pragma once
// The window manager of the class library: the steps of a procedure's window
// as virtual methods around the runtime's ACCEPT loop. A procedure derives
// from it and overrides only the steps that hold its own logic.
//
//   Run:  Init -> Ask (only when Init gave Level_Benign and the manager is not
//         dead) -> Kill; gives Response (RequestCancelled when none was set)
//   Ask:  the window's translation and SetAlerts when not yet done, then while ACCEPT: TakeEvent;
//         Level_Fatal ends the loop, Level_Notify stops the event (a close is refused)
//   TakeEvent: each component's TakeEvent first (non-zero stops there), then
//         TakeWindowEvent or TakeFieldEvent (TakeAccepted, TakeNewSelection,
//         TakeSelected), then a Reset of the components that ask for one
//   Kill: each component's Kill, the window closed; a second Kill gives
//         Level_Notify so that a derived Kill skips its own steps.

#include <string>
#include <utility>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/rt/types.h"
#include "platform/rt/window.h"

namespace rt {
class File;
}

namespace abc {

class ErrorClass;
class TranslatorClass;
class RelationManager;
class FileManager;

// A part of a window that takes part in its steps (the interface's operations, in order).
class WindowComponent {
 public:
  virtual ~WindowComponent() = default;
  virtual void Kill() {}
  virtual void Reset(bool /*force*/) {}
  virtual bool ResetRequired() { return false; }
  virtual void SetAlerts() {}
  virtual long TakeEvent() { return Level_Benign; }
  virtual void Update() {}
  virtual void UpdateWindow() {}
};

class WindowManager {
 public:
  virtual ~WindowManager() = default;

  rt::Window* window = nullptr;  // set by Open
  long Request = 0;
  long Response = 0;
  ErrorClass* Errors = nullptr;
  rt::LONG* VCRRequest = nullptr;  // the thread's VCR request variable (a LONG)
  TranslatorClass* Translator = nullptr;
  bool Dead = false;             // Ask does not enter the event loop
  bool Opened = false;           // the window was opened (its position is worth saving)
  bool WindowTranslated = false; // the open window went through Translator once
  long FirstField = 0;
  long OkControl = 0;
  bool InsertAllowed = true, ChangeAllowed = true, DeleteAllowed = true;
  bool BatchProcessing = false;
  RelationManager* Primary = nullptr;
  long HistoryKey = abc::HistoryKey;
  bool ForcedReset = false;      // the next Reset is forced whatever it is asked

  virtual long Run();
  // The update or pick procedure `number` run for `request`; gives its response.
  // The default runs nothing and answers RequestCancelled.
  virtual long Run(long number, long request);
  virtual long Init();
  // Opens the window on this thread. When a translator is registered, the
  // window is translated once: at the procedure's own TranslateWindow call or,
  // failing that, when Ask starts, so that the texts the procedure sets after
  // Open are translated too and nothing is translated twice.
  virtual void Open(rt::Window& w);
  virtual void Ask();
  virtual long Kill();
  // Every component's SetAlerts; a component added later gets its own at once.
  virtual void SetAlerts();
  virtual long TakeEvent();
  virtual long TakeWindowEvent();
  virtual long TakeFieldEvent();
  virtual long TakeAccepted();
  virtual long TakeNewSelection() { return Level_Benign; }
  virtual long TakeSelected() { return Level_Benign; }
  virtual long TakeCloseEvent() { return Level_Benign; }
  virtual long TakeCompleted();
  // Own defaults of a record being inserted; PrimeUpdate primes for the request
  // (non-zero refuses it).
  virtual void PrimeFields() {}
  virtual long PrimeUpdate() { return Level_Benign; }
  // Shows the variables again and resets the components (force: re-read everything).
  virtual void Reset(bool force = false);
  // The controls' values into their variables, and each component's Update.
  virtual void Update();

  // Translates the open window through Translator unless that was done since it opened.
  void TranslateWindow();

  // A component takes the window's events once, however often it is added.
  void AddItem(WindowComponent& c);
  void AddItem(TranslatorClass& t) { Translator = &t; }
  // A control whose acceptance sets the response (RequestCompleted or
  // RequestCancelled) and closes the window; RequestCompleted goes through TakeCompleted.
  void AddItem(long feq, long response) { actions_.emplace_back(feq, response); }
  void AddUpdateFile(FileManager& f) { updateFiles_.push_back(&f); }
  // The history key copies field `fieldNo` of the file's last saved record into control `feq`.
  void AddHistoryFile(rt::File& file) { historyFile_ = &file; }
  void AddHistoryField(long feq, long fieldNo) { historyFields_.emplace_back(feq, fieldNo); }
  void SetResponse(long response);
  // The window property set while OK runs its pass over the controls.
  static constexpr long AcceptAllProperty = rt::PROP_AcceptAll;
  // The history key on a history control: the text the control held when the
  // file's last record was saved through OK (gives false for any other event).
  bool TakeHistory();
  bool Killed() const { return killed_; }

 protected:
  std::vector<WindowComponent*> components_;
  std::vector<std::pair<long, long>> actions_;
  std::vector<FileManager*> updateFiles_;
  rt::File* historyFile_ = nullptr;
  std::vector<std::pair<long, long>> historyFields_;

 private:
  bool alertsSet_ = false;
  bool translateAtAsk_ = false;
  bool killed_ = false;
};

}  // namespace abc
