/*
 * Builds the library's default message table as a byte block and runs the error manager. The
 * manager keeps a mutex-guarded table of entries loaded from such blocks. Throw copies the
 * runtime's current error into a status object, looks the id up, and passes control by the entry's
 * fatality to a Take* operation. Those operations put the %names into the text, show it through
 * MessageBox, and record it in a per-thread history that can also be appended to a log. The status
 * object is the Threaded one given to Init, or this thread's own when none was given.
 */
#include "platform/abc/errors.h"

#include <unistd.h>

#include "platform/rt/error.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/win/chars.h"
#include "platform/win/logfile.h"
#include "platform/win/newfile.h"

namespace abc {

// Writes the layout AddErrors reads. Numbers are two bytes, low byte first: id 11 becomes 0x0B
// 0x00. The fatality is one byte. Each text is a length byte followed by that many bytes, so a
// text longer than 255 bytes is cut to its first 255. The category is not written.
std::string makeErrorBlock(const std::vector<ErrorEntry>& entries) {
  std::string b;
  auto u16 = [&b](long v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
  };
  auto text = [&b](const std::string& s) {
    std::size_t n = s.size() > 255 ? 255 : s.size();
    b += static_cast<char>(n);
    b.append(s, 0, n);
  };
  u16(static_cast<long>(entries.size()));
  for (const auto& e : entries) {
    u16(e.id);
    b += static_cast<char>(e.fatality);
    text(e.message);
    text(e.title);
  }
  return b;
}

// The block is built once, on the first call, as a function-local static. Every entry is a
// Level_Notify message except ConfirmDelete, which is Level_User, so Throw asks Yes/No for it.
const std::string& defaultErrorBlock() {
  static const std::string block = makeErrorBlock({
      {Msg::OpenFailed, "Error: (%ErrorText) attempting to open the %File file.", "File Open Error", Level_Notify, {}},
      {Msg::CreateFailed, "Error: (%ErrorText) attempting to create the %File file.", "File Create Error",
       Level_Notify, {}},
      {Msg::AddFailed, "Error: (%ErrorText) attempting to add a record to the %File file.", "Record Not Added",
       Level_Notify, {}},
      {Msg::PutFailed, "Error: (%ErrorText) attempting to change a record in the %File file.", "Record Not Changed",
       Level_Notify, {}},
      {Msg::DuplicateKey, "Adding this record creates a duplicate entry for the key: %Message",
       "Duplicate Key Error", Level_Notify, {}},
      {Msg::RecordChanged,
       "Error: (%ErrorText). The record in the %File file was changed by another user since it was read. "
       "Reload it and make the change again.",
       "Record Changed", Level_Notify, {}},
      {Msg::RestrictDelete, "This record cannot be deleted: related records exist in the %File file.",
       "Record Not Deleted", Level_Notify, {}},
      {Msg::RestrictUpdate, "This record cannot be changed: related records exist in the %File file.",
       "Record Not Changed", Level_Notify, {}},
      {Msg::RecordNotFound, "Error: (%ErrorText) attempting to read a record from the %File file.",
       "Record Not Found", Level_Notify, {}},
      {Msg::NoRecords, "There are no records to process.", "No Records", Level_Notify, {}},
      {Msg::ConfirmDelete, "Are you sure you want to delete this record?", "Confirm Delete", Level_User, {}},
      {Msg::DeleteFailed, "An error (%ErrorText) was experienced when deleting a record from the %File file.",
       "Record was not deleted", Level_Notify, {}},
      {Msg::DeleteIllegal, "Records cannot be deleted from the %File file here.", "Record was not deleted",
       Level_Notify, {}},
      {Msg::LogoutFailed, "Error: (%ErrorText) attempting to frame the transaction on %File.",
       "Transaction cancelled", Level_Notify, {}},
      {Msg::CommitFailed, "Error: (%ErrorText) attempting to commit the transaction on %File.",
       "Transaction cancelled", Level_Notify, {}},
      {Msg::BuildFailed, "Error: (%ErrorText) attempting to rebuild the keys of the %File file.",
       "Keys Not Rebuilt", Level_Notify, {}},
  });
  return block;
}

namespace {
// The status used by managers whose Init was given no Threaded object; each thread has its own.
thread_local ErrorStatusClass tOwnStatus;
}

// Kill runs first, so a second Init replaces the table rather than adding to it. This overload
// leaves any status object set earlier in place.
void ErrorClass::Init() {
  Kill();
  AddErrors(defaultErrorBlock());
}

void ErrorClass::Init(rt::Threaded<ErrorStatusClass>& status) {
  status_ = &status;
  Init();
}

void ErrorClass::Kill() {
  std::lock_guard lock(mu_);
  table_.clear();
}

ErrorStatusClass& ErrorClass::status() { return status_ ? status_->get() : tOwnStatus; }

// An existing entry with the same id is overwritten where it stands; otherwise the entry is
// appended. This keeps ids unique in the table.
void ErrorClass::AddError(long id, std::string_view message, std::string_view title, long fatality,
                          std::string_view category) {
  std::lock_guard lock(mu_);
  for (auto& e : table_)
    if (e.id == id) {
      e = {id, std::string(message), std::string(title), fatality, std::string(category)};
      return;
    }
  table_.push_back({id, std::string(message), std::string(title), fatality, std::string(category)});
}

// Every byte is read as unsigned, so a length byte of 200 gives 200, not a negative number. Each
// entry is added through the virtual AddError, which takes the lock one entry at a time.
void ErrorClass::AddErrors(std::string_view block) {
  std::size_t at = 0;
  auto byte = [&](long& out) {
    if (at >= block.size()) return false;
    out = static_cast<unsigned char>(block[at++]);
    return true;
  };
  auto u16 = [&](long& out) {
    long lo, hi;
    if (!byte(lo) || !byte(hi)) return false;
    out = lo | (hi << 8);
    return true;
  };
  auto text = [&](std::string& out) {
    long n;
    if (!byte(n) || at + static_cast<std::size_t>(n) > block.size()) return false;
    out.assign(block.substr(at, static_cast<std::size_t>(n)));
    at += static_cast<std::size_t>(n);
    return true;
  };
  long count;
  // A block shorter than two bytes adds nothing.
  if (!u16(count)) return;
  for (long k = 0; k < count; ++k) {
    long id, fatality;
    std::string message, title;
    // A short block ends the table where it breaks off.
    if (!u16(id) || !byte(fatality) || !text(message) || !text(title)) return;
    AddError(id, message, title, fatality, {});
  }
}

void ErrorClass::RemoveError(long id) {
  std::lock_guard lock(mu_);
  std::erase_if(table_, [id](const ErrorEntry& e) { return e.id == id; });
}

// Returns a copy taken under the lock, so the caller's entry stays valid if the table changes
// later.
std::optional<ErrorEntry> ErrorClass::GetError(long id) const {
  std::lock_guard lock(mu_);
  for (const auto& e : table_)
    if (e.id == id) return e;
  return std::nullopt;
}

void ErrorClass::SetFile(std::string_view fileName) { status().FileName = fileName; }
void ErrorClass::SetProcedureName(std::string_view name) { status().ProcedureName = name; }
void ErrorClass::SetErrorLog(std::string_view fileName) { log_ = fileName; }

// Scans left to right. At each '%' it tries the names in list order and takes the first that
// matches in full. Inserted values are not scanned again, and an unknown %word is copied
// unchanged. Example: "open the %File file." with FileName "Orders" gives "open the Orders file.".
std::string ErrorClass::SubsString(std::string_view text) {
  const ErrorStatusClass& s = status();
  const std::pair<std::string_view, std::string> subs[] = {
      {"%File", s.FileName},
      {"%ErrorText", s.ErrorText},
      {"%ErrorCode", std::to_string(s.ErrorCode)},
      {"%Message", s.Message},
      {"%Procedure", s.ProcedureName},
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '%')
      for (const auto& [name, value] : subs)
        if (text.substr(i, name.size()) == name) {
          out += value;
          i += name.size();
          replaced = true;
          break;
        }
    if (!replaced) out += text[i++];
  }
  return out;
}

