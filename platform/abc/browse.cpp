#include "platform/abc/browse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/abc/errors.h"
#include "platform/abc/filemanager.h"
#include "platform/abc/popup.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/string.h"
#include "platform/rt/windowbackend.h"
#include "platform/win/chars.h"

namespace abc {

namespace {

bool printable(long keycode) { return keycode >= 0x20 && keycode < 0x7F; }

// Upper case as a NOCASE key compares: through the code page.
std::string upper(const std::string& s) { return win::CharUpperA(s); }

std::string rstrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Keys the list takes while it has the focus.
constexpr long kNavigation[] = {rt::UpKey, rt::DownKey, rt::PgUpKey, rt::PgDnKey, rt::HomeKey,
                                rt::EndKey, rt::EnterKey, rt::BSKey, rt::InsertKey, rt::DeleteKey, rt::MouseRight};

}  // namespace

// ---- locators ----

bool StepLocatorClass::TakeKey(long keycode) {
  if (!printable(keycode) || keycode == ' ') return false;
  Text = std::string(1, static_cast<char>(keycode));
  return true;
}

bool IncrementalLocatorClass::TakeKey(long keycode) {
  if (keycode == rt::BSKey) {
    if (Text.empty()) return false;
    Text.pop_back();
    return true;
  }
  if (!printable(keycode)) return false;
  Text += static_cast<char>(keycode);
  return true;
}

// ---- the browse ----

void BrowseClass::init(long listControl, rt::View& view, RelationManager& primary, WindowManager& wm) {
  ListControl = listControl;
  View = &view;
  Primary = &primary;
  Window = &wm;
  Selecting = wm.Request == SelectRecord;
  rows_.clear();
  current_ = 0;
  loaded_ = false;
  wm.AddItem(*this);
}

void BrowseClass::AddSortOrder(StepClass* step, rt::Key* key) {
  Step = step;
  key_ = key;
}

void BrowseClass::AddRange(rt::AnyRef field, rt::AnyRef value) { ranges_.push_back({field, value}); }

void BrowseClass::AddRange(RelationManager& parent) { rangeParent_ = &parent; }

bool BrowseClass::SetFilter(std::string_view expression, std::string_view name) {
  bool blank = rstrip(std::string(expression)).empty();
  if (name.empty()) {
    if (blank) {
      baseFilter_.reset();
      return true;
    }
    rt::Expression e(expression);
    if (!e.ok()) return filterError_ = std::string(expression), false;
    baseFilter_.emplace(std::move(e));
  } else {
    std::string key = upper(std::string(name));
    if (blank) {
      namedFilters_.erase(key);
      return true;
    }
    rt::Expression e(expression);
    if (!e.ok()) return filterError_ = std::string(expression), false;
    namedFilters_.insert_or_assign(key, std::move(e));
  }
  filterError_.clear();
  return true;
}

void BrowseClass::ApplyFilter() {
  if (!baseFilter_ && namedFilters_.empty()) {
    View->filter(nullptr);
    return;
  }
  View->filter([this] {
    if (baseFilter_ && !baseFilter_->test()) return false;
    for (auto& [name, f] : namedFilters_)
      if (!f.test()) return false;
    return true;
  });
}

void BrowseClass::primeRange() {
  if (rangeParent_) rangeParent_->PrimeChildLinks(*Primary);
  for (auto& r : ranges_) r.field.set(r.value.get());
}

void BrowseClass::openView() {
  auto hold = HoldFile();
  if (View->isOpen()) rt::CLOSE(*View);
  if (!columnOrder_.empty()) View->set(rt::PROP_Order, columnOrder_);
  else if (key_) View->order(*key_);
  int components = static_cast<int>(ranges_.size());
  if (rangeParent_) components += rangeParent_->PrimeChildLinks(*Primary);
  for (auto& r : ranges_) r.field.set(r.value.get());
  View->rangeCurrent(components);
  ApplyFilter();
  rt::OPEN(*View);
}

rt::AnyRef BrowseClass::FileFieldOf(long queueField) const {
  const void* at = queue_ ? queue_->fieldAddress(queueField) : nullptr;
  auto field = std::find_if(fields_.begin(), fields_.end(), [at](const Field& f) { return at && f.queue.address() == at; });
  return field == fields_.end() ? rt::AnyRef() : field->file;
}

bool BrowseClass::SortByColumn(long queueField, bool descending) {
  rt::AnyRef field = FileFieldOf(queueField);
  if (!field.bound() || !View) return false;
  rt::File& file = View->file();
  const rt::Layout& layout = file.layout();
  auto offset = static_cast<const char*>(field.address()) - file.record();
  int leaf = offset < 0 ? -1 : layout.leafAt(static_cast<std::size_t>(offset));
  if (leaf < 0) return false;
  std::vector<rt::Key::Component> parts, keyParts;
  if (key_) keyParts = key_->components();
  std::size_t ranged = ranges_.size();
  if (rangeParent_) ranged += static_cast<std::size_t>(rangeParent_->PrimeChildLinks(*Primary));
  for (std::size_t i = 0; i < ranged && i < keyParts.size(); ++i) parts.push_back(keyParts[i]);
  parts.push_back({leaf, descending});
  for (const auto& k : keyParts)
    if (std::none_of(parts.begin(), parts.end(), [&](const rt::Key::Component& p) { return p.field == k.field; }))
      parts.push_back(k);
  std::string order;
  for (const auto& p : parts) {
    if (!order.empty()) order += ",";
    order += (p.descending ? "-" : "+") + layout.fields[static_cast<std::size_t>(p.field)].label;
  }
  columnOrder_ = order;
  ResetSort(true);
  return true;
}

void BrowseClass::ClearColumnSort() {
  columnOrder_.clear();
  ResetSort(true);
}

void BrowseClass::ForEachRecord(const std::function<void()>& f) {
  if (!View) return;
  auto hold = HoldFile();
  rt::File& file = View->file();
  std::string saved(file.record(), file.layout().length);
  if (!View->isOpen()) openView();
  primeRange();
  rt::SET(*View);
  while (rt::NEXT(*View)) {
    SetQueueRecord();
    f();
  }
  std::memcpy(file.record(), saved.data(), saved.size());
  if (current_ > 0) qGet_(current_);
}

std::string BrowseClass::RowPosition(long row) const {
  return row >= 1 && row <= static_cast<long>(rows_.size()) ? rows_[static_cast<std::size_t>(row - 1)] : std::string();
}

void BrowseClass::SetQueueRecord() {
  for (auto& f : fields_) f.queue.set(f.file.get());
}

void BrowseClass::loadFrom(std::optional<std::string> position, long keepRow) {
  auto hold = HoldFile();
  // Ranges read the buffer when the walk starts: keep the record the user has in it.
  rt::File& f = View->file();
  std::string saved(f.record(), f.layout().length);
  auto restartAt = [&](const std::optional<std::string>& pos) {
    primeRange();
    if (pos) rt::RESET(*View, *pos);
    else rt::SET(*View);
  };
  rows_.clear();
  qFree_();
  long limit = FileLoaded ? -1 : Items;
  std::optional<std::string> start = position;
  if (start && !FileLoaded) {
    // Step back so that the page is full when the walk is near the end.
    restartAt(start);
    long after = 0;
    while (after < Items && rt::NEXT(*View)) ++after;
    long back = Items - after;
    if (back > 0) start = walk(*start, -back);
  } else if (FileLoaded) {
    start.reset();
  }
  restartAt(start);
  // A read that fails ends the list there and is reported once the list shows what was read.
  std::optional<rt::ErrorKept> failed;
  while (limit < 0 || static_cast<long>(rows_.size()) < limit) {
    if (!rt::NEXT(*View)) {
      const long code = rt::ERRORCODE();
      if (code != 0 && code != rt::err::BadRec && code != rt::err::NoRec) failed.emplace();
      break;
    }
    SetQueueRecord();
    qAdd_();
    rows_.push_back(rt::POSITION(*View));
  }
  std::memcpy(f.record(), saved.data(), saved.size());
  loaded_ = true;
  placeThumb();
  long row = 1;
  if (position)
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i] == *position) row = static_cast<long>(i) + 1;
  if (keepRow) row = keepRow;
  highlight(rows_.empty() ? 0 : std::clamp(row, 1L, static_cast<long>(rows_.size())));
  if (failed) {
    failed.reset();
    if (Primary && Primary->Me)
      Primary->Me->Throw(Msg::RecordNotFound);
    else
      defaultErrorManager().ThrowFile(Msg::RecordNotFound, rt::NAME(f));
  }
}

