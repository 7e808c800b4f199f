/*
 * Turns an environment record and its extra error rows into the runtime's environment file lines,
 * then writes them to disk behind a progress window. EnvLines builds the lines from the record and
 * from the list that ExtraErrors reads out of the Errors file. EnvFileName settles the target
 * name. EnvP ties these together: it checks every line against the SourceFile record size, then
 * hands the text to writeThrough. A process-wide mutex makes EnvP calls take turns, because a
 * failed write is reported through the shared SourceFile and its name.
 */
#include "envutil/envp.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <mutex>

#include "envutil/lmev.h"
#include "platform/abc/equates.h"
#include "platform/abc/errors.h"
#include "platform/rt/error.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/window.h"
#include "platform/win/newfile.h"

namespace lmev {

// EnvLines reads this by the same index as kErrorFields, so the two must stay in step. The numbers
// are not in ascending order, which is why EnvLines sorts what it collects.
const std::array<long, 36> kErrorNumbers = {2,  3,  4,  5,  7,  8,  15, 30, 32, 33, 35, 36, 37, 40, 43, 45, 46, 47,
                                            48, 52, 54, 55, 57, 63, 64, 65, 73, 75, 76, 77, 78, 80, 89, 38, 90, 91};

namespace {

// Every line fits SourceFile's record.
constexpr std::size_t kLineMax = sizeof(lm::SOU_RECORD);

// Used for keyword tests such as WINDOWS, so the case of the stored text does not matter.
std::string upper(std::string_view s) { return rt::UPPER(rt::CLIP(s)); }

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // Each double quote is doubled, so a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A list item as the reader splits it: quoted only when it must be.
std::string item(std::string_view s) {
  // For example, AM stays AM, while a,m becomes "a,m".
  return s.find_first_of(",\"") == std::string_view::npos ? std::string(s) : quoted(s);
}

template <std::size_t N>
std::string monthList(const rt::String<N> (&names)[12]) {
  std::string out;
  // All twelve names are written, each quoted even when blank, with commas between them and none
  // before the first.
  for (int m = 0; m < 12; ++m) out += (m ? "," : "") + quoted(names[m].clip());
  return out;
}

}  // namespace

std::vector<std::string> EnvLines(const ENV_RECORD& rec, const std::vector<ExtraError>& extra) {
  std::vector<std::string> lines;
  // WINDOWS in any case becomes the bare keyword. Any other text, blank included, is quoted, so
  // CLACOLSEQ is always the first line.
  if (upper(rec.CollatingSequence) == "WINDOWS")
    lines.push_back("CLACOLSEQ=WINDOWS");
  else
    lines.push_back("CLACOLSEQ=" + quoted(rec.CollatingSequence.clip()));
  // A blank AM writes nothing. AM and PM texts are written only as a pair, so a filled AM with a
  // blank PM also writes nothing.
  if (!rec.AM.blank()) {
    if (upper(rec.AM) == "WINDOWS")
      lines.push_back("CLAAMPM=WINDOWS");
    else if (!rec.PM.blank())
      lines.push_back("CLAAMPM=" + item(rec.AM.clip()) + "," + item(rec.PM.clip()));
  }
  // Only the first month decides whether all twelve are written.
  if (!rec.FullMonthName[0].blank()) lines.push_back("CLAMONTH=" + monthList(rec.FullMonthName));
  if (!rec.ShortMonthName[0].blank()) lines.push_back("CLAMON=" + monthList(rec.ShortMonthName));
  if (!rec.Digraphs.blank()) lines.push_back("CLADIGRAPH=" + rec.Digraphs.clip());
  // LowerCase is written unclipped-blank or not, so a blank LowerCase gives a line ending in a
  // comma.
  if (upper(rec.UpperCase) == "WINDOWS")
    lines.push_back("CLACASE=WINDOWS");
  else if (!rec.UpperCase.blank())
    lines.push_back("CLACASE=" + rec.UpperCase.clip() + "," + rec.LowerCase.clip());
  if (!rec.ButtonGroup.OkButton.blank()) {
    std::string line = "CLABUTTON=";
    for (std::size_t i = 0; i < kButtonFields.size(); ++i)
      line += (i ? "," : "") + item((rec.ButtonGroup.*kButtonFields[i]).clip());
    lines.push_back(line);
  }
  // The record's own texts by message number; an extra row's number is left
  // to that row, so each message is set once.
  std::vector<std::pair<long, std::string>> own;
  for (std::size_t i = 0; i < kErrorFields.size(); ++i) {
    const auto& text = rec.ErrorGroup.*kErrorFields[i];
    long n = kErrorNumbers[i];
    // Any extra row with this number suppresses the field, even when that row's text later turns
    // out blank after trimming; in that case nothing is written for the number.
    bool replaced = std::any_of(extra.begin(), extra.end(), [n](const ExtraError& e) { return e.number == n; });
    if (!text.blank() && !replaced) own.emplace_back(n, text.clip());
  }
  // Sorting by number puts, for example, the field numbered 38 (position 33) before 40.
  std::sort(own.begin(), own.end());
  for (const auto& [n, text] : own) lines.push_back("ClaMsg" + std::to_string(n) + "=" + text);
  std::vector<long> written;
  for (const auto& e : extra) {
    std::string text = rt::CLIP(rt::LEFT(e.translation));
    // Extra rows keep their given order; for a repeated number only the first row with text is
    // written.
    if (text.empty() || std::count(written.begin(), written.end(), e.number)) continue;
    written.push_back(e.number);
    lines.push_back("ClaMsg" + std::to_string(e.number) + "=" + text);
  }
  return lines;
}

std::vector<ExtraError> ExtraErrors(long envID) {
  std::vector<ExtraError> out;
  // If the file cannot be opened, the list is empty and the record's own texts are used for every
  // number.
  if (Relate_Errors->Open() != abc::Level_Benign) return out;
  ERRORS_FILE& file = *Errors;
  rt::CLEAR(file);
  file.rec.EnvID = envID;
  // Starting from the smallest number positions the read before every row of this environment.
  file.rec.ErrorNumber = std::numeric_limits<rt::LONG>::min();
  rt::SET(file.KEnvID, file.KEnvID);
  // Reading stops at the first row belonging to another environment, or when Next fails.
  while (Access_Errors->Next() == abc::Level_Benign && file.rec.EnvID == envID)
    if (!file.rec.Translation.blank()) out.push_back({file.rec.ErrorNumber, file.rec.Translation.clip()});
  Relate_Errors->Close();
  return out;
}

// For example, C:\dir.v2\fr has its only dot before the last separator, so it becomes
// C:\dir.v2\fr.env, while fr.txt is kept as it is. An empty name stays empty, which EnvP treats as
// a cancel.
std::string EnvFileName(std::string_view environmentFile) {
  std::string name = rt::CLIP(environmentFile);
  std::size_t slash = name.find_last_of("\\/");
  std::size_t dot = name.find_last_of('.');
  bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return name.empty() || hasExtension ? name : name + ".env";
}

namespace {

std::mutex gWriter;  // SourceFile and its name are the process's: one writer at a time

// Numbered from 1, because the code addresses the window itself as 0.
enum { Thermometer = 1, UserString, PctText, Cancel };

// Writes the lines as the ASCII driver writes records (each clipped, ended
// with CRLF) through the platform's writer of a person's file: a temporary
// nobody can plant, the target's link, mode and group kept, a read-only
// target refused. False after reporting why.
bool writeThrough(const std::vector<std::string>& lines, const std::string& target) {
  std::string text;
  for (const auto& line : lines) text += rt::CLIP(line) + "\r\n";
  win::NewFile file;
  // Each step runs only after the previous one returns 0, so e ends up holding the first failing
  // code.
  int e = file.begin(rt::diskPath(target));
  if (e == 0) e = win::writeFully(file.fd(), text);
  if (e == 0) e = file.commit();
  if (e == 0) return true;
  // The failure is reported as SourceFile's, under the person's name.
  SOURCEFILENAME = target;
  // Passing both names lets the error show the person's name alongside the path on disk.
  rt::setFileError(e, target, rt::diskPath(target));
  Access_SourceFile->Throw(abc::Msg::CreateFailed);
  return false;
}

}  // namespace

long EnvP(const ENV_RECORD& rec, std::string_view fileName) {
  std::string target = EnvFileName(fileName);
  // An empty name cancels before the lock is taken or the window opens.
  if (target.empty()) return abc::RequestCancelled;
  std::lock_guard turn(gWriter);
  GlobalErrors.SetProcedureName("EnvP");
  rt::Window w(rt::WINDOW("Progress...")
                   .at(0, 0, 142, 59)
                   .center()
                   .timer(10)
                   .controls({
                       rt::PROGRESS(Thermometer).at(15, 15, 111, 12).range(0, 100),
                       rt::STRING(UserString, "").at(0, 3, 141, 10),
                       rt::STRING(PctText, "").at(0, 30, 141, 10),
                       rt::BUTTON(Cancel, "Cancel").at(45, 42, 50, 15),
                   }));
  w.OPEN();
  // Paired with INIMgr.Update under the same name before the window closes.
  INIMgr.Fetch("EnvP", w);
  w.set(0, rt::PROP_Text, "Processing Records");
  w.set(PctText, rt::PROP_Text, "0% Completed");
  Translator.TranslateWindow(&w);

  std::vector<std::string> lines = EnvLines(rec, ExtraErrors(rec.EnvID));
  bool ok = true;
  for (const auto& line : lines) {
    // A line that is too long stops everything before any write. The message names only the key,
    // which is the text before the first equals sign.
    if (line.size() > kLineMax) {
      rt::MESSAGE("The line " + line.substr(0, line.find('=')) + " is too long for an environment file.",
                  "Environment File", rt::ICON_Exclamation);
      ok = false;
      break;
    }
  }
  // Short-circuits, so writeThrough is never called after a too-long line.
  ok = ok && writeThrough(lines, target);
  // The thermometer jumps straight to 100 whether or not the write succeeded; nothing sets an
  // intermediate value.
  w.set(Thermometer, rt::PROP_Progress, 100L);
  w.set(PctText, rt::PROP_Text, "100% Completed");
  INIMgr.Update("EnvP", w);
  w.CLOSE();
  GlobalErrors.SetProcedureName();
  return ok ? abc::RequestCompleted : abc::RequestCancelled;
}

}  // namespace lmev
