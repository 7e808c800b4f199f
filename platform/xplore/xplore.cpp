/*
 * Adds column sorting, filtering, hiding, moving, printing and CSV export to a browse's list
 * control, working on the list's live format string rather than on a copy. Every layout action
 * reads the current format with format(), changes its columns and writes it back through
 * formatText, which names each column's queue field so that fieldOf and columnOf can map between
 * shown position and field after any move. TakeEvent turns header clicks into SortBy or the popup
 * Menu, and Menu dispatches to the actions. Restore reads the layout, hidden widths and sort from
 * the INI file, and Kill writes them back in the same forms; Init must run before either.
 */
#include "platform/xplore/xplore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/abc/ini.h"
#include "platform/abc/popup.h"
#include "platform/abc/translator.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/picture.h"
#include "platform/rt/report.h"
#include "platform/rt/string.h"
#include "platform/rt/window.h"
#include "platform/win/newfile.h"

namespace xplore {

namespace {

std::string number(long n) { return std::to_string(n); }

// A CSV cell: quoted when it holds a separator, a quote or a line break.
std::string csvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    // Doubles each embedded quote, so a"b becomes "a""b" once wrapped; text with no separator,
    // quote or line break was already returned unquoted above.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string trimmed(std::string s) {
  // Cuts the text to rt::clipLength, then drops leading spaces; an all-blank string yields an
  // empty one.
  s.resize(rt::clipLength(s));
  std::size_t lead = s.find_first_not_of(' ');
  return lead == std::string::npos ? std::string() : s.substr(lead);
}

}  // namespace

// Builds each column as width, alignment, optional (indent), modifiers, optional ~header~ with its
// own alignment and (indent), optional picture followed by @, and #field#. For example, width 80,
// align L, indent 2, header Name, no modifiers, no picture and field 3 give 80L(2)~Name~#3#.
std::string formatText(const std::vector<rt::ListColumn>& columns) {
  std::string out;
  for (const auto& c : columns) {
    out += number(c.width) + c.align;
    if (c.indent) out += "(" + number(c.indent) + ")";
    out += c.modifiers;
    if (c.hasHeader) {
      out += "~" + c.header + "~";
      if (c.headerAlign) out += std::string(1, c.headerAlign) + "(" + number(c.headerIndent) + ")";
    }
    if (!c.picture.empty()) out += c.picture + "@";
    out += "#" + number(c.field) + "#";
  }
  return out;
}

void XploreClass::Init(abc::WindowManager& wm, long listFeq, abc::BrowseClass& browse, std::string iniFile,
                       std::string procedure, std::string listName) {
  wm_ = &wm;
  browse_ = &browse;
  list_ = listFeq;
  ini_ = std::move(iniFile);
  procedure_ = std::move(procedure);
  listName_ = std::move(listName);
  // The filter reads the typed text and the column's field through bound
  // names: what a person types never becomes part of the expression.
  rt::BIND(boundName("Text"), [this] { return rt::Value::ofText(filterText_); });
  // Both lambdas capture this, so the object must stay alive until Kill unbinds the names; with no
  // file field chosen, Field reads as an empty string.
  rt::BIND(boundName("Field"), [this] { return rt::Value::ofText(filterField_.bound() ? filterField_.get() : ""); });
  // Restore needs the list's format, so it runs here only when the window is already open;
  // otherwise nothing is restored until Restore is called.
  if (wm.window && wm.window->isOpen()) Restore();
}

// Parses the list's current PROP_Format on every call, so each action sees the layout as it stands
// now, including changes made by earlier actions.
rt::ListFormat XploreClass::format() const { return rt::parseListFormat(wm_->window->get(list_, rt::PROP_Format)); }

void XploreClass::setFormat(const std::vector<rt::ListColumn>& columns) {
  wm_->window->set(list_, rt::PROP_Format, formatText(columns));
}

// Maps a 1-based shown column to its queue field; a column outside 1 to the column count gives 0,
// which callers treat as no field.
long XploreClass::fieldOf(long column) const {
  auto f = format();
  if (column < 1 || column > static_cast<long>(f.columns.size())) return 0;
  return f.columns[static_cast<std::size_t>(column - 1)].field;
}