std::optional<std::string> BrowseClass::findInWalk(const std::function<bool(const std::string&)>& match) {
  auto hold = HoldFile();
  rt::File& f = View->file();
  std::string saved(f.record(), f.layout().length);
  primeRange();
  rt::SET(*View);
  std::optional<std::string> found;
  while (!found && rt::NEXT(*View)) {
    std::string p = rt::POSITION(*View);
    if (match(p)) found = p;
  }
  std::memcpy(f.record(), saved.data(), saved.size());
  return found;
}

void BrowseClass::ResetQueue(long mode) {
  auto hold = HoldFile();
  std::optional<std::string> at;
  rt::File& f = View->file();
  if (startAt_) {
    // The record left in the buffer: find its place in the walk.
    std::string image(f.record(), f.layout().length);
    at = findInWalk([&](const std::string&) { return std::memcmp(f.record(), image.data(), image.size()) == 0; });
    startAt_.reset();
  }
  if (!at && mode == Reset_Queue && current_ > 0) {
    // The row the list showed, while it still belongs to the walk (the range or filter may have moved on).
    std::string row = RowPosition(current_);
    at = findInWalk([&](const std::string& p) { return p == row; });
  }
  loadFrom(at, 0);
  PostNewSelection();
}

void BrowseClass::ResetSort(bool force) {
  if (!force && loaded_) return;
  openView();
  ResetQueue(Reset_Queue);
}

