#include "platform/rt/window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

#include "platform/rt/clock.h"
#include "platform/rt/event.h"
#include "platform/rt/picture.h"
#include "platform/rt/thread.h"
#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"

namespace rt {

// ---------------------------------------------------------------- declarations

ControlDecl& ControlDecl::prop(long p, long index, std::string_view v) {
  props.emplace_back(p, index, std::string(v));
  return *this;
}

namespace {

template <class D>
void atInto(D& d, std::optional<double> x, std::optional<double> y, std::optional<double> w,
            std::optional<double> h) {
  const long ps[] = {PROP_Xpos, PROP_Ypos, PROP_Width, PROP_Height};
  const std::optional<double> vs[] = {x, y, w, h};
  for (int i = 0; i < 4; ++i)
    if (vs[i]) d.prop(ps[i], 0, numberText(*vs[i]));
}

template <class D>
void fontInto(D& d, std::optional<std::string_view> name, std::optional<long> size, std::optional<long> color,
              std::optional<long> style, std::optional<long> charset) {
  if (name) d.prop(PROP_FontName, 0, *name);
  if (size) d.prop(PROP_FontSize, 0, numberText(*size));
  if (color) d.prop(PROP_FontColor, 0, numberText(*color));
  if (style) d.prop(PROP_FontStyle, 0, numberText(*style));
  if (charset) d.prop(PROP_FontCharSet, 0, numberText(*charset));
}

template <class D>
long nextIndex(const D& d, long prop) {
  long n = 0;
  for (auto& [p, i, v] : d.props)
    if (p == prop) n = std::max(n, i);
  return n + 1;
}

ControlDecl make(long type, long feq, std::optional<std::string_view> text = std::nullopt,
                 std::initializer_list<ControlDecl> children = {}) {
  ControlDecl c;
  c.type = type;
  c.feq = feq;
  if (text) c.prop(PROP_Text, *text);
  c.children = children;
  return c;
}

}  // namespace

ControlDecl& ControlDecl::at(std::optional<double> x, std::optional<double> y, std::optional<double> w,
                             std::optional<double> h) {
  atInto(*this, x, y, w, h);
  return *this;
}
ControlDecl& ControlDecl::alrt(long k) { return prop(PROP_Alrt, nextIndex(*this, PROP_Alrt), numberText(k)); }
ControlDecl& ControlDecl::value(std::string_view t, std::optional<std::string_view> f) {
  if (type != CREATE_check) return prop(PROP_Value, t);
  prop(PROP_TrueValue, t);
  return prop(PROP_FalseValue, f.value_or(""));
}
ControlDecl& ControlDecl::font(std::optional<std::string_view> name, std::optional<long> size,
                               std::optional<long> color, std::optional<long> style, std::optional<long> charset) {
  fontInto(*this, name, size, color, style, charset);
  return *this;
}
ControlDecl& ControlDecl::drop(long items) {
  if (type == CREATE_list) type = CREATE_droplist;
  if (type == CREATE_combo) type = CREATE_dropcombo;
  return prop(PROP_Drop, items);
}

ControlDecl STRING(long feq, std::string_view t) {
  return make(pictureKind(t) ? CREATE_sstring : CREATE_string, feq, t);
}
ControlDecl PROMPT(long feq, std::string_view t) { return make(CREATE_prompt, feq, t); }
ControlDecl ENTRY(long feq, std::string_view pic) { return make(CREATE_entry, feq, pic); }
ControlDecl TEXT(long feq) { return make(CREATE_text, feq); }
ControlDecl SPIN(long feq, std::string_view pic) { return make(CREATE_spin, feq, pic); }
ControlDecl COMBO(long feq, std::string_view pic) { return make(CREATE_combo, feq, pic); }
ControlDecl LIST(long feq) { return make(CREATE_list, feq); }
ControlDecl BUTTON(long feq, std::string_view t) { return make(CREATE_button, feq, t); }
ControlDecl CHECK(long feq, std::string_view t) { return make(CREATE_check, feq, t); }
ControlDecl OPTION(long feq, std::string_view t, std::initializer_list<ControlDecl> r) {
  return make(CREATE_option, feq, t, r);
}
ControlDecl RADIO(long feq, std::string_view t) { return make(CREATE_radio, feq, t); }
ControlDecl GROUP(long feq, std::string_view t, std::initializer_list<ControlDecl> c) {
  return make(CREATE_group, feq, t, c);
}
ControlDecl SHEET(long feq, std::initializer_list<ControlDecl> tabs) { return make(CREATE_sheet, feq, {}, tabs); }
ControlDecl TAB(long feq, std::string_view t, std::initializer_list<ControlDecl> c) {
  return make(CREATE_tab, feq, t, c);
}
ControlDecl MENU(long feq, std::string_view t, std::initializer_list<ControlDecl> items) {
  return make(CREATE_menu, feq, t, items);
}
ControlDecl ITEM(long feq, std::string_view t) { return make(CREATE_item, feq, t); }
ControlDecl REGION(long feq) { return make(CREATE_region, feq); }
ControlDecl BOX(long feq) { return make(CREATE_box, feq); }
ControlDecl LINE(long feq) { return make(CREATE_line, feq); }
ControlDecl ELLIPSE(long feq) { return make(CREATE_ellipse, feq); }
ControlDecl IMAGE(long feq, std::string_view file) { return make(CREATE_image, feq, file); }
ControlDecl PROGRESS(long feq) { return make(CREATE_progress, feq); }
ControlDecl PANEL(long feq) { return make(CREATE_panel, feq); }
ControlDecl HEADER(long feq, std::initializer_list<ControlDecl> c) { return make(CREATE_header, feq, {}, c); }
ControlDecl DETAIL(long feq, std::initializer_list<ControlDecl> c) { return make(CREATE_detail, feq, {}, c); }
ControlDecl FOOTER(long feq, std::initializer_list<ControlDecl> c) { return make(CREATE_footer, feq, {}, c); }
ControlDecl FORM(long feq, std::initializer_list<ControlDecl> c) { return make(CREATE_form, feq, {}, c); }

WindowDecl& WindowDecl::prop(long p, long index, std::string_view v) {
  props.emplace_back(p, index, std::string(v));
  return *this;
}
WindowDecl& WindowDecl::at(std::optional<double> x, std::optional<double> y, std::optional<double> w,
                           std::optional<double> h) {
  atInto(*this, x, y, w, h);
  return *this;
}
WindowDecl& WindowDecl::font(std::optional<std::string_view> name, std::optional<long> size,
                             std::optional<long> color, std::optional<long> style, std::optional<long> charset) {
  fontInto(*this, name, size, color, style, charset);
  return *this;
}
WindowDecl& WindowDecl::alrt(long k) { return prop(PROP_Alrt, nextIndex(*this, PROP_Alrt), numberText(k)); }
WindowDecl& WindowDecl::status(std::initializer_list<long> widths) {
  long i = 0;
  for (long w : widths) prop(PROP_Status, ++i, numberText(w));
  return *this;
}

namespace {
WindowDecl makeWindow(long type, std::string_view title) {
  WindowDecl d;
  d.type = type;
  d.prop(PROP_Text, title);
  return d;
}
}  // namespace

WindowDecl WINDOW(std::string_view title) { return makeWindow(CREATE_window, title); }
WindowDecl APPLICATION(std::string_view title) { return makeWindow(CREATE_application, title); }
WindowDecl REPORT(std::string_view title) { return makeWindow(CREATE_report, title); }

// ---------------------------------------------------------------- SYSTEM

namespace {

struct SystemStore {
  std::mutex mu;
  std::map<std::pair<long, long>, std::string> props;
  SystemStore() { defaults(); }
  void defaults() {
    props.clear();
    props[{PROP_FontName, 0}] = "Microsoft Sans Serif";
    props[{PROP_FontSize, 0}] = "8";
    props[{PROP_FontColor, 0}] = "-1";
    props[{PROP_FontStyle, 0}] = numberText(FONT_regular);
    props[{PROP_CharSet, 0}] = numberText(CHARSET_ANSI);
    props[{PROP_FontCharSet, 0}] = numberText(CHARSET_ANSI);
    props[{PROP_WindowFont, 0}] = "Microsoft Sans Serif";
  }
};
SystemStore& systemStore() {
  static SystemStore* s = new SystemStore;
  return *s;
}

}  // namespace

std::string SystemProperties::get(long prop, long index) const {
  auto& s = systemStore();
  std::lock_guard lock(s.mu);
  auto it = s.props.find({prop, index});
  return it == s.props.end() ? std::string() : it->second;
}
long SystemProperties::getLong(long prop, long index) const {
  return static_cast<long>(std::llround(toNumber(get(prop, index))));
}
void SystemProperties::set(long prop, std::string_view value, long index) {
  auto& s = systemStore();
  std::lock_guard lock(s.mu);
  s.props[{prop, index}] = std::string(value);
}
void SystemProperties::set(long prop, long value, long index) { set(prop, numberText(static_cast<double>(value)), index); }
void SystemProperties::reset() {
  auto& s = systemStore();
  std::lock_guard lock(s.mu);
  s.defaults();
}

// ---------------------------------------------------------------- backend

namespace {
std::mutex gBackendMu;
std::shared_ptr<Backend> gBackend;
}  // namespace

void setBackend(std::shared_ptr<Backend> b) {
  std::lock_guard lock(gBackendMu);
  gBackend = std::move(b);
}
std::shared_ptr<Backend> backend() {
  std::lock_guard lock(gBackendMu);
  return gBackend;
}

// ---------------------------------------------------------------- window state

namespace detail {
namespace {

// Pixels per dialog unit (a quarter of the average character width, an eighth
// of the character height of the default font).
constexpr double kPixelsX = 1.5;
constexpr double kPixelsY = 1.625;

bool isFlag(long prop) {
  switch (prop) {
    case PROP_Hide: case PROP_Disable: case PROP_Req: case PROP_Trn: case PROP_Password: case PROP_ReadOnly:
    case PROP_Single: case PROP_Boxed: case PROP_Skip: case PROP_Upr: case PROP_Cap: case PROP_Ins: case PROP_Ovr:
    case PROP_Pixels: case PROP_MDI: case PROP_Modal: case PROP_Imm: case PROP_VScroll: case PROP_HScroll:
    case PROP_Default: case PROP_Tiled:
      return true;
    default:
      return false;
  }
}

bool isColor(long prop) {
  return prop == PROP_Color || prop == PROP_FontColor || prop == PROP_SelectedColor || prop == PROP_SelectedFillColor;
}

bool isFont(long prop) {
  return prop == PROP_FontName || prop == PROP_FontSize || prop == PROP_FontColor || prop == PROP_FontStyle ||
         prop == PROP_FontCharSet;
}

// Controls that show their USE variable through a picture.
bool hasPicture(long type) {
  return type == CREATE_entry || type == CREATE_sstring || type == CREATE_spin || type == CREATE_combo ||
         type == CREATE_dropcombo;
}
bool isListLike(long type) {
  return type == CREATE_list || type == CREATE_droplist || type == CREATE_combo || type == CREATE_dropcombo;
}
// Controls whose value the user changes.
bool isInput(long type) {
  switch (type) {
    case CREATE_entry: case CREATE_spin: case CREATE_combo: case CREATE_dropcombo: case CREATE_text:
    case CREATE_check: case CREATE_option: case CREATE_list: case CREATE_droplist: case CREATE_sheet:
      return true;
    default:
      return false;
  }
}
bool takesFocus(long type) {
  return isInput(type) || type == CREATE_button || type == CREATE_radio;
}

std::string raw(const Control& c, long prop, long index = 0) {
  auto it = c.props.find({prop, index});
  return it == c.props.end() ? std::string() : it->second;
}
bool flagOn(const Control& c, long prop) { return !raw(c, prop).empty(); }

std::string trimmed(std::string_view v) { return CLIP(LEFT(v)); }

std::string longText(long v) { return numberText(static_cast<double>(v)); }

// A FROM string: items separated by "|" ("||" is a bar inside an item); an
// item that starts with "#" is the value of the item before it.
void parseFrom(Control& c, std::string_view from) {
  c.items.clear();
  c.values.clear();
  std::vector<std::string> segs;
  std::string cur;
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (from[i] == '|') {
      if (i + 1 < from.size() && from[i + 1] == '|') {
        cur += '|';
        ++i;
        continue;
      }
      segs.push_back(cur);
      cur.clear();
    } else {
      cur += from[i];
    }
  }
  if (!from.empty()) segs.push_back(cur);
  for (auto& s : segs) {
    if (!s.empty() && s[0] == '#' && !c.items.empty()) c.values.back() = s.substr(1);
    else {
      c.items.push_back(s);
      c.values.push_back(std::string());
    }
  }
}

std::atomic<std::uint64_t> gWindowIds{0};

struct Registry {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::shared_ptr<WindowState>> open;
};
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

}  // namespace

Control* WindowState::find(long feq) {
  if (feq == 0) return &self;
  for (auto& c : controls)
    if (c.feq == feq) return &c;
  return nullptr;
}
const Control* WindowState::find(long feq) const { return const_cast<WindowState*>(this)->find(feq); }

long WindowState::indexOf(long feq) const {
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].feq == feq) return static_cast<long>(i);
  return -1;
}

