#pragma once
// The maker's small support libraries the procedure libraries call: string
// tools (CLEN, EXTRACTNAME, EXTRACTPATH, OkCancel, E, D), locale tools
// (HexToDec, GetLocales) and the version texts of two component libraries.
//
//   if (v63::OkCancel("This procedure will create a new file.", "Create New File") == rt::BUTTON_CANCEL) ...
//   std::string folder = v63::EXTRACTPATH("C:\\App\\app.ltf");     // "C:\\App"
//   rt::Queue<v63::LocaleRow> q(&v63::LocaleRow::LOCALENAME); v63::GetLocales(q, 1);

#include <string>
#include <string_view>

#include "platform/rt/queue.h"
#include "platform/rt/string.h"

namespace v63 {

// The length of a text without its trailing blanks.
long CLEN(std::string_view text);
// The file-name part of a path (after the last "\", "/" or drive colon).
std::string EXTRACTNAME(std::string_view path);
// The folder part of a path, without its closing "\" ("" when the path has none;
// "C:" for "C:name"; "\" for a file in the root).
std::string EXTRACTPATH(std::string_view path);
// A box with OK and Cancel through the runtime's message box (and so through
// the message hook): 1 (BUTTON_OK) for OK, 64 (BUTTON_CANCEL) for Cancel. The
// options choose the icon (2: question, otherwise none) and are otherwise free.
long OkCancel(std::string_view text, std::string_view title, long option1 = 0, long option2 = 0, long option3 = 0,
              long option4 = 0, long option5 = 0, long option6 = 0);
// A trace line to the debugger output (the second argument is kept for callers).
void E(std::string_view text, long level = 0);
// Called after a procedure changed a field's value behind its control: shows
// the variables of the target window again. The arguments name the field and
// a mode the callers pass 0 for.
void D(long field, long mode);

// Hexadecimal text to a number: at most `length` characters are read, blanks
// and a leading "0x" skipped; reading stops at the first other character.
unsigned long HexToDec(long length, std::string_view hex);
unsigned long HexToDec(std::string_view hex);

// One installed locale: its English name, its three-letter language
// abbreviation and its identifier as hexadecimal text ("409").
struct LocaleRow {
  rt::String<25> LOCALENAME;
  rt::String<3> SLANGUAGE;
  rt::CString<9> LOCALEID;
};
// Fills the queue (after what it holds) with the installed locales, by name
// when `sorted` is 1, else by identifier. Gives the number of rows added.
long GetLocales(rt::Queue<LocaleRow>& queue, long sorted = 1);

// The component libraries' version texts.
std::string VXDC_VERSION();
std::string VXFD_VERSION();

}  // namespace v63