void BrowseClass::ResetFromFile() { startAt_ = std::string(); }

void BrowseClass::PostNewSelection() { refreshButtons(); }

void BrowseClass::Reset(bool force) {
  if (force || !loaded_) ResetSort(true);
}

void BrowseClass::highlight(long row) {
  current_ = row;
  if (Window->window && Window->window->isOpen() && row > 0) Window->window->set(ListControl, rt::PROP_Selected, row);
  if (row > 0) qGet_(row);
  if (FileLoaded) placeThumb();
}

void BrowseClass::refreshButtons() {
  auto* w = Window->window;
  if (!w || !w->isOpen()) return;
  bool empty = rows_.empty();
  for (long c : {ChangeControl, DeleteControl, SelectControl})
    if (c) empty ? w->DISABLE(c) : w->ENABLE(c);
}

void BrowseClass::SetAlerts() {
  auto* w = Window->window;
  if (!w) return;
  long slot = 1;
  while (!w->get(ListControl, rt::PROP_Alrt, slot).empty() && w->get(ListControl, rt::PROP_Alrt, slot) != "0") ++slot;
  for (long k : kNavigation) w->set(ListControl, rt::PROP_Alrt, k, slot++);
  w->set(ListControl, rt::PROP_Imm, 1);  // the scroll bar and the wheel come as events
  // Every key that types a character, Shift or not, for the locator.
  for (char c = 0x20; c < 0x7F; ++c) w->set(ListControl, rt::PROP_Alrt, rt::keyCodeOfChar(c), slot++);
  if (SelectControl && !Selecting) w->HIDE(SelectControl);
  if (Window->Request == ViewRecord)
    for (long c : {InsertControl, ChangeControl, DeleteControl})
      if (c) w->HIDE(c);
}

bool BrowseClass::UpdateViewRecord() {
  if (current_ < 1 || current_ > static_cast<long>(rows_.size())) return false;
  const std::string& pos = rows_[static_cast<std::size_t>(current_ - 1)];
  primeRange();
  rt::RESET(*View, pos);
  if (!rt::NEXT(*View)) return false;
  return rt::POSITION(*View) == pos;
}

long BrowseClass::TakeNewSelection() {
  auto* w = Window->window;
  long row = w ? w->CHOICE(ListControl) : 0;
  if (row >= 1 && row <= static_cast<long>(rows_.size())) highlight(row);
  return Level_Benign;
}