long WindowState::items(const Control& c) const {
  if (c.fromQueue) return c.fromQueue->RECORDS();
  if (c.type == CREATE_option || c.type == CREATE_sheet) {
    long n = 0;
    for (auto& k : controls)
      if (k.parent == c.feq && (k.type == CREATE_radio || k.type == CREATE_tab)) ++n;
    return n;
  }
  return static_cast<long>(c.items.size());
}

std::string WindowState::cell(const Control& c, long row, long column) const {
  if (c.fromQueue) {
    const ListColumn* col = column >= 1 && column <= static_cast<long>(c.format.columns.size())
                                ? &c.format.columns[static_cast<std::size_t>(column - 1)]
                                : nullptr;
    std::string v = c.fromQueue->fieldText(row, col ? col->field : column);
    if (col && !col->picture.empty()) return FORMAT(std::string_view(v), col->picture);
    return CLIP(v);
  }
  if (column != 1 || row < 1 || row > static_cast<long>(c.items.size())) return {};
  return c.items[static_cast<std::size_t>(row - 1)];
}

namespace {

// The radios of an option (or tabs of a sheet) in order.
std::vector<const Control*> members(const WindowState& w, long parent, long type) {
  std::vector<const Control*> r;
  for (auto& k : w.controls)
    if (k.parent == parent && k.type == type) r.push_back(&k);
  return r;
}
std::string radioValue(const Control& r) {
  std::string v = raw(r, PROP_Value);
  return v.empty() ? raw(r, PROP_Text) : v;
}
std::string listValue(const Control& c, long row) {
  if (row < 1) return {};
  if (c.fromQueue) {
    long field = c.format.columns.empty() ? 1 : c.format.columns.front().field;
    return c.fromQueue->fieldText(row, field);
  }
  if (row > static_cast<long>(c.items.size())) return {};
  auto i = static_cast<std::size_t>(row - 1);
  return c.values[i].empty() ? c.items[i] : c.values[i];
}

}  // namespace

