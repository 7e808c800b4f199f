/*
 * Keeps each thread's last runtime error (code, text, driver code and text, file) in one
 * thread-local record that the setters fill and the upper-case readers return. setError is the
 * base: it stores the code, takes the text from errorText and blanks the driver fields.
 * setDriverError and setDescribedError call it first and then overwrite the parts they own.
 * ErrorKept copies the record when it is built and moves it back when it ends, undoing anything
 * set in between.
 */
#include "platform/rt/error.h"

#include <string>
#include <utility>

#include "platform/rt/locale.h"

namespace rt {
namespace {

struct ErrorState {
  long code = 0;
  std::string text;
  std::string driverCode;
  std::string driverText;
  std::string file;
};

// A function-local thread_local gives each thread its own record, made on first use, so one
// thread's error never shows in another's readers.
ErrorState& state() {
  thread_local ErrorState s;
  return s;
}

struct Entry {
  long code;
  const char* text;
};

// Searched in order by defaultErrorText; a code absent here gets the generic unknown-error text,
// not an empty one.
constexpr Entry kTexts[] = {
    {err::NoFile, "File Not Found"},
    {err::NoPath, "Path Not Found"},
    {err::TooMany, "Too Many Open Files"},
    {err::NoAccess, "Access Denied"},
    {err::BadMem, "Memory Corrupted"},
    {err::NoMem, "Insufficient Memory"},
    {err::BadDrive, "Invalid Drive"},
    {err::NoEntry, "Entry Not Found"},
    {err::IsLocked, "File Is Already Locked"},
    {err::BadRec, "Record Not Available"},
    {err::NoRec, "Record Not Found"},
    {err::BadFile, "Invalid Data File"},
    {err::NotOpen, "File Not Open"},
    {err::InvKey, "Invalid Key File"},
    {err::DupKey, "Creates Duplicate Key"},
    {err::IsHeld, "Record Is Already Held"},
    {err::BadName, "Invalid Filename"},
    {err::BadKey, "Key Files Must Be Rebuilt"},
    {err::InvalidFile, "Invalid Record Declaration"},
    {err::BadTran, "Unable To Log Transaction"},
    {err::IsOpen, "File Already Open"},
    {err::NoCreate, "No Create Attribute"},
    {err::NoShare, "File Must Be Shared"},
    {err::BadMemo, "Invalid Memo File"},
    {err::ExclRec, "Exclusive Access Required"},
    {err::ShareVio, "Sharing Violation"},
    {err::CantRoll, "Unable To ROLLBACK Transaction"},
    {err::MemoMissing, "Memo File Missing"},
    {err::TypeDesc, "Invalid Field Type Descriptor"},
    {err::BadIndex, "Invalid Index String"},
    {err::IndexAccess, "Unable To Access Index"},
    {err::BadParm, "Invalid Number Of Parameters"},
    {err::NoDriveSupport, "Unsupported Function"},
    {err::RecordChanged, "Record Changed By Another Station"},
    {err::FileSystem, "File System Error"},
    {err::NoLogout, "No Logout Active"},
    {err::BadExpression, "Bad Expression Syntax"},
    {err::UnknownName, "Unknown Variable Or Procedure"},
    {601, "Invalid DDE Channel"},
    {602, "DDE Server Not Answering"},
    {603, "DDE Command Refused"},
    {604, "Invalid DDE Command"},
    {605, "DDE Time-out"},
};

}  // namespace

ErrorKept::ErrorKept() {
  const ErrorState& s = state();
  code_ = s.code;
  text_ = s.text;
  driverCode_ = s.driverCode;
  driverText_ = s.driverText;
  file_ = s.file;
}

// Moves rather than copies, since the saved strings are not used once the object ends.
ErrorKept::~ErrorKept() {
  ErrorState& s = state();
  s.code = code_;
  s.text = std::move(text_);
  s.driverCode = std::move(driverCode_);
  s.driverText = std::move(driverText_);
  s.file = std::move(file_);
}

std::string defaultErrorText(long code) {
  // Code 0 means no error and has no text; e.g. 0 gives an empty text, while a code missing from
  // the table, such as 999, gives "Unknown Error Posted".
  if (code == 0) return {};
  for (const auto& e : kTexts)
    if (e.code == code) return e.text;
  return "Unknown Error Posted";
}

std::string errorText(long code) {
  if (code == 0) return {};
  // Code 5 looks up the setting CLAMSG5; an empty result falls back to the table's text.
  std::string custom = localeSetting("CLAMSG" + std::to_string(code));
  return custom.empty() ? defaultErrorText(code) : custom;
}

long ERRORCODE() { return state().code; }
std::string ERROR() { return state().text; }
std::string FILEERRORCODE() { return state().driverCode; }
std::string FILEERROR() { return state().driverText; }
std::string ERRORFILE() { return state().file; }

std::string errorMessage() {
  const ErrorState& s = state();
  // Only code 90 with a non-empty driver text gives the driver's words; every other case gives the
  // runtime text.
  return s.code == err::FileSystem && !s.driverText.empty() ? s.driverText : s.text;
}

void setError(long code, std::string_view file) {
  auto& s = state();
  s.code = code;
  s.text = errorText(code);
  // Cleared so that a runtime error does not go on reporting an earlier driver failure.
  s.driverCode.clear();
  s.driverText.clear();
  s.file = std::string(file);
}

void setDriverError(std::string_view driverCode, std::string_view driverText, std::string_view file) {
  // setError must run first: it clears the driver fields that the next two lines then fill.
  setError(err::FileSystem, file);
  state().driverCode = std::string(driverCode);
  state().driverText = std::string(driverText);
}

void setDescribedError(long code, std::string_view text, std::string_view file) {
  setError(code, file);
  // Replaces the table text set just above; ERRORCODE() still gives the code.
  state().text = std::string(text);
}

// Every successful verb ends here: cleared in place, keeping the texts' storage.
void clearError() {
  ErrorState& s = state();
  s.code = 0;
  s.text.clear();
  s.driverCode.clear();
  s.driverText.clear();
  s.file.clear();
}

}  // namespace rt