// Returns the 1-based position of the first column showing the field, or 0 when none does; Restore
// uses it to drop saved fields the list no longer has.
long XploreClass::columnOf(long field) const {
  auto f = format();
  for (std::size_t i = 0; i < f.columns.size(); ++i)
    if (f.columns[i].field == field) return static_cast<long>(i) + 1;
  return 0;
}

void XploreClass::Restore() {
  abc::IniClass ini;
  ini.Init(ini_);
  std::string saved = ini.Fetch(procedure_, iniKey("Format"));
  // Applied only when the current list has no groups; the check below also rejects a saved layout
  // with groups, and compares fields as sorted lists so that a reordered layout still matches.
  if (!saved.empty() && format().groups.empty()) {
    // Only a layout of the same columns: the program's list may have changed since.
    auto now = format(), then = rt::parseListFormat(saved);
    auto fields = [](const rt::ListFormat& f) {
      std::vector<long> v;
      for (const auto& c : f.columns) v.push_back(c.field);
      std::sort(v.begin(), v.end());
      return v;
    };
    if (then.groups.empty() && fields(now) == fields(then)) wm_->window->set(list_, rt::PROP_Format, saved);
  }
  // Rebuilt from comma-separated field:width pairs, so 3:80,5:40 gives (3,80) and (5,40); an entry
  // without a colon, with a field the list lacks, or with a width of 0 or less is skipped.
  hidden_.clear();
  std::string widths = ini.Fetch(procedure_, iniKey("Hidden"));
  for (std::size_t at = 0; at < widths.size();) {
    std::size_t comma = widths.find(',', at), colon = widths.find(':', at);
    if (comma == std::string::npos) comma = widths.size();
    if (colon < comma) {
      long field = std::atol(widths.substr(at, colon - at).c_str());
      long width = std::atol(widths.substr(colon + 1, comma - colon - 1).c_str());
      if (columnOf(field) && width > 0) hidden_.push_back({field, width});
    }
    // After the last entry comma equals the string's size, so at passes the end and the loop
    // stops.
    at = comma + 1;
  }
  std::string sort = ini.Fetch(procedure_, iniKey("Sort"));
  if (!sort.empty()) {
    bool descending = sort[0] == '-';
    // A leading - means descending, + or no sign ascending, so -5 sorts field 5 descending; SortBy
    // runs only when some column still names the field, and it records the sort itself.
    long field = std::atol(sort.c_str() + (sort[0] == '-' || sort[0] == '+' ? 1 : 0));
    if (long column = columnOf(field)) SortBy(column, descending);
  }
}

void XploreClass::SetAlerts() {
  // Alerts both mouse buttons on the list so that their clicks arrive as EVENT_AlertKey, which
  // TakeEvent checks for.
  if (!wm_ || !wm_->window) return;
  wm_->window->ALERT_CONTROL(list_, rt::MouseLeft);
  wm_->window->ALERT_CONTROL(list_, rt::MouseRight);
}

long XploreClass::TakeEvent() {
  // Anything but an alerted mouse click on this list's header is returned as Level_Benign and left
  // for other components.
  if (!wm_ || !wm_->window || rt::FIELD() != list_ || rt::EVENT() != rt::EVENT_AlertKey) return abc::Level_Benign;
  long key = rt::KEYCODE();
  if (key != rt::MouseLeft && key != rt::MouseRight) return abc::Level_Benign;
  rt::Window& w = *wm_->window;
  if (w.getLong(list_, rt::PROPLIST_MouseDownZone) != rt::LISTZONE_Header) return abc::Level_Benign;
  long column = w.getLong(list_, rt::PROPLIST_MouseDownField);
  if (key == rt::MouseLeft) {
    long field = fieldOf(column);
    // A left click sorts ascending unless the column's field is already the sort field, in which
    // case it flips direction: sorted on field 4 ascending, a click gives descending and the next
    // one ascending again.
    SortBy(column, field && field == sortField_ ? !descending_ : false);
  } else {
    Menu(column);
  }
  return abc::Level_Notify;  // the browse never sees a click on the header
}

