// EDIT: the IDE INI editor window. Rows are edited in place in a list, moved,
// sorted, added and deleted in memory; "&Update File" writes the section back
// after copying the file to a dated backup.
#include "idetools/vxcl/inieditor.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "idetools/vxcl/ddelink.h"
#include "idetools/vxcl/vxcl.h"
#include "platform/rt/date.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/file.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/picture.h"
#include "platform/rt/queue.h"
#include "platform/rt/window.h"
#include "translation/lmstr.h"

namespace vxcl {
namespace inieditor {

bool isApplet(const std::string& appRef) {
  static const char* const slots[] = {"CWADM",    "CWADM.2", "CWASL.36", "CWASL.38", "CWASL.54",
                                      "CWEDT",    "CWBRW",   "CWCIF",    "CWGEN",    "CWGEN.1",
                                      "CWGEN.103", "CWPRJ",  "CWSCR",    "CWTTY"};
  const std::string want = rt::UPPER(rt::CLIP(rt::LEFT(appRef)));
  return !want.empty() && std::any_of(std::begin(slots), std::end(slots), [&](const char* s) { return want == s; });
}

namespace {

enum class Kind { Menus, Dialogs, Translations };

struct Section {
  const char* name;
  Kind kind;
  const char* headers;  // "|" between the columns' headers
  const char* applets;  // the applet combo's choices
};

const Section kSections[] = {
    {"User Menus", Kind::Menus, "Menu|AppRef|Command Line", "|CWedt|CWcif|CWprj|CWadm|CWgen|CWbrw|CWtty"},
    {"File Types", Kind::Dialogs, "Menu|Mask|AppRef|User Application", "|CWedt|CWcif|CWprj|CWadm|CWgen|CWbrw|CWtty"},
    {"Open Dialog", Kind::Dialogs, "Menu|Extension|AppRef|User Applications",
     "|CWedt|CWcif|CWprj|CWadm|CWgen|CWbrw|CWtty"},
    {"Pick Dialog", Kind::Dialogs, "Menu|Extension|AppRef|User Applications",
     "|CWedt|CWcif|CWprj|CWadm|CWgen|CWbrw|CWtty"},
    {"Setup Menu", Kind::Menus, "Menu|AppRef|User Application",
     "|CWedt|CWadm|CWadm.2|CWgen.1|CWscr|CWgen.103|CWasl.54|CWasl.38|CWasl.36"},
    {"Translations", Kind::Translations, "Source String|Replacement String", ""},
};

constexpr long kMaxRows = 1000;

std::string withoutAmpersands(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t bar; (bar = text.find(sep, start)) != std::string::npos; start = bar + 1)
    out.push_back(text.substr(start, bar - start));
  out.push_back(text.substr(start));
  return out;
}

bool isSeparator(const std::string& menu) {
  const std::string m = rt::CLIP(menu);
  return m == "-" || (m.size() >= 2 && m.substr(m.size() - 2) == "/-");
}

// A command line whose leading quote the INI read took away gets it back,
// with its closing quote when that went too, so it is written back balanced.
std::string restoredQuotes(std::string command) {
  command = rt::CLIP(rt::LEFT(command));
  if (rt::UPPER(command).find(".EXE\"") != std::string::npos && (command.empty() || command[0] != '"')) {
    command = "\"" + command;
    if (std::count(command.begin(), command.end(), '"') % 2) command += '"';
  }
  return command;
}

std::string stamp() {
  return rt::FORMAT(rt::TODAY(), "@d12").substr(2) + " " + rt::FORMAT(rt::CLOCK(), "@t5").substr(0, 6);
}

// The first name "<base> yymmdd hhmmss<ext>" that does not exist (a counter
// is added when one was made in the same second).
std::string backupName(const std::string& base, const std::string& ext) {
  const std::string name = base + " " + stamp();
  if (!rt::EXISTS(name + ext)) return name + ext;
  for (int n = 2;; ++n)
    if (!rt::EXISTS(name + "-" + std::to_string(n) + ext)) return name + "-" + std::to_string(n) + ext;
}

class Editor {
 public:
  explicit Editor(const CommandLine& cl)
      : ini_(cl.ide.iniFile), exeName_(cl.ide.exeName), translations_(translationFile()) {}
  int run();

