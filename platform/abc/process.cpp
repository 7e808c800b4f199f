#include "platform/abc/process.h"

#include "platform/abc/errors.h"
#include "platform/abc/filemanager.h"
#include <chrono>

#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/windowbackend.h"

namespace abc {

// ---- ProcessClass ----

void ProcessClass::Init(rt::View& view, RelationManager& primary, long pctControl, long& thermometer,
                        long estimate) {
  View = &view;
  Primary = &primary;
  PctControl = pctControl;
  Thermometer = &thermometer;
  estimate_ = estimate;
  RecordsProcessed = 0;
  PercentProgress = 0;
  thermometer = 0;
}

void ProcessClass::Kill() {
  if (View && View->isOpen()) rt::CLOSE(*View);
}

void ProcessClass::AddSortOrder(rt::Key* key) { order_ = key; }

bool ProcessClass::SetFilter(std::string_view expression) {
  filter_.emplace(expression);
  return filter_->ok();
}

void ProcessClass::Reset() {
  if (View->isOpen()) rt::CLOSE(*View);
  if (order_) View->order(*order_);
  if (!ranges_.empty()) View->rangeCurrent(static_cast<int>(ranges_.size()));
  if (filter_) View->filter([this] { return filter_->test(); });
  auto setRange = [this] {
    if (ranges_.empty()) return;
    rt::CLEAR(View->file());
    for (auto& r : ranges_) r();
  };
  setRange();
  rt::OPEN(*View);
  RecordsToProcess = estimate_ ? estimate_ : rt::RECORDS(*View);
  setRange();
  rt::SET(*View);
  RecordsProcessed = 0;
  shownPercent_ = -1;
  UpdateProgress();
}

long ProcessClass::Next() {
  for (;;) {
    if (!rt::NEXT(*View)) {
      // The end of the records, or a file that could not be read: a read
      // error stops the walk instead of passing for its end.
      long code = rt::ERRORCODE();
      if (code == rt::err::BadRec || code == rt::err::NoRec || code == 0) return Level_Notify;
      ErrorClass& e = owner_ && owner_->Errors ? *owner_->Errors : defaultErrorManager();
      e.ThrowFile(Msg::RecordNotFound, rt::NAME(View->file()));
      return Level_Fatal;
    }
    ++RecordsProcessed;
    UpdateProgress();
    long v = owner_ ? owner_->ValidateRecord() : ValidateRecord();
    if (v == Record_OK) return Level_Benign;
  }
}

void ProcessClass::UpdateProgress() {
  long total = RecordsToProcess > 0 ? RecordsToProcess : 1;
  PercentProgress = RecordsProcessed >= total ? 100 : RecordsProcessed * 100 / total;
  if (Thermometer) *Thermometer = PercentProgress;
  if (PercentProgress == shownPercent_) return;
  shownPercent_ = PercentProgress;
  if (owner_ && owner_->window && owner_->window->isOpen() && PctControl)
    owner_->window->set(PctControl, rt::PROP_Text, std::to_string(PercentProgress) + "% Completed");
}

// ---- ReportManager ----

void ReportManager::Init(ProcessClass& process) {
  Process = &process;
  process.owner_ = this;
  if (!window || !window->isOpen()) Open(ProgressWindow);
  window->set(0, rt::PROP_Text, "Processing Records");
  if (process.PctControl) window->set(process.PctControl, rt::PROP_Text, "0% Completed");
  window->set(0, rt::PROP_Timer, Timer);
  AddItem(Progress_Cancel, RequestCancelled);
  started_ = ended_ = completed_ = readFailed_ = false;
  RecordsTaken = 0;
  // The walk starts at once, not at the first tick.
  rt::POST(rt::EVENT_Timer);
}

long ReportManager::Kill() {
  if (long r = WindowManager::Kill()) return r;
  if (Process) Process->Kill();
  return Level_Benign;
}

long ReportManager::TakeWindowEvent() {
  if (rt::EVENT() == rt::EVENT_Timer && Process && !ended_) {
    takeBatch();
    return Level_Benign;
  }
  return WindowManager::TakeWindowEvent();
}

void ReportManager::takeBatch() {
  if (!started_) {
    started_ = true;
    Process->Reset();
  }
  // Without a window on a screen the walk runs to its end at once. With one,
  // records are read for a slice of at most half the timer's interval, and
  // the walk goes on at once after the events that came in meanwhile: the
  // window answers between slices and no tick is waited for while there is work.
  const bool shown = rt::backend() != nullptr;
  const auto slice = std::chrono::milliseconds(Timer * 10 / 2);
  const auto began = std::chrono::steady_clock::now();
  for (;;) {
    if (long next = Process->Next(); next != Level_Benign) {
      if (next == Level_Fatal) {
        readFailed_ = true;
        return endWalk();
      }
      if (RecordsTaken == 0) TakeNoRecords();
      completed_ = true;
      return endWalk();
    }
    ++RecordsTaken;
    long level = TakeRecord();
    if (level == Level_Notify || level == Level_Fatal) {
      completed_ = level == Level_Notify;
      return endWalk();
    }
    if (shown && SliceEndsForTest && SliceEndsForTest(RecordsTaken)) break;
    if (shown && std::chrono::steady_clock::now() - began >= slice) break;
  }
  rt::POST(rt::EVENT_Timer);
}

void ReportManager::endWalk() {
  ended_ = true;
  if (window && window->isOpen()) window->set(0, rt::PROP_Timer, 0L);
  rt::POST(rt::EVENT_CloseWindow);
}

void ReportManager::TakeNoRecords() {
  ErrorClass& e = Errors ? *Errors : defaultErrorManager();
  e.Throw(Msg::NoRecords);
}

}  // namespace abc