std::string BrowseClass::walk(const std::string& from, long n) {
  auto hold = HoldFile();
  rt::File& f = View->file();
  std::string saved(f.record(), f.layout().length);
  primeRange();
  rt::RESET(*View, from);
  std::string reached = from;
  for (long k = 0; k < (n < 0 ? -n : n);) {
    if (!(n > 0 ? rt::NEXT(*View) : rt::PREVIOUS(*View))) break;
    std::string p = rt::POSITION(*View);
    if (p == from) continue;  // the record the walk started on
    reached = p;
    ++k;
  }
  std::memcpy(f.record(), saved.data(), saved.size());
  return reached;
}

// The records of the walk in order; `upTo` ends the count at that record
// (gives its 0-based place) or, with `index`, stops at that place (`at` is
// then its position).
long BrowseClass::countWalk(const std::string* upTo, long index, std::string* at) {
  auto hold = HoldFile();
  rt::File& f = View->file();
  std::string saved(f.record(), f.layout().length);
  primeRange();
  rt::SET(*View);
  long n = 0;
  while (rt::NEXT(*View)) {
    std::string p = rt::POSITION(*View);
    if ((upTo && p == *upTo) || (at && n == index)) {
      if (at) *at = p;
      break;
    }
    ++n;
  }
  std::memcpy(f.record(), saved.data(), saved.size());
  return n;
}

// A page-loaded list's thumb shows where its page stands in the whole walk;
// a file-loaded list's, where its highlighted row stands among its rows.
void BrowseClass::placeThumb() {
  if (!Window->window || !Window->window->isOpen()) return;
  if (FileLoaded) {
    const long last = static_cast<long>(rows_.size()) - 1;
    Window->window->set(ListControl, rt::PROP_VScrollPos,
                        last > 0 && current_ > 0 ? std::clamp(((current_ - 1) * 100 + last / 2) / last, 0L, 100L) : 0L);
    return;
  }
  long before = rows_.empty() ? 0 : countWalk(&rows_.front());
  long total = countWalk(nullptr);
  long movable = total - static_cast<long>(rows_.size());
  long thumb = movable > 0 ? std::clamp((before * 100 + movable / 2) / movable, 0L, 100L) : 0;
  Window->window->set(ListControl, rt::PROP_VScrollPos, thumb);
}

// The thumb dropped at a place: the page starts at that share of the walk;
// in a file-loaded list the row at that share is highlighted, and the list
// shows it.
void BrowseClass::toThumb() {
  if (!Window->window) return;
  long thumb = std::clamp(Window->window->getLong(ListControl, rt::PROP_VScrollPos), 0L, 100L);
  if (FileLoaded) {
    if (rows_.empty()) return;
    const long last = static_cast<long>(rows_.size()) - 1;
    highlight(1 + (last * thumb + 50) / 100);
    PostNewSelection();
    return;
  }
  long movable = std::max(0L, countWalk(nullptr) - Items);
  std::string start;
  countWalk(nullptr, (movable * thumb + 50) / 100, &start);
  loadFrom(start.empty() ? std::nullopt : std::optional<std::string>(start), 1);
  PostNewSelection();
}

// A page: the rows a page-loaded list holds; in a file-loaded list, which
// holds every row, the rows it shows at once, so that paging passes no row by.
long BrowseClass::page() const {
  if (!FileLoaded || !Window->window) return Items;
  return Window->window->rowsShown(ListControl);
}

void BrowseClass::scroll(long rows) {
  if (rows_.empty()) return;
  long target = current_ + rows;
  if (target >= 1 && target <= static_cast<long>(rows_.size())) {
    highlight(target);
    return;
  }
  // Off the page: the page moves by as many records, the highlight follows the record.
  std::string record = walk(RowPosition(current_), rows);
  std::string start = walk(rows_.front(), rows);
  loadFrom(start, 0);
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i] == record) highlight(static_cast<long>(i) + 1);
  PostNewSelection();
}

// The mouse wheel: the page moves by as many records and the highlight
// stays on its record while the page shows it, else on the row nearest it.
void BrowseClass::scrollPage(long rows) {
  if (FileLoaded) return scroll(rows);
  if (rows_.empty()) return;
  const std::string record = RowPosition(current_);
  loadFrom(walk(rows_.front(), rows), 0);
  long row = rows > 0 ? 1 : static_cast<long>(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i] == record) row = static_cast<long>(i) + 1;
  highlight(row);
  PostNewSelection();
}

