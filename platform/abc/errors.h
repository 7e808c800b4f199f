#pragma once
// The error manager: a table of messages by id, shown through one message box
// operation, with a per-thread status (the procedure's name, the file and the
// runtime error the message is about).
//
//   errors.Init(status);                    // loads the default messages through AddErrors
//   errors.SetProcedureName("PRO:Example");
//   long level = errors.ThrowFile(abc::Msg::DeleteFailed, "Process:View");
//
// A message text may name %File, %ErrorText (the runtime's error with its
// number), %ErrorCode, %Message (an extra text such as a key's description)
// and %Procedure; each is replaced when the message is shown.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/rt/equates.h"
#include "platform/rt/file.h"
#include "platform/rt/threaded.h"

namespace abc {

// One thread's state of error reporting.
class ErrorStatusClass {
 public:
  std::string ProcedureName;
  std::string FileName;   // %File
  std::string ErrorText;  // %ErrorText
  long ErrorCode = 0;     // %ErrorCode
  std::string Message;    // %Message
  long LastId = 0;
  std::vector<std::string> History;  // the texts shown, oldest first
};

struct ErrorEntry {
  long id = 0;
  std::string message;
  std::string title;
  long fatality = Level_Notify;
  std::string category;
};

// An error block as AddErrors reads it: USHORT count, then per entry USHORT
// id, BYTE fatality, BYTE length + message, BYTE length + title (little-endian).
std::string makeErrorBlock(const std::vector<ErrorEntry>& entries);
// The library's own messages, as a block.
const std::string& defaultErrorBlock();

class ErrorClass {
 public:
  ErrorClass() = default;
  virtual ~ErrorClass() = default;
  ErrorClass(const ErrorClass&) = delete;
  ErrorClass& operator=(const ErrorClass&) = delete;

  // Loads the default messages (through the virtual AddErrors); the status
  // is the per-thread object the manager reports into (its own when omitted).
  void Init();
  void Init(rt::Threaded<ErrorStatusClass>& status);
  // Forgets every message.
  void Kill();

  // The virtual operations, in the order derived managers rely on.
  virtual void Destruct() { Kill(); }
  virtual void AddError(long id, std::string_view message, std::string_view title, long fatality,
                        std::string_view category = {});
  virtual void AddErrors(std::string_view block);
  // Adds the text of the current message to the thread's history.
  virtual void AddHistory();
  // Adds a free text to the history without showing it.
  virtual void HistoryMsg(std::string_view text);
  // Shows a free text at a level (Notify: information, Fatal: stop sign, User: Yes/No question).
  virtual long Msg(std::string_view text, long level = Level_Notify);
  // Every message the manager shows goes through here; gives the button pressed.
  virtual long MessageBox(long level, std::string_view text, std::optional<std::string_view> caption = std::nullopt,
                          std::optional<std::string_view> icon = std::nullopt, long buttons = rt::BUTTON_OK,
                          long defaultButton = 0, long style = 0);
  virtual void RemoveError(long id);
  // Appends each message shown to this file (empty: none).
  virtual void SetErrorLog(std::string_view fileName);
  virtual long TakeBenign();
  virtual long TakeFatal();
  virtual long TakeNotify();
  virtual long TakeOther();
  virtual long TakeProgram();
  virtual long TakeUser();
  // Shows the thread's history in one box.
  virtual void ViewHistory();

  // Shows message `id` with the runtime's current error; gives its level.
  long Throw(long id);
  long ThrowFile(long id, std::string_view fileName);
  long ThrowMessage(long id, std::string_view message);
  void SetFile(std::string_view fileName);
  void SetProcedureName(std::string_view name = {});
  // The message's text with its substitutions made.
  std::string SubsString(std::string_view text);
  std::optional<ErrorEntry> GetError(long id) const;
  ErrorStatusClass& status();

 protected:
  // The message being thrown (valid inside the Take* operations).
  ErrorEntry current_;

 private:
  mutable std::mutex mu_;
  std::vector<ErrorEntry> table_;
  rt::Threaded<ErrorStatusClass>* status_ = nullptr;
  std::string log_;
};

}  // namespace abc
