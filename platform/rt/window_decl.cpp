// The declaration form: WINDOW and control builders that read like the 4GL's
// WINDOW structure.
#include <algorithm>

#include "platform/rt/picture.h"
#include "platform/rt/window.h"

namespace rt {

// Builds window and control declarations as plain data that nests like the 4GL's WINDOW structure.
// Each control factory, such as STRING or GROUP, goes through make, which sets the type and feq,
// stores any text as PROP_Text and copies the child list. The chained setters then append
// (property, index, text) triples to props through prop. Setters never replace earlier entries, so
// a property set twice appears twice, in order. WindowDecl follows the same pattern, starting from
// makeWindow with the title as PROP_Text.
ControlDecl& ControlDecl::prop(long p, long index, std::string_view v) {
  props.emplace_back(p, index, std::string(v));
  return *this;
}

namespace {

// Appends only the coordinates that were given, each at index 0 and formatted with numberText. For
// example, at(10, std::nullopt, 50) adds Xpos 10 and Width 50 and leaves Ypos and Height unset.
// The template lets ControlDecl and WindowDecl share it.
template <class D>
void atInto(D& d, std::optional<double> x, std::optional<double> y, std::optional<double> w,
            std::optional<double> h) {
  const long ps[] = {PROP_Xpos, PROP_Ypos, PROP_Width, PROP_Height};
  const std::optional<double> vs[] = {x, y, w, h};
  for (int i = 0; i < 4; ++i)
    if (vs[i]) d.prop(ps[i], 0, numberText(*vs[i]));
}

// Each font part is appended only when given; the name is stored as it is and the numbers as
// numberText.
template <class D>
void fontInto(D& d, std::optional<std::string_view> name, std::optional<long> size, std::optional<long> color,
              std::optional<long> style, std::optional<long> charset) {
  if (name) d.prop(PROP_FontName, 0, *name);
  if (size) d.prop(PROP_FontSize, 0, numberText(*size));
  if (color) d.prop(PROP_FontColor, 0, numberText(*color));
  if (style) d.prop(PROP_FontStyle, 0, numberText(*style));
  if (charset) d.prop(PROP_FontCharSet, 0, numberText(*charset));
}

// Gives one more than the highest index already stored for the property, or 1 when there is none.
// After two alrt calls the indices are 1 and 2, so each alerted key keeps its own slot.
template <class D>
long nextIndex(const D& d, long prop) {
  long n = 0;
  for (auto& [p, i, v] : d.props)
    if (p == prop) n = std::max(n, i);
  return n + 1;
}

// Text is stored only when given, so SHEET, HEADER and the like get no PROP_Text entry at all.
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
  // A check box keeps two values: the one it takes when ticked and the one when cleared. Without
  // f, the cleared value is the empty string. Every other type stores t as PROP_Value.
  if (type != CREATE_check) return prop(PROP_Value, t);
  prop(PROP_TrueValue, t);
  return prop(PROP_FalseValue, f.value_or(""));
}
ControlDecl& ControlDecl::font(std::optional<std::string_view> name, std::optional<long> size,
                               std::optional<long> color, std::optional<long> style, std::optional<long> charset) {
  fontInto(*this, name, size, color, style, charset);
  return *this;
}
// A list becomes a drop list and a combo a drop combo; other types keep their type and only gain
// PROP_Drop. A second call appends another PROP_Drop entry.
ControlDecl& ControlDecl::drop(long items) {
  if (type == CREATE_list) type = CREATE_droplist;
  if (type == CREATE_combo) type = CREATE_dropcombo;
  return prop(PROP_Drop, items);
}

ControlDecl STRING(long feq, std::string_view t) {
  // A text that pictureKind recognises as a picture makes a picture string (CREATE_sstring),
  // otherwise a plain one; the text is stored either way.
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
// Widths go in as PROP_Status indices 1, 2, 3 in the order given, and an empty list adds nothing.
// Unlike alrt, a second call starts again from index 1.
WindowDecl& WindowDecl::status(std::initializer_list<long> widths) {
  long i = 0;
  for (long w : widths) prop(PROP_Status, ++i, numberText(w));
  return *this;
}

namespace {
// The title is always stored as PROP_Text, and the type is the only other field set here.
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

}  // namespace rt