void BrowseClass::toEnd(bool last) {
  if (!last) {
    loadFrom(std::nullopt, 1);
  } else {
    auto hold = HoldFile();
    primeRange();
    rt::File& f = View->file();
    std::string saved(f.record(), f.layout().length);
    rt::SET(*View);
    std::optional<std::string> lastPos;
    if (rt::PREVIOUS(*View)) lastPos = rt::POSITION(*View);
    std::memcpy(f.record(), saved.data(), saved.size());
    loadFrom(lastPos, 0);
  }
  PostNewSelection();
}

void BrowseClass::locate() {
  if (!Locator || !key_) return;
  auto hold = HoldFile();
  bool caseSensitive = Locator->CaseSensitive(!(key_->attrs() & rt::NoCase));
  std::string want = caseSensitive ? Locator->Text : upper(Locator->Text);
  rt::File& f = View->file();
  std::string saved(f.record(), f.layout().length);
  primeRange();
  rt::SET(*View);
  std::optional<std::string> found, lastSeen;
  while (rt::NEXT(*View)) {
    std::string v = rstrip(Locator->Field.get());
    if (!caseSensitive) v = upper(v);
    lastSeen = rt::POSITION(*View);
    if (v.compare(0, want.size(), want) >= 0 || v >= want) {
      found = lastSeen;
      break;
    }
  }
  std::memcpy(f.record(), saved.data(), saved.size());
  loadFrom(found ? found : lastSeen, 0);
  PostNewSelection();
}

long BrowseClass::TakeKey() {
  long k = rt::KEYCODE();
  switch (k) {
    case rt::UpKey: scroll(-1); break;
    case rt::DownKey: scroll(1); break;
    case rt::PgUpKey: scroll(-page()); break;
    case rt::PgDnKey: scroll(page()); break;
    case rt::HomeKey: toEnd(false); break;
    case rt::EndKey: toEnd(true); break;
    case rt::EnterKey:
      if (Selecting) TakeSelect();
      else if (ChangeControl) Ask(ChangeRecord);
      break;
    case rt::InsertKey: if (InsertControl) Ask(InsertRecord); break;
    case rt::DeleteKey: if (DeleteControl) Ask(DeleteRecord); break;
    case rt::MouseRight: if (Popup) Popup->Ask(); break;
    default:
      // The locator takes the character typed, not the key: Shift+C is "C", C is "c".
      if (Locator && Locator->TakeKey(rt::KEYCHAR() ? rt::KEYCHAR() : k)) locate();
      return Level_Benign;
  }
  if (Locator) Locator->Reset();
  return Level_Benign;
}

// The list's scroll bar and the mouse wheel over it: the list holds only
// the rows it shows, so it asks for the page to move.
bool BrowseClass::TakeScroll(long event) {
  switch (event) {
    case rt::EVENT_ScrollUp: rt::scrolledByWheel() ? scrollPage(-1) : scroll(-1); break;
    case rt::EVENT_ScrollDown: rt::scrolledByWheel() ? scrollPage(1) : scroll(1); break;
    case rt::EVENT_PageUp: scroll(-page()); break;
    case rt::EVENT_PageDown: scroll(page()); break;
    case rt::EVENT_ScrollTop: toEnd(false); break;
    case rt::EVENT_ScrollBottom: toEnd(true); break;
    case rt::EVENT_ScrollDrag: toThumb(); break;
    default: return false;
  }
  if (Locator) Locator->Reset();
  return true;
}

void BrowseClass::TakeSelect() {
  if (!UpdateViewRecord()) return;
  Window->SetResponse(RequestCompleted);
}

