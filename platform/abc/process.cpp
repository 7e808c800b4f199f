#include "platform/abc/process.h"

#include "platform/abc/errors.h"
#include "platform/abc/filemanager.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"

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
    if (!rt::NEXT(*View)) return Level_Notify;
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
  started_ = ended_ = completed_ = false;
  RecordsTaken = 0;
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
  auto began = rt::clock().nowMs();
  for (long k = 0; k < RecordsPerCycle; ++k) {
    if (Process->Next() != Level_Benign) {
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
  }
  auto took = rt::clock().nowMs() - began;
  if (took * 2 < Timer * 10)
    RecordsPerCycle = RecordsPerCycle < 5000 ? RecordsPerCycle * 2 : RecordsPerCycle;
  else if (took > Timer * 10 && RecordsPerCycle > 1)
    RecordsPerCycle /= 2;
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