void WindowState::display(Control& c) {
  if (!c.use.bound()) return;
  std::string v = c.use.get();
  if (hasPicture(c.type)) {
    std::string pic = raw(c, PROP_Text);
    c.screen = pictureKind(pic) ? FORMAT(std::string_view(v), pic) : v;
  } else if (c.type == CREATE_text) {
    c.screen = CLIP(v);
  } else if (c.type == CREATE_check) {
    c.screen = CLIP(v);
  } else if (c.type == CREATE_option) {
    c.screen = CLIP(v);
    c.choice = 0;
    auto rs = members(*this, c.feq, CREATE_radio);
    for (std::size_t i = 0; i < rs.size(); ++i)
      if (compareBlankPadded(radioValue(*rs[i]), v) == 0) c.choice = static_cast<long>(i) + 1;
  } else if ((c.type == CREATE_list || c.type == CREATE_droplist) && !c.fromQueue) {
    for (std::size_t i = 0; i < c.items.size(); ++i)
      if (compareBlankPadded(listValue(c, static_cast<long>(i) + 1), v) == 0) c.choice = static_cast<long>(i) + 1;
  } else if (c.type == CREATE_sheet) {
    c.choice = static_cast<long>(std::llround(toNumber(v)));
  }
}

void WindowState::update(Control& c) {
  if (!c.use.bound() || !isInput(c.type)) return;
  if (hasPicture(c.type)) {
    std::string pic = raw(c, PROP_Text);
    char kind = pictureKind(pic);
    c.use.set(kind && kind != 'S' ? DEFORMAT(c.screen, std::string_view(pic)) : c.screen);
  } else if (c.type == CREATE_list || c.type == CREATE_droplist) {
    if (c.choice > 0) c.use.set(listValue(c, c.choice));
  } else if (c.type == CREATE_sheet) {
    c.use.set(longText(c.choice));
  } else {
    c.use.set(c.screen);
  }
}