// File-system errors take the driver's text and code, as in "text (driver code)"; any other error
// takes the runtime's text with its number. An id missing from the table is shown as a program
// error that names the id. Level_Cancel and any other unlisted fatality go to TakeOther.
long ErrorClass::Throw(long id) {
  ErrorStatusClass& s = status();
  s.LastId = id;
  s.ErrorCode = rt::ERRORCODE();
  s.ErrorText = s.ErrorCode == rt::err::FileSystem ? rt::FILEERROR() + " (" + rt::FILEERRORCODE() + ")"
                                                   : rt::ERROR() + " (" + std::to_string(s.ErrorCode) + ")";
  if (auto e = GetError(id))
    current_ = *e;
  else
    current_ = {id, "Unknown error " + std::to_string(id) + ": %ErrorText (%File)", "Error", Level_Program, {}};
  long level;
  switch (current_.fatality) {
    case Level_Benign: level = TakeBenign(); break;
    case Level_User: level = TakeUser(); break;
    case Level_Program: level = TakeProgram(); break;
    case Level_Fatal: level = TakeFatal(); break;
    case Level_Notify: level = TakeNotify(); break;
    default: level = TakeOther(); break;
  }
  // %Message applies to one throw only; FileName and ProcedureName stay set for later throws.
  s.Message.clear();
  return level;
}

