#pragma once
// The process skeleton: a window manager with a progress window that walks a
// view record by record on the window's timer, so that the window stays
// responsive and its Cancel button stops the walk between records.
//
//   struct Upcase : abc::ReportManager {
//     abc::ProcessClass process;
//     long Init() override {
//       if (long r = ReportManager::Init()) return r;
//       ... open the files ...
//       process.Init(view, relate, Progress_PctText, Thermometer);
//       process.AddSortOrder(&file.KName);
//       ReportManager::Init(process);   // the progress window, its timer and Cancel
//       return Level_Benign;
//     }
//     long TakeRecord() override {
//       long level = ReportManager::TakeRecord();
//       ... the record's work ...
//       return level;
//     }
//   };
//
// The walk starts at once and, when no window is on a screen (no backend),
// runs to its end in one go; on a screen it reads for half a timer interval
// at a time and goes on as soon as the events that came meanwhile are
// handled, so the window answers and no tick is waited for. Next skips what ValidateRecord
// refuses, TakeRecord gets each record (Level_Notify ends the walk,
// Level_Fatal stops it; so does a record that cannot be read, reported
// through the error manager), and a TakeRecord may call process.Next() itself to
// pull the records that belong to the current one. At the end of the walk the
// window closes by itself (TakeNoRecords first when no record was taken); the
// response is what the procedure set, RequestCancelled when none. Cancel
// stops the walk, keeps what was done, and Kill still runs.

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/abc/windowmanager.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/file.h"
#include "platform/rt/view.h"

namespace abc {

class ReportManager;

class ProcessClass {
 public:
  virtual ~ProcessClass() = default;

  rt::View* View = nullptr;
  RelationManager* Primary = nullptr;
  long PctControl = 0;
  long* Thermometer = nullptr;  // 0..100
  long RecordsToProcess = 0;    // the estimate given, else the view's count
  long RecordsProcessed = 0;    // read so far, whether taken or not
  long PercentProgress = 0;

  // estimate: the number of records expected (0: count them).
  void Init(rt::View& view, RelationManager& primary, long pctControl, long& thermometer, long estimate = 0);
  virtual void Kill();
  // The order of the walk: a key, or file order when none.
  void AddSortOrder(rt::Key* key = nullptr);
  // Limits the walk to records whose next key component equals the value: a
  // variable is read when the walk starts, a constant is kept.
  template <class F, class V>
  void AddRange(F& field, V&& value) {
    if constexpr (std::is_lvalue_reference_v<V>)
      ranges_.push_back([&field, &value] { field = value; });
    else
      ranges_.push_back([&field, v = std::decay_t<V>(std::move(value))] { field = v; });
  }
  // A filter expression over bound names, evaluated for each record.
  bool SetFilter(std::string_view expression);
  // Starts the walk from the beginning.
  virtual void Reset();
  // Reads the next record that ValidateRecord accepts: Level_Benign, or
  // Level_Notify at the end.
  virtual long Next();
  // Record_OK, or why the record is skipped.
  virtual long ValidateRecord() { return Record_OK; }
  // The progress shown: the thermometer and "N% Completed".
  void UpdateProgress();

 private:
  friend class ReportManager;
  ReportManager* owner_ = nullptr;
  rt::Key* order_ = nullptr;
  std::vector<std::function<void()>> ranges_;
  std::optional<rt::Expression> filter_;
  long estimate_ = 0;
  long shownPercent_ = -1;
};

class ReportManager : public WindowManager {
 public:
  enum { Progress_Thermometer = 1, Progress_UserString, Progress_PctText, Progress_Cancel };

  ProcessClass* Process = nullptr;
  long Thermometer = 0;
  long Timer = 10;  // hundredths of a second
  long RecordsTaken = 0;
  rt::Window ProgressWindow{rt::WINDOW("Processing Records").at(0, 0, 142, 59).center().timer(0).controls({
      rt::GROUP(0, "", {}).at(4, 0, 134, 42),
      rt::PROGRESS(Progress_Thermometer).at(15, 15, 111, 12).range(0, 100).use(Thermometer),
      rt::STRING(Progress_UserString, "").at(8, 3, 126, 10).center(),
      rt::STRING(Progress_PctText, "").at(8, 30, 126, 10).center(),
      rt::BUTTON(Progress_Cancel, "Cancel").at(45, 42, 50, 15),
  })};

  long Init() override { return WindowManager::Init(); }
  // Binds the process; opens the progress window unless the procedure opened
  // its own, titles it "Processing Records", starts its timer and adds the
  // Cancel button (RequestCancelled).
  void Init(ProcessClass& process);
  long Kill() override;
  long TakeWindowEvent() override;
  // The skeleton's record step: gives Level_Benign.
  virtual long TakeRecord() { return Level_Benign; }
  // Asks the process (its filter step) by default.
  virtual long ValidateRecord() { return Process ? Process->ValidateRecord() : Record_OK; }
  // The walk found nothing to take: the error manager's "no records" message.
  virtual void TakeNoRecords();
  // The walk ran to its end: out of records, or a record ended it with
  // Level_Notify (not stopped by Level_Fatal, not cancelled).
  bool WalkCompleted() const { return completed_; }
  // The walk stopped on a record that could not be read.
  bool ReadFailed() const { return readFailed_; }

  // For tests: when set, called on the walking thread after each record taken
  // in a walk on a screen, with the number taken so far; true ends the slice
  // there, as its time running out does. A test holds the walk at a known
  // record this way and acts on the window before the walk goes on.
  static inline std::function<bool(long taken)> SliceEndsForTest;

 private:
  void takeBatch();
  void endWalk();
  bool started_ = false;
  bool ended_ = false;
  bool completed_ = false;
  bool readFailed_ = false;
};

}  // namespace abc