bool WindowState::alerted(long feq, long key) const {
  auto has = [key](const Control& c) {
    for (auto& [k, v] : c.props)
      if (k.first == PROP_Alrt && static_cast<long>(toNumber(v)) == key) return true;
    return false;
  };
  if (has(self)) return true;
  const Control* c = feq ? find(feq) : nullptr;
  return c && has(*c);
}

std::string WindowState::get(long feq, long prop, long index) const {
  if (prop == PROP_NextField) {
    if (index == 0) return controls.empty() ? "0" : longText(controls.front().feq);
    long i = indexOf(index);
    if (i < 0 || i + 1 >= static_cast<long>(controls.size())) return "0";
    return longText(controls[static_cast<std::size_t>(i + 1)].feq);
  }
  const Control* c = find(feq);
  if (!c) return {};
  switch (prop) {
    case PROP_Type: return longText(c->type);
    case PROP_Parent: return longText(c->parent);
    case PROP_Thread: return longText(thread);
    case PROP_Active: return open ? "1" : "";
    case PROP_Use: return c->use.get();
    case PROP_Selected: return longText(c->choice);
    case PROP_Items: return longText(items(*c));
    case PROP_Checked:
      return c->type == CREATE_check && compareBlankPadded(c->screen, get(feq, PROP_TrueValue, 0)) == 0 ? "1" : "";
    case PROP_ScreenText:
      if (isInput(c->type) || c->type == CREATE_sstring) return c->screen;
      return CLIP(raw(*c, PROP_Text));
    case PROP_Visible:
    case PROP_Enabled: {
      long flag = prop == PROP_Visible ? PROP_Hide : PROP_Disable;
      for (const Control* k = c; k;) {
        if (flagOn(*k, flag)) return "";
        if (k == &self) break;
        k = find(k->parent);
      }
      return "1";
    }
    case PROP_Progress:
      if (c->use.bound()) return trimmed(c->use.get());
      break;
    case PROP_Xpos: case PROP_Ypos: case PROP_Width: case PROP_Height: {
      std::string v = raw(*c, prop, index);
      if (v.empty()) return v;
      double d = toNumber(v);
      if (flagOn(self, PROP_Pixels) && self.type != CREATE_report)
        d *= (prop == PROP_Xpos || prop == PROP_Width) ? kPixelsX : kPixelsY;
      return numberText(static_cast<double>(std::llround(d)));
    }
    case PROP_Text:
      if (c->type == CREATE_entry) {
        std::string t = raw(*c, prop, index);
        return !t.empty() && t[0] == '@' ? t.substr(1) : t;
      }
      break;
    case PROPLIST_Width: case PROPLIST_Header: case PROPLIST_Picture: case PROPLIST_Exists:
    case PROPLIST_FieldNo: {
      if (index < 1 || index > static_cast<long>(c->format.columns.size())) return prop == PROPLIST_Exists ? "" : "";
      const ListColumn& col = c->format.columns[static_cast<std::size_t>(index - 1)];
      if (prop == PROPLIST_Width) return longText(col.width);
      if (prop == PROPLIST_Header) return col.header;
      if (prop == PROPLIST_Picture) return col.picture;
      if (prop == PROPLIST_FieldNo) return longText(col.field);
      return "1";
    }
    default:
      break;
  }
  auto it = c->props.find({prop, index});
  if (it != c->props.end()) return it->second;
  if (isFont(prop) && index == 0) {
    if (c != &self) return get(0, prop, 0);
    return SYSTEM.get(prop);
  }
  if (isColor(prop)) return longText(COLOR_None);
  if (prop == PROP_TrueValue) return "1";
  if (prop == PROP_FalseValue) return "0";
  if (prop == PROP_RangeHigh) return "100";
  return {};
}

