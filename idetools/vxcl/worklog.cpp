// WorkLog, the note/version log: each run adds a line declaring the equate
// Version (version, build, date, time, note) to a small text file that a
// project can include, and turns the earlier lines into comments.
//
// The file is read at open for the proposed version and build, and read
// again at "&Ok" under the file's lock: the new line is added to what the
// file holds then (another run may have added its own line meanwhile), and
// a proposal the person left as it was is taken from that read, so two runs
// never write one build twice. The file is written whole (a new file renamed
// over the old one), so Cancel, a closed window or a failed write leaves it
// exactly as it was. Lines this program did not write (a hand-written line, a
// comment) stay as they are and are not read for the version.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>

#include "idetools/vxcl/textfile.h"
#include "idetools/vxcl/vxcl.h"
#include "idetools/vxcl/worklog.h"
#include "platform/rt/date.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/picture.h"
#include "platform/rt/string.h"
#include "platform/rt/window.h"
#include "platform/win/lockedfile.h"

namespace vxcl {
namespace {

using namespace worklog;

// One line of the log (241 characters, fields back to back).
struct VersionLine {
  std::string label = "Version";
  double ver = 1.0;
  long build = 1;
  std::string added, note;

  std::string text() const {
    char verText[16], buildText[16];
    std::snprintf(verText, sizeof verText, "%5.2f", ver);
    std::snprintf(buildText, sizeof buildText, "%04ld", build);
    std::string line = rt::SUB(label + std::string(20, ' '), 1, 20) + "EQUATE('" + verText + "." + buildText +
                       "') " + rt::SUB(added + std::string(20, ' '), 1, 20) + rt::SUB(note, 1, 180);
    return rt::CLIP(line);
  }
};

// A line in this layout, active or a comment: the label field, then "EQUATE('".
bool ownLine(const std::string& line) {
  if (line.size() < 28 || line.compare(20, 8, "EQUATE('") != 0) return false;
  const std::string label = rt::CLIP(line.substr(0, 20));
  return label == "Version" || label == "!Version";
}

// The version and build of a line written in this layout.
void readLine(const std::string& line, double& ver, long& build) {
  std::string padded = line + std::string(241, ' ');
  ver = rt::toNumber(rt::CLIP(rt::LEFT(padded.substr(28, 5))));
  build = static_cast<long>(rt::toNumber(rt::CLIP(rt::LEFT(padded.substr(34, 4)))));
}

// A line turned into a comment: its label becomes "!Version".
std::string commented(const std::string& line) {
  if (!line.empty() && line[0] == '!') return line;
  return rt::CLIP("!Version" + std::string(12, ' ') + line.substr(20));
}

// The version and build the next line gets after these lines: the last own
// line's, the build one more with auto increment; 1.00 and 0001 when there is none.
void proposal(const std::vector<std::string>& lines, bool autoIncrement, double& ver, long& build) {
  ver = 1.0;
  build = 1;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!ownLine(*it)) continue;
    readLine(*it, ver, build);
    if (autoIncrement) ++build;
    return;
  }
}

struct LogFile {
  std::string name;
  bool readable = true;
  std::vector<std::string> lines;

  // Reads the file for the proposal; a missing file is an empty log.
  void load(const std::string& fileName) {
    name = fileName;
    lines.clear();
    readable = true;
    rt::clearError();
    const std::string path = rt::diskPath(name);
    std::string text;
    if (int e = win::readWholeFile(path, text); e == ENOENT) {
      return;
    } else if (e != 0) {
      rt::setFileError(e, name, path);
      readable = false;
      return;
    }
    lines = textLines(text);
  }
  // In one locked step: the file as it is now, every own line as a comment,
  // then the new line; lineFor makes it from the lines read. False (runtime
  // error set) on failure.
  bool append(const std::function<std::string(const std::vector<std::string>&)>& lineFor) const {
    if (!readable) return false;
    return rt::editTextFile(name, [&](std::optional<std::string>& text) {
      const std::string old = text.value_or("");
      const std::string eol = lineEnding(old);
      const std::vector<std::string> now = textLines(old);
      std::string out;
      for (const std::string& l : now) out += (ownLine(l) ? commented(l) : l) + eol;
      text = out + lineFor(now) + eol;
      return true;
    });
  }
};

// The note as one line: a line break typed into it is a blank.
std::string oneLine(const std::string& note) {
  std::string out;
  for (std::size_t i = 0; i < note.size(); ++i) {
    if (note[i] == '\r' && i + 1 < note.size() && note[i + 1] == '\n') continue;
    out += note[i] == '\r' || note[i] == '\n' ? ' ' : note[i];
  }
  return out;
}

std::string dateAdded() {
  const long today = rt::TODAY(), now = rt::CLOCK();
  return " ! " + rt::FORMAT(today, "@d1") + " " + rt::FORMAT(now, "@t2") + " -- ";
}

class WorkLogWindow {
 public:
  int run();

 private:
  void offLook();
  void onLook();
  void refreshStatus();
  static constexpr int Stay = -1;
  // Done, Failed (a box said why), or Stay when a value is out of range.
  int ok();