 private:
  const Section& section() const { return kSections[section_]; }
  long lastColumn() const { return section().kind == Kind::Menus ? 3 : section().kind == Kind::Dialogs ? 4 : 2; }
  std::string cell(const Row& r, long column) const {
    switch (column) {
      case 1: return r.STR.clip();
      case 2: return r.P2.clip();
      case 3: return r.P3.clip();
      default: return r.P4.clip();
    }
  }
  void setCell(Row& r, long column, const std::string& v) {
    switch (column) {
      case 1: r.STR = v; break;
      case 2: r.P2 = v; break;
      case 3: r.P3 = v; break;
      default: r.P4 = v; break;
    }
  }
  // The AppRef and command-line columns of the section (0 for translations).
  long appRefColumn() const { return section().kind == Kind::Menus ? 2 : section().kind == Kind::Dialogs ? 3 : 0; }

  std::vector<Row> rows() const {
    std::vector<Row> out;
    for (long i = 1; i <= q_.RECORDS(); ++i) out.push_back(q_.entry(i));
    return out;
  }
  void setRows(std::vector<Row> rows);
  void load();
  void refresh();
  bool valid(const Row& r) const;
  bool offered(long row, long column) const;
  void beginEdit(long row, long column);
  bool storeEdit(bool leavingRow = true);
  bool mayLeave();
  void moveEdit(long row, long column);
  void keepEdit();
  // Takes the editor away; the list gets the focus back unless another cell is edited next.
  void endEdit(bool focusList = true);
  // Takes back the cell's own edit (Esc): what the row's other cells were
  // given stays. A row just added that is not complete without it is taken
  // back as a whole, so that no half-made entry (a program's AppRef without
  // its command line) reaches the INI file.
  void takeBackEdit();
  // Takes the editor away with nothing stored: its row goes, or the whole list.
  void dropEdit();
  bool askToLoad();
  bool update();
  bool updateIni();
  bool updateTranslations();
  void keySorts(std::vector<Row>& rows) const;

  std::string ini_, exeName_, translations_;
  rt::Queue<Row> q_{&Row::STR, &Row::P2, &Row::P3, &Row::P4};
  struct SectionRow {
    rt::String<40> display;
  };
  rt::Queue<SectionRow> sections_{&SectionRow::display};
  std::size_t section_ = 0;
  long loaded_ = 0;
  bool changed_ = false;
  long editRow_ = 0, editColumn_ = 0, editor_ = 0;
  bool newRow_ = false;
  bool changedBeforeAdd_ = false;  // what a new row taken back leaves the list as
  std::string editValue_;

