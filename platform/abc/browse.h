#pragma once
// The browse: a list control over one page of a view's records, held in a
// queue (one row per record, each row's record position kept by the browse).
// It is a window component: the window manager hands it every event first.
//
//   abc::BrowseClass brw;
//   brw.Init(ListFeq, queue, view, relate, *this);          // in the procedure's Init
//   brw.AddSortOrder(&step, &file.KName);
//   brw.AddLocator(&locator);
//   brw.AddRange(rec.Group, groupVariable);                 // or AddRange(rec.Group, parentRelate)
//   brw.SetFilter("UPPER(CON:City) <> 'X'");                 // AND-ed with the named filters
//   brw.AddField(rec.Name, queue.Name);
//   brw.InsertControl = Insert; ...; brw.AskProcedure = 1;   // updates through Run(1, request)
//
// Every forced reset re-evaluates the range values and the filters and loads
// the page again around the record the list showed (or the record in the
// buffer after ResetFromFile). In file-loaded mode the whole result is loaded at once.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/abc/toolbar.h"
#include "platform/abc/windowmanager.h"
#include "platform/rt/anyref.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/queue.h"
#include "platform/rt/view.h"

namespace abc {

class BrowseClass;
class RelationManager;
class PopupClass;

// How the scroll bar's thumb follows the sort order: for a text key by its
// leading characters, for a number key by its value. The options are kept
// for the presentation; the browse places its thumb by the row's share of the list.
class StepClass {
 public:
  virtual ~StepClass() = default;
  long Controls = 0, SortOrder = 0;
  void Init(long controls, long sortOrder = 0) {
    Controls = controls;
    SortOrder = sortOrder;
  }
};
class StepStringClass : public StepClass {};
class StepLongClass : public StepClass {};

// Positions the list on what the user types while the list has the focus.
class LocatorClass {
 public:
  virtual ~LocatorClass() = default;
  // field: the sort key's first component; caseSensitive: how it is compared
  // (by default as the sort key compares it).
  void Init(rt::AnyRef field, std::optional<bool> caseSensitive = std::nullopt) {
    Field = field;
    caseRule_ = caseSensitive;
  }
  rt::AnyRef Field;
  std::string Text;  // what the locator looks for
  // A typed key: true when the locator took it and the list must be positioned on Text.
  virtual bool TakeKey(long keycode) = 0;
  virtual void Reset() { Text.clear(); }
  virtual bool CaseSensitive(bool keyDefault) const { return caseRule_.value_or(keyDefault); }

 private:
  std::optional<bool> caseRule_;
};

// Each character typed goes to the first record whose key begins with it
// (compared as the key compares: a capital finds capitals on a
// case-sensitive key).
class StepLocatorClass : public LocatorClass {
 public:
  bool TakeKey(long keycode) override;
};

// Typed characters accumulate (backspace takes the last one off); the list
// goes to the first record whose key is at or after the text.
class IncrementalLocatorClass : public LocatorClass {
 public:
  bool TakeKey(long keycode) override;
};

class BrowseClass : public WindowComponent {
 public:
  // Toolbar buttons the browse answers (routed to it by a ToolbarClass).
  enum : long {
    Tb_Insert = Toolbar_Insert, Tb_Change, Tb_Delete, Tb_Select, Tb_Bottom, Tb_Top, Tb_PageDown, Tb_PageUp, Tb_Down, Tb_Up,
  };
  enum ResetMode : long { Reset_Queue = 1, Reset_Done = 2 };

  long ListControl = 0;
  long SelectControl = 0, InsertControl = 0, ChangeControl = 0, DeleteControl = 0;
  long AskProcedure = 0;  // the number given to the window manager's Run(number, request)
  bool Selecting = false; // the window was asked for a record (SelectRecord)
  bool FileLoaded = false;
  long Items = 10;        // rows a page holds (a file-loaded list pages by the rows it shows)
  bool NoRecords() const { return rows_.empty(); }  // the list holds no record
  rt::View* View = nullptr;
  RelationManager* Primary = nullptr;
  WindowManager* Window = nullptr;
  LocatorClass* Locator = nullptr;
  PopupClass* Popup = nullptr;  // shown on a right click in the list
  StepClass* Step = nullptr;
  long QueryControl = 0;        // the query button, the list target's locate button
  // The toolbar that drives the list, and the list's target in it (both set
  // by AddToolbarTarget; the target lives until Kill).
  ToolbarClass* Toolbar = nullptr;
  ToolbarListBoxClass* ToolbarItem = nullptr;