void XploreClass::Kill() {
  // Saves the format as it stands, the hidden widths in the field:width form Restore parses, and
  // the sort as -field or +field (blank when unsorted), then removes the names Init bound.
  if (!wm_ || !wm_->window) return;
  abc::IniClass ini;
  ini.Init(ini_);
  ini.Update(procedure_, iniKey("Format"), wm_->window->get(list_, rt::PROP_Format));
  std::string widths;
  for (auto [field, width] : hidden_) widths += (widths.empty() ? "" : ",") + number(field) + ":" + number(width);
  ini.Update(procedure_, iniKey("Hidden"), widths);
  ini.Update(procedure_, iniKey("Sort"), sortField_ ? (descending_ ? "-" : "+") + number(sortField_) : "");
  rt::UNBIND(boundName("Text"));
  rt::UNBIND(boundName("Field"));
}

bool XploreClass::SortBy(long column, bool descending) {
  // The remembered sort changes only after the browse accepts it, so a failed sort or a column
  // with no field leaves SortedColumn as it was.
  long field = fieldOf(column);
  if (!field || !browse_->SortByColumn(field, descending)) return false;
  sortField_ = field;
  descending_ = descending;
  return true;
}

void XploreClass::OriginalOrder() {
  // Clearing the remembered sort makes Kill save a blank sort value.
  sortField_ = 0;
  descending_ = false;
  browse_->ClearColumnSort();
}

bool XploreClass::Hide(long column) {
  auto f = format();
  // Refused on a grouped list, on an out-of-range column, or on a column already hidden at width
  // 0.
  if (!f.groups.empty() || column < 1 || column > static_cast<long>(f.columns.size())) return false;
  auto& c = f.columns[static_cast<std::size_t>(column - 1)];
  if (c.width == 0) return false;
  // The last column shown stays: a list with none would be lost to the person.
  long shown = std::count_if(f.columns.begin(), f.columns.end(), [](const rt::ListColumn& k) { return k.width > 0; });
  if (shown <= 1) return false;
  // The width is kept in hidden_ so that ShowAll can give it back; the column itself stays in the
  // format with width 0.
  hidden_.push_back({c.field, c.width});
  c.width = 0;
  setFormat(f.columns);
  return true;
}

void XploreClass::ShowAll() {
  auto f = format();
  if (!f.groups.empty()) return;
  // Each column still at width 0 takes the first width recorded for its field; later duplicates
  // are skipped because the width is no longer 0. hidden_ is emptied even for fields no longer in
  // the list.
  for (auto& c : f.columns)
    for (auto [field, width] : hidden_)
      if (c.field == field && c.width == 0) c.width = width;
  hidden_.clear();
  setFormat(f.columns);
}

bool XploreClass::Move(long column, long by) {
  auto f = format();
  long to = column + by;
  long n = static_cast<long>(f.columns.size());
  // The target must also be a real position, so moving the first column left or the last one right
  // fails, as does a move by 0.
  if (!f.groups.empty() || column < 1 || column > n || to < 1 || to > n || by == 0) return false;
  auto from = f.columns.begin() + (column - 1);
  auto c = std::move(*from);
  f.columns.erase(from);
  // After the erase the vector is one shorter, but to-1 is at most n-1, still a valid insert
  // point: column 2 moved by -1 is taken from index 1 and put at index 0.
  f.columns.insert(f.columns.begin() + (to - 1), std::move(c));
  setFormat(f.columns);
  return true;
}

