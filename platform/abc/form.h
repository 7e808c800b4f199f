#pragma once
// The form skeleton: a window manager over one record of a file, asked to
// insert, change, delete or view it (Request). A form procedure sets its
// window, files, controls and messages, and overrides only what is its own.
//
//   struct UpdateThing : abc::FormManager {
//     rt::Window w{...};
//     UpdateThing() {
//       FormWindow = &w;  UpdateFile = &access;  Primary = &relate;
//       OkControl = Ok;  CancelControl = Cancel;  ProcedureName = "UpdateThing";
//       Errors = &errors;  Ini = &ini;  Translator = &translator;
//       InsertMessage = "Adding a Thing";  ChangeMessage = "Changing a Thing";
//     }
//     void PrimeFields() override { rec.Kind = "None"; }   // a new record's own defaults
//   };
//
// Init, in order: the procedure name to the error manager; the window
// manager's Init; the primary file opened through its relation manager; a
// delete request goes to TakeDelete and the window never opens; insert and
// change are primed (PrimeUpdate: insert = PrimeRecord, then PrimeFields; a
// refusal refuses the window); the record's values are kept (the field pairs)
// so that Cancel can put them back and an unchanged record is not written;
// the window opens at its saved position; view hides OK and makes the
// controls read-only; OK and Cancel are registered; the toolbar gets the
// form as its target. Ask shows the action message first ("View Record",
// InsertMessage or ChangeMessage) in ActionControl, or as the window's title
// when there is none.
//
// OK runs the window manager's accept-all pass, then TakeCompleted: insert
// adds the record, change writes it back through the relation manager; a
// refusal (a duplicate, a record someone else changed) is reported and the
// form stays open. The response is RequestCompleted only when the record was
// saved; a view always answers RequestCancelled.

#include <string>

#include "platform/abc/fieldpairs.h"
#include "platform/abc/toolbar.h"
#include "platform/abc/windowmanager.h"

namespace abc {

class IniClass;

class FormManager : public WindowManager {
 public:
  rt::Window* FormWindow = nullptr;
  FileManager* UpdateFile = nullptr;  // the record's file manager; Primary is its relation manager
  long CancelControl = 0;
  long ActionControl = 0;             // shows the action message; 0: the window's title does
  std::string ProcedureName;          // for error texts and the window position's section
  IniClass* Ini = nullptr;            // keeps the window position when set
  std::string InsertMessage, ChangeMessage;
  std::string ViewMessage = "View Record";
  std::string ActionMessage;          // the message Ask shows
  FieldPairsClass Saved;              // the record's values when the form began
  ToolbarClass Toolbar;
  ToolbarUpdateClass ToolbarForm;
  ToolbarUpdateClass* FormTarget = &ToolbarForm;  // the toolbar's target: another class's may take its place

  long Init() override;
  void Ask() override;
  long Kill() override;
  using WindowManager::Run;
  // A view answers RequestCancelled whatever the user did.
  long Run() override;
  // Insert: PrimeRecord of UpdateFile, then PrimeFields. Non-zero refuses the form.
  long PrimeUpdate() override;
  long TakeCompleted() override;
  // Asked to delete: confirm, then delete through Primary; gives the response.
  virtual long TakeDelete();
  // The own steps once the window is open and placed (non-zero refuses the form).
  virtual long TakeWindowOpened() { return Level_Benign; }
  // True when a value the form shows differs from the one it began with.
  bool Changed() const;

 private:
  bool filesOpened_ = false;
};

}  // namespace abc
