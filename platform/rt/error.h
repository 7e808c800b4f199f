#pragma once
// The runtime's error state: one per thread, set by every file and system
// operation, read through ERRORCODE()/ERROR()/FILEERRORCODE()/FILEERROR().

#include <string>
#include <string_view>

namespace rt {

namespace err {
inline constexpr long NoError = 0;
inline constexpr long NoFile = 2;
inline constexpr long NoPath = 3;
inline constexpr long TooMany = 4;
inline constexpr long NoAccess = 5;
inline constexpr long BadMem = 7;
inline constexpr long NoMem = 8;
inline constexpr long BadDrive = 15;
inline constexpr long NoEntry = 30;
inline constexpr long IsLocked = 32;
inline constexpr long BadRec = 33;
inline constexpr long NoRec = 35;
inline constexpr long BadFile = 36;
inline constexpr long NotOpen = 37;
inline constexpr long InvKey = 38;
inline constexpr long DupKey = 40;
inline constexpr long IsHeld = 43;
inline constexpr long BadName = 45;
inline constexpr long BadKey = 46;
inline constexpr long InvalidFile = 47;
inline constexpr long BadTran = 48;
inline constexpr long IsOpen = 52;
inline constexpr long NoCreate = 54;
inline constexpr long NoShare = 55;
inline constexpr long BadMemo = 57;
inline constexpr long ExclRec = 63;
inline constexpr long ShareVio = 64;
inline constexpr long CantRoll = 65;
inline constexpr long MemoMissing = 73;
inline constexpr long TypeDesc = 75;
inline constexpr long BadIndex = 76;
inline constexpr long IndexAccess = 77;
inline constexpr long BadParm = 78;
inline constexpr long NoDriveSupport = 80;
inline constexpr long RecordChanged = 89;
inline constexpr long FileSystem = 90;
inline constexpr long NoLogout = 91;
inline constexpr long BadExpression = 800;
inline constexpr long UnknownName = 801;
}  // namespace err

long ERRORCODE();
std::string ERROR();
// The driver's own code and text; meaningful after error 90.
std::string FILEERRORCODE();
std::string FILEERROR();
// The name of the file the last error was about.
std::string ERRORFILE();
// The last error as a message tells a person: ERROR(), but for a driver's
// error (90) the driver's own words when it gave some ("No space left on
// device"), which say what happened where "File System Error" does not.
std::string errorMessage();

// Sets the thread's error to a runtime code; the text comes from the table
// (or the environment's CLAMSGn override).
void setError(long code, std::string_view file = {});
// Sets error 90 with a driver code and text.
void setDriverError(std::string_view driverCode, std::string_view driverText, std::string_view file = {});
// Sets the thread's error to a runtime code with a text that says more than
// the code's own (which program holds a file); ERROR() gives that text.
void setDescribedError(long code, std::string_view text, std::string_view file = {});
void clearError();

// Keeps the calling thread's error state (code, texts, driver code, file)
// across a step that would change it, and puts it back exactly when it goes
// out of scope.
class ErrorKept {
 public:
  ErrorKept();
  ~ErrorKept();
  ErrorKept(const ErrorKept&) = delete;
  ErrorKept& operator=(const ErrorKept&) = delete;

 private:
  long code_;
  std::string text_, driverCode_, driverText_, file_;
};

// The English text of a runtime error code, as the runtime shows it without an environment file.
std::string defaultErrorText(long code);
// The text in force: the CLAMSGn environment setting when set, else the English text.
std::string errorText(long code);

}  // namespace rt