bool XploreClass::Filter(long column, std::string_view text) {
  // Trimmed first, so a blank entry clears the filter.
  filterText_ = trimmed(std::string(text));
  if (filterText_.empty()) {
    filterField_ = rt::AnyRef();
    // The filter is cleared with an empty expression under the same XPLORE id that setting it
    // uses.
    browse_->SetFilter("", "XPLORE");
  } else {
    long field = fieldOf(column);
    filterField_ = field ? browse_->FileFieldOf(field) : rt::AnyRef();
    // A column with no field, or a field the browse cannot map to a file field, makes the call
    // fail.
    if (!filterField_.bound()) return false;
    // Keeps records whose field contains the typed text in any case, by INSTRING over the
    // upper-cased bound values; the expression text stays the same whatever is typed.
    browse_->SetFilter("INSTRING(UPPER(" + boundName("Text") + "), UPPER(" + boundName("Field") + "), 1, 1)", "XPLORE");
  }
  browse_->ResetSort(true);
  return true;
}

std::vector<std::vector<std::string>> XploreClass::table(bool headers) {
  auto f = format();
  std::vector<std::vector<std::string>> rows;
  if (headers) {
    rows.emplace_back();
    for (const auto& c : f.columns)
      if (c.width > 0) rows.back().push_back(c.header);
  }
  browse_->ForEachRecord([&] {
    rows.emplace_back();
    for (const auto& c : f.columns) {
      if (c.width == 0) continue;
      // A column whose field has no file field gives an empty cell; other values pass through the
      // column's picture when it has one, then are trimmed.
      std::string value = browse_->FileFieldOf(c.field).bound() ? browse_->FileFieldOf(c.field).get() : std::string();
      rows.back().push_back(trimmed(c.picture.empty() ? value : rt::FORMAT(value, c.picture)));
    }
  });
  return rows;
}

bool XploreClass::Export(const std::string& path) { return writeExport(path) == 0; }

// Written as every file of a person's is: a new file renamed over the old
// one, keeping its mode; a read-only file is refused.
int XploreClass::writeExport(const std::string& path) {
  // An empty path fails with ENOENT before any row is built.
  if (path.empty()) return ENOENT;
  std::string text;
  for (const auto& row : table(true)) {
    for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "," : "") + csvCell(row[i]);
    // Rows end in CR LF and cells are joined by commas, each quoted only when csvCell needs it.
    text += "\r\n";
  }
  win::NewFile out;
  // Returns the first nonzero error from starting or writing the new file, otherwise what commit
  // returns.
  if (int e = out.begin(rt::diskPath(path))) return e;
  if (int e = win::writeFully(out.fd(), text)) return e;
  return out.commit();
}

void XploreClass::Print() {
  auto rows = table(true);
  if (rows.empty()) return;
  // Each column as wide as its widest text, two blanks apart.
  std::vector<std::size_t> widths;
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (widths.size() <= i) widths.push_back(0);
      // Widths come from every row, heading included; all rows have the same cell count because
      // table drops the same hidden columns from each.
      widths[i] = std::max(widths[i], row[i].size());
    }
  auto line = [&](const std::vector<std::string>& row) {
    std::string s;
    // Pads each cell to its column's width plus two spaces, then clips the trailing blanks: with
    // widths 5 and 3, the cells ab and x give ab, five spaces, then x.
    for (std::size_t i = 0; i < row.size(); ++i) s += row[i] + std::string(widths[i] - row[i].size() + 2, ' ');
    return s.substr(0, rt::clipLength(s));
  };
  enum { Head = 1, HeadLine, Detail, DetailLine };
  rt::String<255> text;
  std::string heading = line(rows.front());
  // The report title is the window's own text; the heading sits in the header band, and each
  // detail line prints whatever text holds when PRINT is called.
  rt::Report r(rt::REPORT(wm_->window->get(0, rt::PROP_Text))
                   .at(500, 500, 7500, 10000)
                   .controls({
                       rt::HEADER(Head, {rt::STRING(HeadLine, heading).at(0, 0)}),
                       rt::DETAIL(Detail, {rt::STRING(DetailLine, "@s255").at(0, 0).use(text)}),
                   }));
  r.OPEN();
  // Starts at 1 because rows[0] is the heading already placed in the header band.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    text = line(rows[i]);
    r.PRINT(Detail);
  }
  r.CLOSE();
  // Where a PDF went, or why nothing was printed.
  if (const std::string notice = rt::printNotice(r.printed()); !notice.empty())
    rt::MESSAGE(notice, wm_->window->get(0, rt::PROP_Text), r.printed().ok ? rt::ICON_Asterisk : rt::ICON_Exclamation);
}