  rt::String<180> note;
  double ver = 1.0;
  long build = 1;
  double proposedVer = 1.0;  // what the window proposed at open
  long proposedBuild = 1;
  long onOff = 1, autoIncrement = 1;
  long onAtOpen = 1, autoAtOpen = 1;
  rt::String<120> fileName;
  std::string nameAtOpen;
  long timerEvents = 0;
  LogFile log;
  VersionLine line;
  // The current folder's settings, named by their full path when the window is made.
  const std::string kSettings = rt::PATH() + "\\VXCL60.ini";

  rt::Window w{
      rt::WINDOW("VXCL Note/Version Log")
          .at(0, 0, 300, 190)
          .center()
          .icon(kWindowIcon)
          .status({90, 150, -1})
          .controls({
              rt::STRING(0, "Vemranox Notes-Command Utility").at(8, 4),
              rt::SHEET(Sheet,
                        {
                            rt::TAB(FirstTab, "Log",
                                    {
                                        rt::STRING(PathText, "").at(12, 30, 276),
                                        rt::GROUP(VersionGroup, "V&ersion Information",
                                                  {
                                                      rt::PROMPT(NotePrompt, "&Note:").at(16, 54),
                                                      rt::TEXT(VER_NOTE).at(60, 54, 220, 24).use(note),
                                                      rt::PROMPT(VerPrompt, "&Version:").at(16, 84),
                                                      rt::ENTRY(VER_VER, "@n05.2").at(60, 84, 40).use(ver),
                                                      rt::PROMPT(BuildPrompt, "&Build Number:").at(110, 84),
                                                      rt::ENTRY(VER_BUILD, "@n04").at(170, 84, 30).use(build),
                                                      rt::BUTTON(NEXT, ">>").at(250, 82, 30, 14),
                                                  })
                                            .at(12, 42, 276, 60)
                                            .boxed(),
                                        rt::GROUP(SetupGroup, "&Setup",
                                                  {
                                                      rt::CHECK(ONOFF, "&Enable Updates")
                                                          .at(16, 118)
                                                          .use(onOff)
                                                          .value("1", "0"),
                                                      rt::CHECK(AUTOINCREMENT, "&Auto Increment Build")
                                                          .at(110, 118)
                                                          .use(autoIncrement)
                                                          .value("1", "0"),
                                                      rt::PROMPT(FilePrompt, "&File:").at(16, 134),
                                                      rt::ENTRY(FILENAME, "@s120").at(60, 134, 220).use(fileName),
                                                  })
                                            .at(12, 106, 276, 46)
                                            .boxed(),
                                    }),
                            rt::TAB(SecondTab, "About",
                                    {
                                        rt::STRING(VERSION, "").at(12, 30),
                                        rt::BUTTON(BACK, "<<").at(250, 26, 30, 14),
                                        rt::GROUP(OptionsGroup, "Command Line Options",
                                                  {rt::STRING(OptionsText,
                                                              "Run VXNotes with CMD as a command line parameter to "
                                                              "see a list of command line options.")
                                                       .at(16, 56, 260)})
                                            .at(12, 46, 276, 24)
                                            .boxed(),
                                        rt::GROUP(NotesGroup, "Notes Utility",
                                                  {rt::STRING(NotesText1,
                                                              "This procedure creates an equate called \"VERSION\" "
                                                              "and increments the build number.  Each entry also "
                                                              "has a date, time, and comment.  Previous equates "
                                                              "and comments are commented out but remain.")
                                                       .at(16, 84, 260, 30),
                                                   rt::STRING(NotesText2,
                                                              "If added to the end of a project and called by "
                                                              "Brenoxa, it will send a DDE message indicating that "
                                                              "the compile is complete.  In this case, the window "
                                                              "will not display.")
                                                       .at(16, 116, 260, 30)})
                                            .at(12, 74, 276, 76)
                                            .boxed(),
                                    }),
                        })
                  .at(4, 14, 292, 144),
              rt::BUTTON(OKBUTTON, "&Ok").at(190, 164, 50, 14).isDefault(),
              rt::BUTTON(CANCELBUTTON, "&Cancel").at(244, 164, 50, 14),
          })};
};

void WorkLogWindow::offLook() {
  w.HIDE(VersionGroup);
  w.HIDE(AUTOINCREMENT);
  w.HIDE(FilePrompt);
  w.HIDE(FILENAME);
  w.HIDE(OKBUTTON);
  w.HIDE(CANCELBUTTON);
  note = "Update is turned off";
  w.set(0, rt::PROP_Timer, 100L);
}

void WorkLogWindow::onLook() {
  w.UNHIDE(VersionGroup);
  w.UNHIDE(AUTOINCREMENT);
  w.UNHIDE(FilePrompt);
  w.UNHIDE(FILENAME);
  w.UNHIDE(OKBUTTON);
  w.UNHIDE(CANCELBUTTON);
  note.clear();
  w.set(0, rt::PROP_Timer, 0L);
}