bool WindowState::set(long feq, long prop, long index, std::string_view value) {
  Control* c = find(feq);
  if (!c) return false;
  std::string v(value);
  if (isFlag(prop)) v = trimmed(v).empty() || trimmed(v) == "0" ? "" : "1";
  switch (prop) {
    case PROP_Type: case PROP_NextField: case PROP_Visible: case PROP_Enabled: case PROP_Items: case PROP_Thread:
    case PROP_Active: case PROPLIST_Width: case PROPLIST_Exists: case PROPLIST_FieldNo:
      return false;
    case PROP_Parent:
      c->parent = static_cast<long>(toNumber(v));
      return true;
    case PROP_Use:
      c->use.set(v);
      display(*c);
      return true;
    case PROP_Selected:
      c->choice = static_cast<long>(toNumber(v));
      return true;
    case PROP_ScreenText:
      c->screen = v;
      return true;
    case PROP_Checked:
      c->screen = get(feq, trimmed(v).empty() || trimmed(v) == "0" ? PROP_FalseValue : PROP_TrueValue, 0);
      return true;
    case PROP_Xpos: case PROP_Ypos: case PROP_Width: case PROP_Height:
      if (flagOn(self, PROP_Pixels) && self.type != CREATE_report) {
        double d = toNumber(v) / ((prop == PROP_Xpos || prop == PROP_Width) ? kPixelsX : kPixelsY);
        v = numberText(d);
      }
      break;
    case PROP_Text:
      if (c->type == CREATE_entry && !trimmed(v).empty() && trimmed(v)[0] != '@') v = "@" + trimmed(v);
      break;
    case PROP_From:
      c->fromQueue = nullptr;
      parseFrom(*c, v);
      break;
    case PROP_Format:
      c->format = parseListFormat(v);
      break;
    case PROPLIST_Header:
    case PROPLIST_Picture: {
      if (index < 1 || index > static_cast<long>(c->format.columns.size())) return false;
      const ListColumn& col = c->format.columns[static_cast<std::size_t>(index - 1)];
      std::string fmt = raw(*c, PROP_Format);
      if (prop == PROPLIST_Header) {
        if (col.headerPos == std::string::npos) return false;
        fmt.replace(col.headerPos, col.headerLen, v);
      } else {
        if (col.picturePos == std::string::npos) return false;
        fmt.replace(col.picturePos, col.pictureLen, v);
      }
      c->props[{PROP_Format, 0}] = fmt;
      c->format = parseListFormat(fmt);
      return true;
    }
    case PROP_Timer:
      if (c == &self) nextTimer = clock().nowMs() + static_cast<std::int64_t>(toNumber(v)) * 10;
      break;
    default:
      break;
  }
  c->props[{prop, index}] = v;
  return true;
}

}  // namespace detail

// ---------------------------------------------------------------- WindowRef

namespace {
template <class F>
auto locked(const std::shared_ptr<detail::WindowState>& s, F f) {
  std::lock_guard lock(s->mu);
  return f(*s);
}
}  // namespace

std::string WindowRef::get(long feq, long prop, long index) const {
  if (!s_) return {};
  return locked(s_, [&](detail::WindowState& w) { return w.get(feq, prop, index); });
}
long WindowRef::getLong(long feq, long prop, long index) const {
  return static_cast<long>(std::llround(toNumber(get(feq, prop, index))));
}
std::string WindowRef::procedure() const {
  return s_ ? locked(s_, [](detail::WindowState& w) { return w.procedure; }) : std::string();
}
long WindowRef::thread() const {
  return s_ ? locked(s_, [](detail::WindowState& w) { return w.thread; }) : 0;
}
bool WindowRef::isOpen() const {
  return s_ && locked(s_, [](detail::WindowState& w) { return w.open; });
}
std::string WindowRef::cell(long feq, long row, long column) const {
  if (!s_) return {};
  return locked(s_, [&](detail::WindowState& w) {
    const detail::Control* c = w.find(feq);
    return c ? w.cell(*c, row, column) : std::string();
  });
}

// ---------------------------------------------------------------- PropRef

PropRef& PropRef::operator=(std::string_view v) {
  w_.set(feq_, prop_, v, index_);
  return *this;
}
PropRef& PropRef::operator=(long v) {
  w_.set(feq_, prop_, v, index_);
  return *this;
}
PropRef::operator std::string() const { return w_.get(feq_, prop_, index_); }
long PropRef::num() const { return w_.getLong(feq_, prop_, index_); }

// ---------------------------------------------------------------- Window

namespace {

void notifyChanged(const std::shared_ptr<detail::WindowState>& s, long feq, long prop, long index) {
  if (auto b = backend()) b->changed(WindowRef(s), feq, prop, index);
}

void collectFeqs(const std::vector<ControlDecl>& cs, std::set<long>& used) {
  for (auto& c : cs) {
    if (c.feq) used.insert(c.feq);
    collectFeqs(c.children, used);
  }
}

void addControls(detail::WindowState& w, const std::vector<ControlDecl>& cs, long parent, std::set<long>& used) {
  for (auto& d : cs) {
    long feq = d.feq;
    if (!feq) {  // a control without a label still gets a number of its own
      feq = 1;
      while (used.count(feq)) ++feq;
      used.insert(feq);
    }
    detail::Control c;
    c.feq = feq;
    c.type = d.type;
    c.parent = parent;
    c.use = d.useRef;
    c.fromQueue = d.fromQueue;
    w.controls.push_back(std::move(c));
    for (auto& [p, i, v] : d.props) w.set(feq, p, i, v);
    if (d.fromQueue) w.find(feq)->fromQueue = d.fromQueue;
    addControls(w, d.children, feq, used);
  }
}

}  // namespace