// Shows a modal entry box and loops on its events until OK or Cancel is accepted; if the loop ends
// any other way, ok stays false and the cancel marker is returned.
std::string XploreClass::askText(const std::string& title, const std::string& prompt) const {
  enum { Prompt = 1, Text, Ok, Cancel };
  rt::String<80> typed;
  rt::Window w(rt::WINDOW(title).at(0, 0, 200, 50).center().modal().controls({
      rt::PROMPT(Prompt, prompt).at(4, 6),
      rt::ENTRY(Text, "@s80").at(60, 4, 136).use(typed),
      rt::BUTTON(Ok, "&OK").at(100, 30, 45, 14).isDefault(),
      rt::BUTTON(Cancel, "Cancel").at(150, 30, 45, 14),
  }));
  bool ok = false;
  w.OPEN();
  // With no translator the window's texts stay as written.
  if (wm_->Translator) wm_->Translator->TranslateWindow(&w);
  while (w.ACCEPT()) {
    if (rt::EVENT() != rt::EVENT_Accepted) continue;
    if (rt::FIELD() == Ok) {
      ok = true;
      break;
    }
    if (rt::FIELD() == Cancel) break;
  }
  w.CLOSE();
  return ok ? typed.str() : std::string("\x1b");  // Esc: cancelled, apart from a blank that clears
}

void XploreClass::Menu(long column) {
  abc::PopupClass p;
  p.Init(*wm_->window, wm_->Translator);
  // AddItem returns an identifier for each item and Ask returns the chosen one, so the chain below
  // compares against these; the - entries are separators.
  const std::string ascending = p.AddItem("Sort &Ascending"), descending = p.AddItem("Sort &Descending"),
                    original = p.AddItem("&Original Order");
  p.AddItem("-");
  const std::string filter = p.AddItem("&Filter...");
  p.AddItem("-");
  const std::string hide = p.AddItem("&Hide Column"), showAll = p.AddItem("&Show All Columns"),
                    left = p.AddItem("Move Column &Left"), right = p.AddItem("Move Column &Right");
  p.AddItem("-");
  const std::string print = p.AddItem("&Print..."), exportTo = p.AddItem("&Export...");
  std::string chosen = p.Ask();
  if (chosen == ascending) SortBy(column, false);
  else if (chosen == descending) SortBy(column, true);
  else if (chosen == original) OriginalOrder();
  else if (chosen == filter) {
    std::string text = askText("Filter", "Contains:");
    // The escape string marks a cancel; a blank entry still reaches Filter and clears the filter.
    if (text != "\x1b") Filter(column, text);
  } else if (chosen == hide) Hide(column);
  else if (chosen == showAll) ShowAll();
  else if (chosen == left) Move(column, -1);
  else if (chosen == right) Move(column, 1);
  else if (chosen == print) Print();
  else if (chosen == exportTo) {
    rt::String<260> file;
    // The suggested name is list.csv when no list name was given, otherwise the procedure's name
    // with .csv.
    file = listName_.empty() ? std::string("list.csv") : procedure_ + ".csv";
    if (rt::FILEDIALOG("Export", file, "CSV files|*.csv|All files|*.*", rt::FILE_Save)) {
      const std::string name = trimmed(file.str());
      if (int e = writeExport(name)) {
        // EACCES can have other causes, so the file is checked for being read-only to choose
        // between that message and the general error text.
        const bool readOnly = e == EACCES && win::readOnlyFile(rt::diskPath(name));
        rt::MESSAGE("The list could not be written to " + name + ": " +
                        (readOnly ? std::string("it is read-only") : win::fileErrorText(e)),
                    "Export", rt::ICON_Exclamation);
      }
    }
  }
}

}  // namespace xplore