void BrowseClass::Ask(long request) {
  // A new record belongs to the range the list shows: primed after the
  // buffer is cleared, here and again by the form that clears it.
  struct RangePriming {
    FileManager& file;
    std::function<void()> outer;
    RangePriming(FileManager& f, std::function<void()> prime) : file(f), outer(std::exchange(f.rangePriming, prime)) {}
    ~RangePriming() { file.rangePriming = std::move(outer); }
  };
  std::optional<RangePriming> priming;
  if (request == InsertRecord) {
    priming.emplace(*Primary->Me, [this] { primeRange(); });
    auto hold = HoldFile();
    if (Primary->Me->PrimeRecord()) return;
  } else if (!UpdateViewRecord()) {
    return;
  }
  long response;
  if (request == DeleteRecord && AskProcedure == 0)
    response = Primary->Delete(true) == Level_Benign ? RequestCompleted : RequestCancelled;
  else
    response = Window->Run(AskProcedure, request);
  priming.reset();
  if (response != RequestCompleted) return;
  if (request == DeleteRecord) {
    // The list stays where it was: on the record that followed, else the one before.
    long n = static_cast<long>(rows_.size());
    std::string next = RowPosition(current_ < n ? current_ + 1 : current_ - 1);
    openView();
    loadFrom(next.empty() ? std::nullopt : std::optional(next), 0);
    PostNewSelection();
  } else {
    ResetFromFile();
    openView();
    ResetQueue(Reset_Queue);
  }
}

bool BrowseClass::TakeToolbarButton(long control) {
  switch (control) {
    case Tb_Insert: if (InsertControl) Ask(InsertRecord); return true;
    case Tb_Change: if (ChangeControl) Ask(ChangeRecord); return true;
    case Tb_Delete: if (DeleteControl) Ask(DeleteRecord); return true;
    case Tb_Select: if (Selecting) TakeSelect(); return true;
    case Tb_Bottom: toEnd(true); return true;
    case Tb_Top: toEnd(false); return true;
    case Tb_PageDown: scroll(page()); return true;
    case Tb_PageUp: scroll(-page()); return true;
    case Tb_Down: scroll(1); return true;
    case Tb_Up: scroll(-1); return true;
    default: return false;
  }
}

long BrowseClass::TakeEvent() {
  long feq = rt::FIELD(), ev = rt::EVENT();
  // The window opens with the keys in its list, as a click there gives them:
  // the first control in the tab order may be a filter's option or entry,
  // which the arrows would change. A procedure that wants another control
  // first selects it as it opens, after this.
  if (ev == rt::EVENT_OpenWindow && feq == 0 && ListControl && Window && Window->window && Window->window->isOpen()) {
    Window->window->SELECT(ListControl);
    return Level_Benign;
  }
  if (feq == ListControl && ListControl) {
    if (TakeScroll(ev)) return Level_Benign;
    if (ev == rt::EVENT_NewSelection) TakeNewSelection();
    else if (ev == rt::EVENT_AlertKey) TakeKey();
    else if (ev == rt::EVENT_Accepted) {
      if (Selecting) TakeSelect();
      else if (ChangeControl) Ask(ChangeRecord);
    }
    return Level_Benign;
  }
  if (ev != rt::EVENT_Accepted || feq == 0) return Level_Benign;
  if (feq == SelectControl) TakeSelect();
  else if (feq == InsertControl) Ask(InsertRecord);
  else if (feq == ChangeControl) Ask(ChangeRecord);
  else if (feq == DeleteControl) Ask(DeleteRecord);
  else return Level_Benign;
  return Level_Notify;
}

void BrowseClass::Update() { UpdateViewRecord(); }

void BrowseClass::UpdateWindow() {
  if (current_ > 0 && Window->window && Window->window->isOpen())
    Window->window->set(ListControl, rt::PROP_Selected, current_);
}

void BrowseClass::AddToolbarTarget(ToolbarClass& toolbar) {
  if (Toolbar && ToolbarItem) Toolbar->RemoveTarget(*ToolbarItem);
  Toolbar = &toolbar;
  ownToolbarItem_ = std::make_unique<ToolbarListBoxClass>();
  ToolbarItem = ownToolbarItem_.get();
  ToolbarItem->Init(*this);
  ToolbarItem->LocateButton = QueryControl;
  toolbar.AddTarget(*ToolbarItem, ListControl);
  toolbar.SetTarget(ListControl);
}

void BrowseClass::Kill() {
  // The toolbar may outlive the browse: it must not route to a target that is gone.
  if (Toolbar && ToolbarItem) Toolbar->RemoveTarget(*ToolbarItem);
  ToolbarItem = nullptr;
  ownToolbarItem_.reset();
  if (View && View->isOpen()) {
    auto hold = HoldFile();
    rt::CLOSE(*View);
  }
  rows_.clear();
  loaded_ = false;
}

}  // namespace abc