Window::Window(const WindowDecl& decl) : s_(std::make_shared<detail::WindowState>()) {
  auto& w = *s_;
  w.id = ++detail::gWindowIds;
  w.self.type = decl.type;
  for (auto& [p, i, v] : decl.props) w.set(0, p, i, v);
  std::set<long> used;
  collectFeqs(decl.menuControls, used);
  collectFeqs(decl.toolControls, used);
  collectFeqs(decl.body, used);
  addControls(w, decl.menuControls, 0, used);
  addControls(w, decl.toolControls, 0, used);
  addControls(w, decl.body, 0, used);
}

Window::~Window() {
  if (!isOpen()) return;
  if (s_->thread == THREAD()) {
    CLOSE();
    return;
  }
  // Destroyed away from its thread: at least it is no longer listed as open.
  {
    std::lock_guard lock(s_->mu);
    s_->open = false;
  }
  auto& r = detail::registry();
  std::lock_guard lock(r.mu);
  r.open.erase(std::remove(r.open.begin(), r.open.end(), s_), r.open.end());
  r.cv.notify_all();
}

void Window::OPEN() {
  auto& u = detail::ui();
  {
    std::lock_guard lock(s_->mu);
    if (s_->open) return;
    s_->open = s_->everOpened = true;
    s_->thread = THREAD();
    s_->procedure = u.procedure;
    s_->saved = u.current;
    s_->pendingClose = s_->broke = false;
    s_->nextTimer = clock().nowMs() + static_cast<std::int64_t>(toNumber(s_->get(0, PROP_Timer, 0))) * 10;
    s_->focus = 0;
    for (auto& c : s_->controls)
      if (detail::takesFocus(c.type) && !detail::flagOn(c, PROP_Hide) && !detail::flagOn(c, PROP_Disable)) {
        s_->focus = c.feq;
        break;
      }
    for (auto& c : s_->controls) s_->display(c);
  }
  u.stack.push_back(s_.get());
  u.owners.push_back(this);
  u.target = this;
  detail::PostedEvent e;
  e.event = EVENT_OpenWindow;
  e.window = s_->id;
  std::uint64_t seq = detail::post(s_->thread, std::move(e), true);
  {
    std::lock_guard lock(s_->mu);
    s_->openSeq = seq;
  }
  {
    auto& r = detail::registry();
    std::lock_guard lock(r.mu);
    r.open.push_back(s_);
    r.cv.notify_all();
  }
  if (auto b = backend()) b->opened(ref());
}

void Window::CLOSE() {
  auto& u = detail::ui();
  std::uint64_t seq;
  long thread;
  {
    std::lock_guard lock(s_->mu);
    if (!s_->open) return;
    s_->open = false;
    s_->looping = false;
    seq = s_->currentSeq;
    s_->currentSeq = 0;
    thread = s_->thread;
    u.current = s_->saved;
  }
  auto it = std::find(u.stack.begin(), u.stack.end(), s_.get());
  if (it != u.stack.end()) {
    u.owners.erase(u.owners.begin() + (it - u.stack.begin()));
    u.stack.erase(it);
  }
  if (u.target == this) u.target = u.owners.empty() ? nullptr : u.owners.back();
  if (u.accepting == s_.get()) u.accepting = u.stack.empty() ? nullptr : u.stack.back();
  auto q = detail::threadQueue(thread);
  {
    std::lock_guard lock(q->mu);
    for (auto e = q->events.begin(); e != q->events.end();) {
      if (e->window == s_->id) {
        q->unfinished.erase(e->seq);
        e = q->events.erase(e);
      } else {
        ++e;
      }
    }
    q->unfinished.erase(seq);
    q->cv.notify_all();
  }
  {
    auto& r = detail::registry();
    std::lock_guard lock(r.mu);
    r.open.erase(std::remove(r.open.begin(), r.open.end(), s_), r.open.end());
    r.cv.notify_all();
  }
  if (auto b = backend()) b->closed(ref());
}

bool Window::isOpen() const {
  std::lock_guard lock(s_->mu);
  return s_->open;
}

void Window::BREAK() {
  std::lock_guard lock(s_->mu);
  s_->broke = true;
}