  template <class R>
  void Init(long listControl, rt::Queue<R>& q, rt::View& view, RelationManager& primary, WindowManager& wm) {
    queue_ = &q;
    qAdd_ = [&q] { q.ADD(); };
    qFree_ = [&q] { q.FREE(); };
    qGet_ = [&q](long row) { q.GET(row); };
    qPut_ = [&q] { q.PUT(); };
    init(listControl, view, primary, wm);
  }
  // The sort order: its key, its step. One per browse.
  void AddSortOrder(StepClass* step, rt::Key* key);
  void AddLocator(LocatorClass* l) { Locator = l; }
  // The next key component is kept to the value's current content, read at each forced reset.
  void AddRange(rt::AnyRef field, rt::AnyRef value);
  // The key's leading components are kept to the linking fields of the parent's current record.
  void AddRange(RelationManager& parent);
  // A file field shown (or kept hidden) in a queue field.
  void AddField(rt::AnyRef fileField, rt::AnyRef queueField) { fields_.push_back({fileField, queueField}); }
  // The base filter and the named ones (a blank expression removes a named filter): all AND-ed.
  bool SetFilter(std::string_view expression, std::string_view name = "");
  // The text the filters failed on, empty when they are valid.
  std::string FilterError() const { return filterError_; }
  // Registers a list-box target of this browse (its buttons copied) with the
  // toolbar for the list control, and makes the list the toolbar's target.
  void AddToolbarTarget(ToolbarClass& toolbar);

  // ---- steps a procedure overrides ----
  // Builds the view's filter from the base and named filters; called at each forced reset.
  virtual void ApplyFilter();
  // The queue buffer from the record buffer.
  virtual void SetQueueRecord();
  // Reloads the page (Reset_Queue: around the current row).
  virtual void ResetQueue(long mode = Reset_Queue);
  // The order and filter again, then the page reloaded.
  virtual void ResetSort(bool force = true);
  void SetAlerts() override;
  virtual long TakeNewSelection();
  virtual long TakeKey();
  // The record of the highlighted row into the record buffer (false when none).
  // The record is left there for the caller: a browse whose HoldFile gives
  // the buffer back takes its own copy of it here.
  virtual bool UpdateViewRecord();
  // The next reset loads the page around the record in the buffer.
  virtual void ResetFromFile();
  // Highlights the row whose record is in the buffer after a reload.
  virtual void PostNewSelection();
  virtual void Ask(long request);
  // The window takes the highlighted record and ends (select mode).
  virtual void TakeSelect();
  // A scroll event of the list (scroll bar, wheel); false for any other
  // event. The wheel moves the rows under the highlight, the rest move the
  // highlight.
  virtual bool TakeScroll(long event);
  // A toolbar button: 3001-3010.
  virtual bool TakeToolbarButton(long control);

  // ---- WindowComponent ----
  void Kill() override;
  void Reset(bool force) override;
  long TakeEvent() override;
  void Update() override;
  void UpdateWindow() override;

  // Held around each of the browse's own uses of its file's record buffer
  // and position (a page, a walk, a new record's priming): a browse over a
  // file that other threads use through the same buffer gives back what
  // keeps them out meanwhile. Nothing by default.
  virtual std::shared_ptr<void> HoldFile() { return nullptr; }

  // The highlighted row, 0 when the list is empty.
  long CurrentChoice() const { return current_; }

  // A sort by one column of the list: the file field that queue field
  // (1-based) shows, after the range's fields and before the rest of the sort
  // order's key; false when the column shows no file field. The list loads
  // again from the top. ClearColumnSort goes back to the key's order.
  bool SortByColumn(long queueField, bool descending);
  // The file field a queue field (1-based) is filled from; unbound when none.
  rt::AnyRef FileFieldOf(long queueField) const;
  void ClearColumnSort();
  // Each record of the browse, in its order and range, with the queue's
  // buffer filled from it; the buffer and the file's record are restored after.
  void ForEachRecord(const std::function<void()>& f);
  // The record position of a row (1-based).
  std::string RowPosition(long row) const;

 private:
  void init(long listControl, rt::View& view, RelationManager& primary, WindowManager& wm);
  void openView();
  // Loads a page beginning at the record (moved back when the walk ends
  // before the page is full); keepRow highlights that row, else the record's.
  void loadFrom(std::optional<std::string> position, long keepRow);
  // The position `n` records away (as far as the walk goes).
  std::string walk(const std::string& from, long n);
  void primeRange();
  // The position of the first record of the walk that matches (the buffer holds the record while asked).
  std::optional<std::string> findInWalk(const std::function<bool(const std::string&)>& match);
  void scroll(long rows);
  void scrollPage(long rows);
  long page() const;
  void toEnd(bool last);
  void locate();
  void highlight(long row);
  void refreshButtons();

  struct Field {
    rt::AnyRef file, queue;
  };
  struct Range {
    rt::AnyRef field, value;
  };
  rt::QueueBase* queue_ = nullptr;
  std::function<void()> qAdd_, qFree_, qPut_;
  std::function<void(long)> qGet_;
  std::vector<Field> fields_;
  std::vector<Range> ranges_;
  RelationManager* rangeParent_ = nullptr;
  rt::Key* key_ = nullptr;
  std::string columnOrder_;  // the view's order while the list is sorted by a column
  std::optional<rt::Expression> baseFilter_;
  std::map<std::string, rt::Expression> namedFilters_;
  std::string filterError_;
  long countWalk(const std::string* upTo, long index = -1, std::string* at = nullptr);
  void placeThumb();
  void toThumb();
  std::vector<std::string> rows_;  // record position of each queue row
  long current_ = 0;
  std::optional<std::string> startAt_;  // ResetFromFile: load around this record
  bool loaded_ = false;
  std::unique_ptr<ToolbarListBoxClass> ownToolbarItem_;
};

}  // namespace abc
