#pragma once
// The list features of the browse pack. A person sorts a browse's list by a
// column with a click on its header (a second click sorts the other way), and
// from the header's right-click menu sorts, filters on a text in the column,
// hides, shows and moves columns, prints the list and exports it to a CSV
// file. The columns as the person left them and the sort are kept per
// procedure and list in an INI file.
//
//   xplore::XploreClass xp;
//   xp.Init(*this, LIST, brw, "lmev.INI", "EnvB", "?Browse:1");
//   AddItem(xp);   // before the browse, so that the header's clicks are its own
//   ...            // the window manager's Kill calls xp.Kill(), which saves the settings
//
// A sort keeps the browse's range: the range's fields stay first in the order.

#include <string>
#include <string_view>
#include <vector>

#include "platform/abc/browse.h"
#include "platform/abc/windowmanager.h"
#include "platform/rt/anyref.h"
#include "platform/rt/listformat.h"

namespace xplore {

class XploreClass : public abc::WindowComponent {
 public:
  void Init(abc::WindowManager& wm, long listFeq, abc::BrowseClass& browse, std::string iniFile,
            std::string procedure, std::string listName);
  // Puts the saved columns and sort back (Init calls it when the window is open).
  void Restore();
  void SetAlerts() override;
  long TakeEvent() override;
  void Kill() override;

  // The menu's actions; `column` counts the list's columns as shown, from 1.
  bool SortBy(long column, bool descending);
  void OriginalOrder();
  bool Hide(long column);
  void ShowAll();
  bool Move(long column, long by);
  // Only the records whose column holds the text (any case); blank: all.
  bool Filter(long column, std::string_view text);
  // Every record of the browse, as the visible columns show them, with their
  // headers first. The file is written beside and renamed into place
  // (win::NewFile); a read-only file is not written.
  bool Export(const std::string& path);
  // The same rows as a report sent to the printer.
  void Print();
  // The right-click menu over a column's header, as the person chose from it.
  void Menu(long column);

  long SortedColumn() const { return sortField_; }  // the queue field sorted on, 0: the browse's own order
  bool SortedDescending() const { return descending_; }

 private:
  // Export's work: 0 or the errno of the failure (EACCES for a read-only file).
  int writeExport(const std::string& path);
  rt::ListFormat format() const;
  void setFormat(const std::vector<rt::ListColumn>& columns);
  long fieldOf(long column) const;
  long columnOf(long field) const;
  std::string askText(const std::string& title, const std::string& prompt) const;
  std::vector<std::vector<std::string>> table(bool headers);
  std::string iniKey(std::string_view what) const { return listName_ + " " + std::string(what); }
  // The names the filter's expression reads, one pair per list of the thread.
  std::string boundName(std::string_view what) const { return "XPLORE" + std::to_string(list_) + ":" + std::string(what); }

  abc::WindowManager* wm_ = nullptr;
  abc::BrowseClass* browse_ = nullptr;
  long list_ = 0;
  std::string ini_, procedure_, listName_;
  long sortField_ = 0;
  bool descending_ = false;
  std::vector<std::pair<long, long>> hidden_;  // (queue field, width) of the hidden columns
  std::string filterText_;                      // what the person typed to filter on
  rt::AnyRef filterField_;                      // the file field the filter looks in
};

// The text of a list's columns as FORMAT takes it; each column names its
// queue field, so that the columns may stand in any order.
std::string formatText(const std::vector<rt::ListColumn>& columns);

}  // namespace xplore