bool Window::ACCEPT() {
  auto& u = detail::ui();
  auto& w = *s_;
  long thread;
  std::uint64_t done;
  {
    std::lock_guard lock(w.mu);
    if (!w.open) return false;
    thread = w.thread;
    done = w.currentSeq;
    w.currentSeq = 0;
  }
  auto q = detail::threadQueue(thread);
  detail::finish(*q, done);
  auto endLoop = [&] {
    std::lock_guard lock(w.mu);
    w.looping = false;
    u.current = w.saved;
    return false;
  };
  {
    std::lock_guard lock(w.mu);
    if (w.pendingClose || w.broke) {
      w.pendingClose = w.broke = false;
      return endLoop();
    }
    w.looping = true;
    for (auto& c : w.controls) w.display(c);
  }

  detail::PostedEvent ev;
  for (;;) {
    std::int64_t period, due;
    {
      std::lock_guard lock(w.mu);
      period = static_cast<std::int64_t>(toNumber(w.get(0, PROP_Timer, 0))) * 10;
      due = w.nextTimer;
    }
    std::unique_lock lock(q->mu);
    if (q->abandoned) {
      lock.unlock();
      return endLoop();
    }
    auto it = std::find_if(q->events.begin(), q->events.end(),
                           [&](const detail::PostedEvent& e) { return e.window == 0 || e.window == w.id; });
    if (it != q->events.end()) {
      ev = std::move(*it);
      q->events.erase(it);
      break;
    }
    if (period <= 0) {
      q->cv.wait(lock);
      continue;
    }
    std::int64_t now = clock().nowMs();
    if (now >= due) {
      std::lock_guard wl(w.mu);
      w.nextTimer = now + period;
      ev = detail::PostedEvent{};
      ev.event = EVENT_Timer;
      break;
    }
    if (clock().manual()) {
      // Nothing to do until the timer: move the clock there at once.
      lock.unlock();
      clock().advanceMs(due - now);
      std::this_thread::yield();
      continue;
    }
    q->cv.wait_for(lock, std::chrono::milliseconds(due - now));
  }

  std::lock_guard lock(w.mu);
  detail::Control* c = ev.feq ? w.find(ev.feq) : nullptr;
  if (c) {
    if (ev.typed) c->screen = *ev.typed;
    if (ev.toggle && c->type == CREATE_check) {
      bool on = compareBlankPadded(c->screen, w.get(c->feq, PROP_TrueValue, 0)) == 0;
      c->screen = w.get(c->feq, on ? PROP_FalseValue : PROP_TrueValue, 0);
    }
    if (ev.choose) {
      if (c->type == CREATE_option) {
        auto rs = detail::members(w, c->feq, CREATE_radio);
        for (std::size_t i = 0; i < rs.size(); ++i)
          if (rs[i]->feq == ev.choose) {
            c->choice = static_cast<long>(i) + 1;
            c->screen = detail::radioValue(*rs[i]);
          }
      } else {
        c->choice = ev.choose;
        if (detail::isListLike(c->type)) c->screen = detail::listValue(*c, ev.choose);
      }
    }
    if (ev.event == EVENT_Accepted || ev.event == EVENT_NewSelection) w.update(*c);
    if (ev.event == EVENT_Selected) w.focus = c->feq;
  }
  if (ev.event == EVENT_CloseWindow || ev.event == EVENT_CloseDown) w.pendingClose = true;
  w.currentSeq = ev.seq;
  u.current = detail::CurrentEvent{ev.event,      ev.feq,          ev.keycode,
                                   ev.notifyCode, ev.notifyThread, ev.notifyParam};
  u.accepting = s_.get();
  return true;
}

std::string Window::get(long feq, long prop, long index) const { return ref().get(feq, prop, index); }
long Window::getLong(long feq, long prop, long index) const { return ref().getLong(feq, prop, index); }

void Window::set(long feq, long prop, std::string_view value, long index) {
  bool changed;
  {
    std::lock_guard lock(s_->mu);
    changed = s_->set(feq, prop, index, value);
  }
  if (changed) notifyChanged(s_, feq, prop, index);
}
void Window::set(long feq, long prop, long value, long index) {
  set(feq, prop, numberText(static_cast<double>(value)), index);
}

bool Window::exists(long feq) const {
  std::lock_guard lock(s_->mu);
  return s_->find(feq) != nullptr;
}

namespace {
// The controls first..last (just first when last is omitted), in equate order
// as the runtime takes a range.
std::vector<long> range(const detail::WindowState& w, long first, std::optional<long> last) {
  if (!last) return {first};
  std::vector<long> r;
  for (auto& c : w.controls)
    if (c.feq >= first && c.feq <= *last) r.push_back(c.feq);
  return r;
}
}  // namespace

void Window::setRange(long feq, std::optional<long> last, long prop, long value) {
  std::vector<long> fs;
  {
    std::lock_guard lock(s_->mu);
    fs = range(*s_, feq, last);
  }
  for (long f : fs) set(f, prop, value);
}
void Window::HIDE(long feq, std::optional<long> last) { setRange(feq, last, PROP_Hide, 1); }
void Window::UNHIDE(long feq, std::optional<long> last) { setRange(feq, last, PROP_Hide, 0); }
void Window::ENABLE(long feq, std::optional<long> last) { setRange(feq, last, PROP_Disable, 0); }
void Window::DISABLE(long feq, std::optional<long> last) { setRange(feq, last, PROP_Disable, 1); }

void Window::DISPLAY(std::optional<long> feq) {
  std::lock_guard lock(s_->mu);
  if (!feq) {
    for (auto& c : s_->controls) s_->display(c);
  } else if (auto* c = s_->find(*feq)) {
    s_->display(*c);
  }
}

void Window::UPDATE(std::optional<long> feq) {
  std::lock_guard lock(s_->mu);
  if (!feq) {
    for (auto& c : s_->controls) s_->update(c);
  } else if (auto* c = s_->find(*feq)) {
    s_->update(*c);
  }
}

void Window::SELECT(long feq, long row) {
  long thread;
  {
    std::lock_guard lock(s_->mu);
    auto* c = s_->find(feq);
    if (!c || feq == 0) return;
    if (row > 0) {
      c->choice = row;
      if (detail::isListLike(c->type)) c->screen = detail::listValue(*c, row);
    }
    s_->focus = feq;
    thread = s_->open ? s_->thread : 0;
  }
  if (thread) {
    detail::PostedEvent e;
    e.event = EVENT_Selected;
    e.feq = feq;
    e.window = s_->id;
    detail::post(thread, std::move(e));
  }
}