  rt::Window w{
      rt::WINDOW("Clarion INI Editor")
          .at(0, 0, 400, 236)
          .center()
          .icon(kWindowIcon)
          .controls({
              rt::SHEET(Sheet,
                        {
                            rt::TAB(ListTab, "Items",
                                    {
                                        rt::LIST(SectionList).at(8, 20, 120).drop(6).from(sections_),
                                        rt::STRING(IniName, "").at(136, 22, 256),
                                        rt::LIST(List)
                                            .at(8, 36, 320, 160)
                                            .from(q_)
                                            .vscroll()
                                            .alrt(rt::MouseLeft)
                                            .alrt(rt::MouseLeft2)
                                            .alrt(rt::EnterKey),
                                        rt::BUTTON(AddButton, "&Add").at(334, 36, 56, 14),
                                        rt::BUTTON(ChangeButton, "&Change").at(334, 52, 56, 14),
                                        rt::BUTTON(DeleteButton, "&Delete").at(334, 68, 56, 14),
                                        rt::BUTTON(SortButton, "&Sort").at(334, 84, 56, 14),
                                        rt::BUTTON(UpButton, "Up").at(334, 100, 27, 14),
                                        rt::BUTTON(DownButton, "Down").at(363, 100, 27, 14),
                                        rt::BUTTON(DefaultButton, "D&efault").at(334, 116, 56, 14),
                                        rt::BUTTON(UpdateButton, "&Update File").at(334, 132, 56, 14),
                                        rt::BUTTON(CloseButton, "Cl&ose").at(334, 182, 56, 14),
                                        rt::STRING(RowCount, "").at(8, 200, 120),
                                        rt::BUTTON(NEXT, ">>").at(334, 200, 56, 14),
                                        rt::ENTRY(EditEntry, "@s255").hide(),
                                        rt::COMBO(EditCombo, "@s255").hide().drop(10),
                                    }),
                            rt::TAB(AboutTab, "About",
                                    {
                                        rt::STRING(VersionText, "").at(8, 22),
                                        rt::STRING(HelpText,
                                                   "Run VXCL with CMD as a command line parameter to see a list of "
                                                   "command line options.")
                                            .at(8, 40, 380),
                                        rt::BUTTON(BACK, "<<").at(334, 200, 56, 14),
                                    }),
                        })
                  .at(2, 2, 396, 232),
          })};
};

void Editor::keySorts(std::vector<Row>& rs) const {
  for (Row& r : rs)
    r.SORT = section().kind == Kind::Translations ? rt::UPPER(r.STR.clip())
                                                  : rt::UPPER(withoutAmpersands(r.STR.clip()));
  // A separator sorts with the item after it.
  for (std::size_t i = rs.size(); i-- > 0;)
    if (section().kind != Kind::Translations && rt::CLIP(rs[i].STR.clip()) == "-")
      rs[i].SORT = i + 1 < rs.size() ? rs[i + 1].SORT.clip() : "";
}

void Editor::setRows(std::vector<Row> rs) {
  long choice = w.CHOICE(List);
  q_.FREE();
  for (Row& r : rs) {
    static_cast<Row&>(q_) = r;
    q_.ADD();
  }
  if (q_.RECORDS()) w.SELECT(List, std::clamp(choice, 1L, q_.RECORDS()));
  refresh();
}

void Editor::load() {
  dropEdit();
  std::vector<Row> rs;
  const Section& s = section();
  if (s.kind == Kind::Translations) {
    lm::LMStr::File f;
    f.setName(translations_);
    if (rt::OPEN(f, 0x40)) {
      rt::SET(f);
      while (rt::NEXT(f)) {
        Row r;
        r.STR = f.rec.SOURCE.clip();
        r.P2 = f.rec.REPLACEMENT.clip();
        rs.push_back(r);
      }
      rt::CLOSE(f);
    }
  } else {
    const long all = rt::toLong(rt::GETINI("File Types", "All", "0", ini_));
    for (long n = 1; n <= kMaxRows; ++n) {
      const std::string entry = rt::GETINI(s.name, std::to_string(n), "", ini_);
      if (rt::CLIP(entry).empty()) break;
      Row r;
      r.NUM = n;
      std::size_t bar = entry.rfind('|');
      std::string left = bar == std::string::npos ? entry : entry.substr(0, bar);
      std::string appRef = bar == std::string::npos ? "" : entry.substr(bar + 1);
      std::string command =
          isApplet(appRef) || rt::CLIP(appRef).empty() ? "" : rt::GETINI("User Applications", appRef, "", ini_);
      if (s.kind == Kind::Menus) {
        r.STR = left;
        r.P2 = appRef;
        r.P3 = std::string(s.name) == "User Menus" ? restoredQuotes(command) : command;
      } else {
        std::size_t eq = left.rfind('=');
        r.STR = eq == std::string::npos ? left : left.substr(0, eq);
        r.P2 = eq == std::string::npos ? "" : left.substr(eq + 1);
        r.P3 = appRef;
        r.P4 = command;
        r.ALLFLAG = std::string(s.name) == "File Types" && n == all;
      }
      rs.push_back(r);
    }
  }
  keySorts(rs);
  loaded_ = static_cast<long>(rs.size());
  std::string format;
  const std::vector<std::string> headers = split(s.headers, '|');
  // Four columns share the list's width, so that the last is not cut off.
  const std::string width = headers.size() > 3 ? "78" : "90";
  for (const std::string& h : headers) format += width + "L(2)|M~" + T(h) + "~@s255@";
  w.set(List, rt::PROP_Format, format);
  setRows(rs);
  if (q_.RECORDS()) w.SELECT(List, 1);
  changed_ = false;
  refresh();
}

void Editor::refresh() {
  const long n = q_.RECORDS(), row = w.CHOICE(List);
  w.set(RowCount, rt::PROP_Text, std::to_string(n) + " " + T("Items"));
  const bool editingNew = editor_ && newRow_;
  for (long b : {AddButton, ChangeButton, SortButton, UpButton, DownButton, DefaultButton, UpdateButton})
    editingNew || (n == 0 && b != AddButton && b != UpdateButton) ? w.HIDE(b) : w.UNHIDE(b);
  if (row <= 1) w.HIDE(UpButton);
  if (row >= n) w.HIDE(DownButton);
  changed_ ? w.ENABLE(UpdateButton) : w.DISABLE(UpdateButton);
}

bool Editor::valid(const Row& r) const {
  if (rt::CLIP(r.STR.clip()).empty()) return false;
  if (section().kind == Kind::Translations) return true;
  if (rt::CLIP(r.P2.clip()).empty() && rt::CLIP(r.P3.clip()).empty()) return false;
  if (isSeparator(r.STR.clip())) return true;
  const long app = appRefColumn();
  const std::string appRef = rt::CLIP(cell(r, app));
  // The AppRef is an entry name of [User Applications].
  if (appRef.empty() || appRef.find_first_of("=[];") != std::string::npos) return false;
  return isApplet(appRef) || !rt::CLIP(cell(r, app + 1)).empty();
}

// Whether the row's cell can be edited: the command line of a dialog entry
// is offered only for a user application.
bool Editor::offered(long row, long column) const {
  if (row < 1 || row > q_.RECORDS() || column < 1 || column > lastColumn()) return false;
  if (section().kind != Kind::Dialogs || column != 4) return true;
  const std::string appRef = q_.entry(row).P3.clip();
  return !rt::CLIP(appRef).empty() && !isApplet(appRef);
}

void Editor::beginEdit(long row, long column) {
  if (!offered(row, column)) return;
  q_.GET(row);
  if (section().kind == Kind::Dialogs && column == 2 && q_.ALLFLAG) {
    rt::MESSAGE(T("This mask is used for filtering all records and cannot be changed."), T("All Mask"),
                rt::ICON_Exclamation, rt::BUTTON_OK);
    return;
  }
  const long app = appRefColumn();
  editRow_ = row;
  editColumn_ = column;
  editor_ = column == app ? EditCombo : EditEntry;
  editValue_ = cell(q_, column);
  if (editor_ == EditCombo) w.set(EditCombo, rt::PROP_From, section().applets);
  w.setUse(editor_, editValue_);
  const bool commandColumn = app && column == app + 1;
  w.set(editor_, rt::PROP_Tip, commandColumn ? T("Press AltDown to select a file") : std::string());
  w.set(List, rt::PROP_Edit, editor_, column);
  w.set(editor_, rt::PROP_Touched, 1L);
  // Enter is taken here too, so that it stores a value the editor holds
  // without a keystroke (one picked with Alt+Down) as it stores a typed one.
  for (long k : {rt::EscKey, rt::EnterKey, rt::TabKey, rt::ShiftKey(rt::TabKey), rt::UpKey, rt::DownKey})
    w.ALERT_CONTROL(editor_, k);
  // Alt+Down picks the file to run only in the command line; in the AppRef
  // combo it opens the combo's own list.
  if (commandColumn) w.ALERT_CONTROL(editor_, rt::AltKey(rt::DownKey));
  else w.UNALERT_CONTROL(editor_, rt::AltKey(rt::DownKey));
  w.SELECT(editor_);
  refresh();
}

// Stores the edited value; false while a new row that is being left is not
// valid yet (moving between its columns is not leaving it).
bool Editor::storeEdit(bool leavingRow) {
  if (!editor_) return true;
  w.UPDATE(editor_);
  q_.GET(editRow_);
  setCell(q_, editColumn_, rt::CLIP(editValue_));
  Row r = q_;
  std::vector<Row> one{r};
  keySorts(one);
  static_cast<Row&>(q_).SORT = one[0].SORT.clip();
  q_.PUT();
  changed_ = true;
  return !leavingRow || mayLeave();
}

// Whether the row being edited may be left: a new row once it is complete,
// from when on it counts as new no more.
bool Editor::mayLeave() {
  if (newRow_ && !valid(q_.entry(editRow_))) return false;
  newRow_ = false;
  return true;
}

// Completes the cell being edited and opens the cell at (row, column), as
// Tab, Shift+Tab, Up, Down and a click on a cell do; where no cell opens
// (before the first column or past the last, a command line an applet does
// not take, past the first or last row) the edit ends. A new row that is
// not complete cannot be left: its edit goes on where it was.
void Editor::moveEdit(long row, long column) {
  if (!editor_) return;
  storeEdit(false);
  // Asked once the value is stored: the AppRef just typed decides whether
  // its command line is offered.
  const bool opens = offered(row, column);
  if ((!opens || row != editRow_) && !mayLeave()) {
    keepEdit();
    return;
  }
  endEdit(!opens);
  if (opens) {
    w.SELECT(List, row);
    beginEdit(row, column);
  }
}

// The edit goes on in its cell with the text, caret and selection it had:
// a click on the list took the focus and the highlight from it.
void Editor::keepEdit() {
  w.SELECT(List, editRow_);
  if (editor_ == EditEntry)
    w.SELECT(editor_, w.getLong(editor_, rt::PROP_SelStart), w.getLong(editor_, rt::PROP_SelEnd));
  else
    w.SELECT(editor_);
  refresh();
}

void Editor::endEdit(bool focusList) {
  if (!editor_) return;
  w.set(List, rt::PROP_Edit, 0L, editColumn_);
  editor_ = 0;
  if (focusList) w.SELECT(List, editRow_);
  refresh();
}

void Editor::takeBackEdit() {
  const long row = editRow_;
  endEdit();
  if (!newRow_) return;
  newRow_ = false;
  q_.GET(row);
  if (!valid(q_)) {
    q_.DELETE();
    changed_ = changedBeforeAdd_;
    if (q_.RECORDS()) w.SELECT(List, std::min(row, q_.RECORDS()));
  }
  refresh();
}

void Editor::dropEdit() {
  if (editor_) w.set(List, rt::PROP_Edit, 0L, editColumn_);
  editor_ = 0;
  newRow_ = false;
}

bool Editor::askToLoad() {
  if (!changed_) return true;
  return rt::MESSAGE(T("The list has been changed and will be overwritten.") + "|" +
                         T("Do yo want to load the new selection?"),
                     T("List Changed"), rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO) == rt::BUTTON_YES;
}

bool Editor::update() {
  if (editor_ && !storeEdit()) return false;
  endEdit();
  return section().kind == Kind::Translations ? updateTranslations() : updateIni();
}

bool Editor::updateIni() {
  if (rt::MESSAGE(T("The current INI file will be copied to a date and time stamped backup and then updated.") +
                      "||" + T("Clarion should be closed.") + "|" + T("Do you want to proceed?"),
                  T("Update File"), rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO) != rt::BUTTON_YES)
    return false;
  if (ideRunning(exeName_) && !waitForClose(exeName_, T("Update Items in Clarion INI File"))) return false;
  std::string base = ini_;
  if (rt::UPPER(base).size() >= 4 && rt::UPPER(base).substr(base.size() - 4) == ".INI") base.resize(base.size() - 4);
  const std::string backup = backupName(base, ".ini");
  if (!rt::COPY(ini_, backup)) {
    rt::MESSAGE(T("The INI file could not be copied; nothing was changed.") + "|" + rt::errorMessage(), T("Update File"),
                rt::ICON_Exclamation, rt::BUTTON_OK);
    return false;
  }
  rt::clearError();
  const std::vector<Row> rs = rows();
  const long count = static_cast<long>(rs.size());
  const long app = appRefColumn();
  // The whole section in one write under the file's lock: a USERMENU or MENU
  // run beside the editor, or a kill during the update, never leaves the
  // lists half old and half new.
  rt::editINI(ini_, [&](rt::IniEdit& file) {
    bool ok = true;
    for (long d = 1; d <= std::max(count, loaded_); ++d) {
      std::string entry;
      if (d <= count) {
        const Row& r = rs[static_cast<std::size_t>(d - 1)];
        entry = section().kind == Kind::Menus
                    ? r.STR.clip() + "|" + r.P2.clip()
                    : rt::CLIP(r.STR.clip()) + "=" + rt::CLIP(r.P2.clip()) + "|" + r.P3.clip();
        if (r.ALLFLAG) ok = file.put("File Types", "All", std::to_string(d)) && ok;
        const std::string appRef = rt::CLIP(cell(r, app)), command = rt::CLIP(cell(r, app + 1));
        if (!appRef.empty() && !isApplet(appRef) && !command.empty())
          ok = file.put("User Applications", appRef, command) && ok;
      }
      ok = file.put(section().name, std::to_string(d), entry) && ok;
    }
    return ok;
  });
  if (rt::ERRORCODE()) {
    rt::MESSAGE(T("The INI file could not be written:") + " " + rt::errorMessage() + "|" + T("The backup holds the original:") +
                    " " + backup,
                T("Update File"), rt::ICON_Exclamation, rt::BUTTON_OK);
    return false;
  }
  rt::MESSAGE(rt::UPPER(ini_) + "||" + T("The original INI file has been saved to the date time stamped file:") + "|" +
                  rt::UPPER(backup),
              T("Update Completed"), rt::ICON_Asterisk, rt::BUTTON_OK);
  loaded_ = count;
  changed_ = false;
  refresh();
  return true;
}

bool Editor::updateTranslations() {
  if (rt::MESSAGE(T("The Translation file will be copied to a date and time stamped backup and then updated."),
                  T("Update File"), rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO) != rt::BUTTON_YES)
    return false;
  // The file keeps one record per source: a second row for a source would be lost.
  std::set<std::string> sources;
  for (const Row& r : rows()) {
    if (!sources.insert(r.STR.clip()).second) {
      rt::MESSAGE(T("The source string is in the list twice:") + " " + r.STR.clip(), T("Update File"),
                  rt::ICON_Exclamation, rt::BUTTON_OK);
      return false;
    }
  }
  std::string folder = translations_;
  std::size_t slash = folder.find_last_of("\\/");
  folder = slash == std::string::npos ? "" : folder.substr(0, slash + 1);
  if (!rt::copyDataFile(translations_, backupName(folder + "VXCLLang", ".tps"))) {
    rt::MESSAGE(T("The file could not be copies. Update canceled."), T("Update File"), rt::ICON_Exclamation,
                rt::BUTTON_OK);
    return false;
  }
  lm::LMStr::File f;
  f.setName(translations_);
  if (!rt::OPEN(f, 0x12)) {
    rt::MESSAGE(T("The filel cold not be opened for exclusive access. Update canceled."), T("Update File"),
                rt::ICON_Exclamation, rt::BUTTON_OK);
    return false;
  }
  bool ok = rt::LOGOUT(1, {&f});
  ok = ok && rt::EMPTY(f);
  for (const Row& r : rows()) {
    if (!ok) break;
    f.rec.SOURCE = r.STR.clip();
    f.rec.REPLACEMENT = r.P2.clip();
    ok = rt::ADD(f);
  }
  if (ok) {
    ok = rt::COMMIT();
  } else {
    rt::ROLLBACK();
  }
  rt::CLOSE(f);
  if (!ok) {
    rt::MESSAGE(T("The filel cold not be opened emptied. Update canceled."), T("Update File"), rt::ICON_Exclamation,
                rt::BUTTON_OK);
    return false;
  }
  changed_ = false;
  refresh();
  return true;
}

int Editor::run() {
  w.OPEN();
  translator().TRANSLATE(&w);
  w.set(IniName, rt::PROP_Text, ini_);
  w.set(VersionText, rt::PROP_Text, T("Version") + " #.## .0004");
  for (const Section& s : kSections) {
    if (s.kind == Kind::Translations && translations_.empty()) continue;
    sections_.display = T(s.name);
    sections_.ADD();
  }
  w.SELECT(SectionList, 1);
  load();
  while (w.ACCEPT()) {
    const long event = rt::EVENT(), field = rt::FIELD();
    if (event == rt::EVENT_CloseWindow) {
      // The cell being edited is completed first. A new row that is not
      // complete even so could never be written: closing takes it back as
      // Esc does and goes on, so that the window always closes (or asks
      // about the changes before it) and never keeps the keys from the cell.
      if (editor_ && !storeEdit()) {
        takeBackEdit();
        // Asked about earlier changes, the person sees the list without the
        // row taken back: the close is asked for again once the window
        // shows it so.
        if (changed_) {
          rt::POST(rt::EVENT_CloseWindow);
          rt::CYCLE();
          continue;
        }
      }
      endEdit();
      if (!changed_) continue;
      long answer = rt::MESSAGE(T("The list has been changed. To you want to save your changes?"), T("Close"),
                                rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO | rt::BUTTON_CANCEL);
      // Yes closes only once the changes are saved.
      if (answer == rt::BUTTON_CANCEL || (answer == rt::BUTTON_YES && !update())) rt::CYCLE();
      continue;
    }
    // A pick from the drop list arrives as accepted; moving through it as a new selection.
    if ((event == rt::EVENT_NewSelection || event == rt::EVENT_Accepted) && field == SectionList) {
      const long choice = w.CHOICE(SectionList);
      if (choice == static_cast<long>(section_) + 1) continue;
      if (!askToLoad()) {
        w.SELECT(SectionList, static_cast<long>(section_) + 1);
        continue;
      }
      section_ = static_cast<std::size_t>(choice - 1);
      load();
      continue;
    }
    // A click on the list while a cell is edited took the focus there: the
    // edit completes, or goes on, as the click's key decides (below).
    if (editor_ && w.FOCUS() == List &&
        ((event == rt::EVENT_Accepted && field == editor_) || (event == rt::EVENT_NewSelection && field == List)))
      continue;
    if (event == rt::EVENT_NewSelection && field == List) {
      if (editor_ && w.CHOICE(List) != editRow_) {
        if (!storeEdit()) {
          w.SELECT(List, editRow_);
          continue;
        }
        endEdit();
      }
      refresh();
      continue;
    }
    if (event == rt::EVENT_AlertKey && field == List && editor_ &&
        (rt::KEYCODE() == rt::MouseLeft || rt::KEYCODE() == rt::MouseLeft2)) {
      // A click on another cell while one is edited completes that one and
      // opens the cell clicked, as Tab does; a click off the rows completes
      // the edit; a click on the cell edited (a double click that opened
      // it) leaves the edit as it is.
      const long row = w.getLong(List, rt::PROPLIST_MouseDownRow);
      const long column = w.getLong(List, rt::PROPLIST_MouseDownField);
      const bool onCell = w.getLong(List, rt::PROPLIST_MouseDownZone) == rt::LISTZONE_Field && row >= 1 && column >= 1;
      if (onCell && row == editRow_ && column == editColumn_) keepEdit();
      else moveEdit(onCell ? row : editRow_, onCell ? column : 0);
      continue;
    }
    if (event == rt::EVENT_AlertKey && field == List) {
      if (rt::KEYCODE() != rt::MouseLeft) beginEdit(w.CHOICE(List), std::max(1L, w.getLong(List, rt::PROP_Column)));
      continue;
    }
    if (event == rt::EVENT_AlertKey && field == editor_) {
      const long key = rt::KEYCODE(), row = editRow_, column = editColumn_;
      if (key == rt::EscKey) {
        takeBackEdit();
        continue;
      }
      if (key == rt::AltKey(rt::DownKey)) {
        w.UPDATE(editor_);
        if (rt::FILEDIALOG(T("File to Run"), rt::AnyRef(editValue_), "Executable (*.exe)|*.exe|All (*.*)|*.*"))
          w.DISPLAY(editor_);
        continue;
      }
      // Tab and Shift+Tab move along the row, Up and Down to the same
      // column of the row above or below; Enter ends the edit.
      if (key == rt::TabKey || key == rt::ShiftKey(rt::TabKey))
        moveEdit(row, key == rt::TabKey ? column + 1 : column - 1);
      else if (key == rt::UpKey || key == rt::DownKey)
        moveEdit(key == rt::UpKey ? row - 1 : row + 1, column);
      else
        moveEdit(row, 0);
      continue;
    }
    if (event == rt::EVENT_Accepted && field == editor_) {
      if (storeEdit()) endEdit();
      continue;
    }
    if (event != rt::EVENT_Accepted) continue;
    const long row = w.CHOICE(List);
    switch (field) {
      case AddButton: {
        Row r;
        r.NUM = q_.RECORDS() ? 0 : 1;
        for (long i = 1; i <= q_.RECORDS(); ++i) r.NUM = std::max(r.NUM, q_.entry(i).NUM + 1);
        static_cast<Row&>(q_) = r;
        q_.ADD();
        w.SELECT(List, q_.RECORDS());
        newRow_ = true;
        changedBeforeAdd_ = changed_;
        beginEdit(q_.RECORDS(), 1);
        break;
      }
      case ChangeButton:
        beginEdit(row, std::max(1L, w.getLong(List, rt::PROP_Column)));
        break;
      case DeleteButton: {
        // Only a row that is there is asked about: an emptied list keeps its
        // old choice, and the buffer the row it last read.
        if (row < 1 || row > q_.RECORDS()) break;
        q_.GET(row);
        if (rt::ERRORCODE()) break;
        if (q_.ALLFLAG) {
          rt::MESSAGE(T("This record is used for filtering all records. It cannot be deleted."), T("All Entry"),
                      rt::ICON_Exclamation, rt::BUTTON_OK);
          break;
        }
        if (rt::MESSAGE(T("Are you sure you want to delete the item") + ": " + q_.STR.clip() + "?",
                        T("Delete Record"), rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO) != rt::BUTTON_YES)
          break;
        dropEdit();
        q_.DELETE();
        changed_ = true;
        if (q_.RECORDS()) w.SELECT(List, std::min(row, q_.RECORDS()));
        refresh();
        break;
      }
      case UpButton:
      case DownButton: {
        std::vector<Row> rs = rows();
        const long other = field == UpButton ? row - 1 : row + 1;
        if (row < 1 || other < 1 || other > static_cast<long>(rs.size())) break;
        std::swap(rs[static_cast<std::size_t>(row - 1)], rs[static_cast<std::size_t>(other - 1)]);
        keySorts(rs);
        setRows(rs);
        w.SELECT(List, other);
        changed_ = true;
        refresh();
        break;
      }
      case SortButton:
      case DefaultButton: {
        std::vector<Row> rs = rows();
        if (field == SortButton)
          std::stable_sort(rs.begin(), rs.end(), [](const Row& a, const Row& b) { return a.SORT.clip() < b.SORT.clip(); });
        else
          std::stable_sort(rs.begin(), rs.end(), [](const Row& a, const Row& b) { return a.NUM < b.NUM; });
        setRows(rs);
        changed_ = true;
        refresh();
        break;
      }
      case UpdateButton:
        update();
        break;
      case NEXT:
        w.SELECT(Sheet, 2);
        break;
      case BACK:
        w.SELECT(Sheet, 1);
        break;
      case CloseButton:
        rt::POST(rt::EVENT_CloseWindow);
        break;
    }
  }
  w.CLOSE();
  return Done;
}

}  // namespace
}  // namespace inieditor

int commandEdit(CommandLine& cl) {
  cl.takeVersionAt(2);
  if (!findIde(cl)) return Failed;
  if (batchMode()) {
    rt::MESSAGE(T("The INI editor needs a display."), T("Clarion INI Editor"), rt::ICON_Exclamation, rt::BUTTON_OK);
    return Failed;
  }
  inieditor::Editor editor(cl);
  return editor.run();
}

}  // namespace vxcl