long ErrorClass::ThrowFile(long id, std::string_view fileName) {
  SetFile(fileName);
  return Throw(id);
}

long ErrorClass::ThrowMessage(long id, std::string_view message) {
  status().Message = message;
  return Throw(id);
}

// Uses the current status, so it belongs inside a Take* operation, before Throw clears Message.
void ErrorClass::AddHistory() { HistoryMsg(SubsString(current_.message)); }

void ErrorClass::HistoryMsg(std::string_view text) {
  status().History.emplace_back(text);
  if (log_.empty()) return;
  // Appended as every log is (win::openLogToAppend: never waiting on a FIFO,
  // a read-only log left alone), in one write, so that runs at once do not
  // mix their lines; a text's line ends are written escaped.
  int err = 0;
  const char* why = nullptr;
  const int fd = win::openLogToAppend(rt::diskPath(log_), err, why);
  if (fd < 0) return;  // the history is kept in memory all the same
  // Each log line starts with the procedure name and ends with CR LF.
  win::writeFully(fd, win::escapeForLine(status().ProcedureName + ": " + std::string(text)) + "\r\n");
  ::close(fd);
}

// A Level_User text asks Yes/No: Yes gives Level_Benign, and No or closing the box gives
// Level_Cancel. Any other level is shown without a caption, with a stop sign for Level_Fatal and
// an exclamation mark otherwise, and that level is returned.
long ErrorClass::Msg(std::string_view text, long level) {
  if (level == Level_User)
    return MessageBox(level, text, std::nullopt, rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES) ==
                   rt::BUTTON_YES
               ? Level_Benign
               : Level_Cancel;
  MessageBox(level, text, std::nullopt, level == Level_Fatal ? rt::ICON_Hand : rt::ICON_Exclamation);
  return level;
}

// The level is not used here; a derived manager can use it to choose how to show the message.
long ErrorClass::MessageBox(long level, std::string_view text, std::optional<std::string_view> caption,
                            std::optional<std::string_view> icon, long buttons, long defaultButton, long style) {
  (void)level;
  return rt::MESSAGE(text, caption, icon, rt::ButtonSet(buttons), defaultButton, style);
}

// Shows nothing and adds nothing to the history.
long ErrorClass::TakeBenign() { return Level_Benign; }

long ErrorClass::TakeNotify() {
  AddHistory();
  MessageBox(Level_Notify, SubsString(current_.message), SubsString(current_.title), rt::ICON_Exclamation);
  return Level_Notify;
}

long ErrorClass::TakeFatal() {
  AddHistory();
  MessageBox(Level_Fatal, SubsString(current_.message), SubsString(current_.title), rt::ICON_Hand);
  return Level_Fatal;
}

long ErrorClass::TakeProgram() {
  AddHistory();
  MessageBox(Level_Program, SubsString(current_.message), SubsString(current_.title), rt::ICON_Hand);
  return Level_Program;
}

// Nothing is added to the history. ConfirmDelete comes through here, so only Yes lets a delete go
// ahead.
long ErrorClass::TakeUser() {
  long b = MessageBox(Level_User, SubsString(current_.message), SubsString(current_.title), rt::ICON_Question,
                      rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES);
  return b == rt::BUTTON_YES ? Level_Benign : Level_Cancel;
}

// Fatality values with no Take* operation of their own are handled as notifications.
long ErrorClass::TakeOther() { return TakeNotify(); }

// Entries are joined with '|'; an empty history shows "No errors.".
void ErrorClass::ViewHistory() {
  std::string all;
  for (const auto& h : status().History) {
    if (!all.empty()) all += "|";
    all += h;
  }
  MessageBox(Level_Benign, all.empty() ? "No errors." : all, "Error History", rt::ICON_Asterisk);
}

}  // namespace abc