long Window::CHOICE(long feq) const {
  std::lock_guard lock(s_->mu);
  auto* c = s_->find(feq);
  return c ? c->choice : 0;
}

long Window::FOCUS() const {
  std::lock_guard lock(s_->mu);
  return s_->focus;
}

long Window::CREATE(long feq, long type, long parent) {
  {
    std::lock_guard lock(s_->mu);
    if (feq == 0) {
      while (s_->find(s_->nextNegative)) --s_->nextNegative;
      feq = s_->nextNegative--;
    } else if (s_->find(feq)) {
      return 0;
    }
    detail::Control c;
    c.feq = feq;
    c.type = type;
    c.parent = parent;
    c.props[{PROP_Hide, 0}] = "1";
    s_->controls.push_back(std::move(c));
  }
  notifyChanged(s_, feq, PROP_Create, 0);
  return feq;
}

void Window::DESTROY(long feq, std::optional<long> last) {
  std::vector<long> gone;
  {
    std::lock_guard lock(s_->mu);
    std::set<long> kill;
    for (long f : range(*s_, feq, last))
      if (f) kill.insert(f);
    // Contents go with their container.
    for (bool grew = true; grew;) {
      grew = false;
      for (auto& c : s_->controls)
        if (kill.count(c.parent) && kill.insert(c.feq).second) grew = true;
    }
    for (auto it = s_->controls.begin(); it != s_->controls.end();) {
      if (kill.count(it->feq)) {
        gone.push_back(it->feq);
        it = s_->controls.erase(it);
      } else {
        ++it;
      }
    }
    if (kill.count(s_->focus)) s_->focus = 0;
  }
  for (long f : gone) notifyChanged(s_, f, PROP_Type, 0);
}

void Window::ALERT(long key) {
  std::lock_guard lock(s_->mu);
  long n = 0;
  for (auto& [k, v] : s_->self.props)
    if (k.first == PROP_Alrt) n = std::max(n, k.second);
  s_->self.props[{PROP_Alrt, n + 1}] = numberText(static_cast<double>(key));
}

void Window::setUse(long feq, AnyRef var) {
  std::lock_guard lock(s_->mu);
  if (auto* c = s_->find(feq)) {
    c->use = var;
    s_->display(*c);
  }
}

void Window::setFrom(long feq, QueueBase& q) {
  {
    std::lock_guard lock(s_->mu);
    auto* c = s_->find(feq);
    if (!c) return;
    c->fromQueue = &q;
    c->items.clear();
    c->values.clear();
  }
  notifyChanged(s_, feq, PROP_From, 0);
}

std::vector<long> Window::controlOrder() const {
  std::lock_guard lock(s_->mu);
  std::vector<long> r;
  for (auto& c : s_->controls) r.push_back(c.feq);
  return r;
}

std::string Window::cell(long feq, long row, long column) const { return ref().cell(feq, row, column); }

// ---------------------------------------------------------------- the thread's windows

Window* TARGET() { return detail::ui().target; }
void SETTARGET(Window* w) {
  auto& u = detail::ui();
  u.target = w ? w : (u.owners.empty() ? nullptr : u.owners.back());
}
void setProcedureName(std::string_view name) { detail::ui().procedure = std::string(name); }
std::string procedureName() { return detail::ui().procedure; }

std::vector<WindowRef> openWindows() {
  auto& r = detail::registry();
  std::lock_guard lock(r.mu);
  std::vector<WindowRef> out;
  for (auto& s : r.open) out.emplace_back(s);
  return out;
}

namespace detail {
bool waitForWindows(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto& r = registry();
  std::unique_lock lock(r.mu);
  auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    lock.unlock();
    if (done()) return true;
    lock.lock();
    if (r.cv.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) ==
            std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= until) {
      lock.unlock();
      return done();
    }
  }
}
}  // namespace detail

// ---------------------------------------------------------------- headless backend

void HeadlessBackend::opened(const WindowRef& w) {
  std::lock_guard lock(mu_);
  log_.push_back("open " + w.title());
}
void HeadlessBackend::closed(const WindowRef& w) {
  std::lock_guard lock(mu_);
  log_.push_back("close " + w.title());
}
void HeadlessBackend::changed(const WindowRef&, long feq, long prop, long index) {
  char buf[64];
  if (index) std::snprintf(buf, sizeof buf, "set %ld %lXh,%ld", feq, prop, index);
  else std::snprintf(buf, sizeof buf, "set %ld %lXh", feq, prop);
  std::lock_guard lock(mu_);
  log_.push_back(buf);
}
std::vector<std::string> HeadlessBackend::log() const {
  std::lock_guard lock(mu_);
  return log_;
}
void HeadlessBackend::clear() {
  std::lock_guard lock(mu_);
  log_.clear();
}
void HeadlessBackend::feed(const WindowRef& w, long event, long feq) {
  if (!w) return;
  detail::PostedEvent e;
  e.event = event;
  e.feq = feq;
  e.window = w.state()->id;
  detail::post(w.thread(), std::move(e));
}

}  // namespace rt
