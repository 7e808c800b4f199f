// What a window shows, as one immutable picture for a backend that draws on
// another thread: made by the window's own thread, which alone may read the
// USE variables and queues behind the controls.
#include <algorithm>
#include <cmath>

#include "platform/rt/picture.h"
#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"

namespace rt::detail {
namespace {

// The queue field holding a column's icon: after its own field and its four
// colours.
long iconField(const ListColumn& col) { return col.field + 1 + (col.has('*') ? 4 : 0); }
// The tree level's field: after the icon's.
long levelField(const ListColumn& col) { return iconField(col) + (col.has('I') || col.has('J') ? 1 : 0); }

// A colour field of a queue row; an empty one is none.
long colourOf(const QueueBase& q, long row, long field) {
  std::string v = CLIP(q.fieldText(row, field));
  return v.empty() ? COLOR_None : static_cast<long>(std::llround(toNumber(v)));
}

// The colours and tree levels of a list's rows, when its format asks for them.
void listStyles(const Control& c, Control::Rows& r) {
  const ListColumn* tree = nullptr;
  bool coloured = false;
  for (auto& col : c.format.columns) {
    coloured = coloured || col.has('*');
    if (!tree && col.has('T')) tree = &col;
  }
  const long n = c.fromQueue->RECORDS();
  for (long row = 1; row <= n && (coloured || tree); ++row) {
    if (coloured) {
      std::vector<CellColours> cells;
      for (auto& col : c.format.columns) {
        CellColours k;
        if (col.has('*')) {
          k.text = colourOf(*c.fromQueue, row, col.field + 1);
          k.background = colourOf(*c.fromQueue, row, col.field + 2);
          k.selectedText = colourOf(*c.fromQueue, row, col.field + 3);
          k.selectedBackground = colourOf(*c.fromQueue, row, col.field + 4);
        }
        cells.push_back(k);
      }
      r.colours.push_back(std::move(cells));
    }
    if (tree) r.levels.push_back(static_cast<long>(std::llround(toNumber(c.fromQueue->fieldText(row, levelField(*tree))))));
  }
}

// A list's rows, read again only when its queue or format changed.
void listRows(const WindowState& w, Control& c) {
  auto& r = c.shownRows;
  if (c.fromQueue) {
    std::string fmt = raw(c, PROP_Format);
    if (r.queue == c.fromQueue && r.version == c.fromQueue->version() && r.format == fmt) return;
    r.queue = c.fromQueue;
    r.version = c.fromQueue->version();
    r.format = fmt;
    r.cells.clear();
    r.icons.clear();
    r.colours.clear();
    r.levels.clear();
    listStyles(c, r);
    const long n = c.fromQueue->RECORDS();
    const long columns = std::max<long>(1, static_cast<long>(c.format.columns.size()));
    for (long row = 1; row <= n; ++row) {
      std::vector<std::string> cells, icons;
      for (long col = 1; col <= columns; ++col) {
        cells.push_back(w.cell(c, row, col));
        const ListColumn* lc = c.format.columns.empty() ? nullptr : &c.format.columns[static_cast<std::size_t>(col - 1)];
        icons.push_back(lc && (lc->has('I') || lc->has('J')) ? CLIP(c.fromQueue->fieldText(row, iconField(*lc)))
                                                             : std::string());
      }
      r.cells.push_back(std::move(cells));
      r.icons.push_back(std::move(icons));
    }
    return;
  }
  r = Control::Rows{};
  for (auto& item : c.items) {
    r.cells.push_back({item});
    r.icons.push_back({std::string()});
  }
}

ControlView view(WindowState& w, Control& c) {
  ControlView v;
  v.feq = c.feq;
  v.type = c.type;
  v.parent = c.parent;
  v.toolbar = c.toolbar;
  v.props = c.props;
  v.screen = w.get(c.feq, PROP_ScreenText, 0);
  v.choice = c.choice;
  v.checked = !w.get(c.feq, PROP_Checked, 0).empty();
  if (isTextInput(c.type)) {
    v.selStart = std::clamp(c.selStart, 1L, static_cast<long>(v.screen.size()) + 1);
    v.selEnd = std::clamp(c.selEnd, v.selStart - 1, static_cast<long>(v.screen.size()));
  }
  if (c.type == CREATE_progress) v.progress = static_cast<long>(std::llround(toNumber(w.get(c.feq, PROP_Progress, 0))));
  if (isListLike(c.type)) {
    listRows(w, c);
    v.rows = c.shownRows.cells;
    v.icons = c.shownRows.icons;
    v.colours = c.shownRows.colours;
    v.levels = c.shownRows.levels;
    v.queueVersion = c.shownRows.version;
  }
  return v;
}

}  // namespace

void publish(const std::shared_ptr<WindowState>& w, bool accepting) {
  auto b = backend();
  if (!b) return;
  std::shared_ptr<const WindowSnapshot> snap;
  {
    std::lock_guard lock(w->mu);
    if (!w->open) return;
    auto s = std::make_shared<WindowSnapshot>();
    s->window = w->id;
    s->thread = w->thread;
    if (auto o = w->owner.lock()) s->owner = o->id;
    if (auto f = w->frame.lock()) s->frame = f->id;
    s->accepting = accepting;
    s->focus = w->focus;
    s->activations = w->activations;
    s->selections = w->selections;
    s->self = view(*w, w->self);
    s->controls.reserve(w->controls.size());
    for (auto& c : w->controls) s->controls.push_back(view(*w, c));
    if (w->lastShown && *w->lastShown == *s) return;
    w->lastShown = s;
    snap = std::move(s);
  }
  b->shown(snap);
}

}  // namespace rt::detail