void WorkLogWindow::refreshStatus() {
  w.set(0, rt::PROP_StatusText, rt::FORMAT(ver, "@n05.2") + " " + rt::FORMAT(build, "@n04"), 1);
  w.set(0, rt::PROP_StatusText, rt::CLIP(fileName), 2);
  w.set(0, rt::PROP_StatusText, autoAtOpen == 1 ? "Auto" : "Manual", 3);
}

int WorkLogWindow::ok() {
  if (ver < 0 || ver > 99.99 || build < 0 || build > 9999) {
    rt::MESSAGE(T("The version must lie from 0.00 to 99.99 and the build from 0 to 9999."), T("Version"),
                rt::ICON_Exclamation, rt::BUTTON_OK);
    return Stay;
  }
  w.DISPLAY();
  const std::string newName = rt::CLIP(fileName);
  if (!newName.empty() && newName != nameAtOpen) {
    rt::PUTINI("FileName", "Name", newName, kSettings);
    log.load(newName);
  }
  line.note = rt::CLIP(oneLine(note.str()));
  const bool written = log.append([&](const std::vector<std::string>& now) {
    // A proposal left as it was is made again from the file as it is now.
    if (ver == proposedVer && build == proposedBuild) proposal(now, autoAtOpen == 1, ver, build);
    line.ver = ver;
    line.build = build;
    return line.text();
  });
  if (!written)
    rt::MESSAGE(rt::ERROR().empty() ? T("The log file could not be read:") + " " + log.name : fileProblem(log.name),
                std::nullopt, rt::ICON_Exclamation, rt::BUTTON_OK);
  rt::PUTINI("Status", "On", onOff == 1 ? "1" : "0", kSettings);
  rt::PUTINI("Status", "Auto Increment", autoIncrement == 1 ? "1" : "0", kSettings);
  return written ? Done : Failed;
}

int WorkLogWindow::run() {
  onAtOpen = onOff = rt::toLong(rt::GETINI("Status", "On", "1", kSettings));
  autoAtOpen = autoIncrement = rt::toLong(rt::GETINI("Status", "Auto Increment", "1", kSettings));
  std::string name = rt::GETINI("FileName", "Name", "", kSettings);
  if (rt::CLIP(name).empty()) {
    name = "Version.vxi";
    rt::PUTINI("FileName", "Name", name, kSettings);
  }
  fileName = name;
  nameAtOpen = rt::CLIP(name);
  log.load(nameAtOpen);
  proposal(log.lines, autoIncrement == 1, ver, build);
  proposedVer = ver;
  proposedBuild = build;
  line.added = dateAdded();
  w.OPEN();
  w.set(PathText, rt::PROP_Text, rt::SHORTPATH());
  w.set(VERSION, rt::PROP_Text, "Version: #.## .0004");
  if (onAtOpen != 1) {
    offLook();
  } else {
    w.set(0, rt::PROP_Timer, 0L);
    // The note is what a person comes to type.
    w.SELECT(VER_NOTE);
  }
  if (!log.readable)
    rt::MESSAGE(T("The log file could not be read:") + " " + log.name + "|" + fileProblem(log.name), std::nullopt,
                rt::ICON_Exclamation, rt::BUTTON_OK);
  refreshStatus();
  int status = Failed;
  // Without a display nobody answers the window: updates on take "&Ok", off close it.
  if (batchMode()) rt::POST(rt::EVENT_Accepted, onAtOpen == 1 ? OKBUTTON : CANCELBUTTON);
  while (w.ACCEPT()) {
    const long event = rt::EVENT(), field = rt::FIELD();
    if (event == rt::EVENT_CloseWindow) {
      // Any close is a Cancel: the file was not touched.
      if (onAtOpen != 1 || onOff != 1) status = Done;
      continue;
    }
    if (event == rt::EVENT_Timer) {
      if (onOff != 1 && ++timerEvents >= 3) {
        status = Done;
        rt::POST(rt::EVENT_CloseWindow);
      }
      continue;
    }
    if (event == rt::EVENT_Rejected && (field == VER_VER || field == VER_BUILD)) {
      if (field == VER_VER)
        ver = 0;
      else
        build = 0;
      w.DISPLAY(field);
      w.SELECT(field);
      continue;
    }
    if ((event == rt::EVENT_Accepted || event == rt::EVENT_NewSelection) && (field == VER_VER || field == VER_BUILD))
      refreshStatus();
    if (event != rt::EVENT_Accepted) continue;
    switch (field) {
      case ONOFF:
        if (onAtOpen != 1) onOff == 1 ? onLook() : offLook();
        break;
      case NEXT:
        w.SELECT(Sheet, 2);
        break;
      case BACK:
        w.SELECT(Sheet, 1);
        break;
      case OKBUTTON: {
        int r = ok();
        // Without a display nobody can mend the values: the run fails.
        if (r == Stay && !batchMode()) break;
        status = r == Stay ? Failed : r;
        w.BREAK();
        break;
      }
      case CANCELBUTTON:
        status = onAtOpen == 1 ? Failed : Done;
        w.BREAK();
        break;
    }
  }
  w.CLOSE();
  return status;
}

}  // namespace

int workLog() {
  WorkLogWindow window;
  return window.run();
}

}  // namespace vxcl
