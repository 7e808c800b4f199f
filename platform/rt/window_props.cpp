// What a window's properties mean: the state behind a window, how each
// property reads and writes, and how controls show their USE variables.
#include <algorithm>
#include <cmath>

#include "platform/rt/clock.h"
#include "platform/rt/picture.h"
#include "platform/rt/window.h"
#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"

namespace rt {

namespace detail {
namespace {

// Pixels per dialog unit of a position property: a quarter of the average
// character width, an eighth of the character height of the backend's font.
double pixelsPerUnit(long prop) {
  // The scale has separate horizontal and vertical factors: Xpos and Width use x, and any other
  // property gets y.
  PixelScale s = pixelScale();
  return (prop == PROP_Xpos || prop == PROP_Width) ? s.x : s.y;
}

// Flag properties are stored as "1" when on and "" when off; set() normalises them before storing,
// and flagOn tests for non-empty text.
bool isFlag(long prop) {
  switch (prop) {
    case PROP_Hide: case PROP_Disable: case PROP_Req: case PROP_Trn: case PROP_Password: case PROP_ReadOnly:
    case PROP_Single: case PROP_Boxed: case PROP_Skip: case PROP_Upr: case PROP_Cap: case PROP_Ins: case PROP_Ovr:
    case PROP_Pixels: case PROP_Mdi: case PROP_Modal: case PROP_Imm: case PROP_Iconize: case PROP_Resize: case PROP_VScroll: case PROP_HScroll:
    case PROP_Default: case PROP_Tiled:
      return true;
    default:
      return false;
  }
}

bool isColor(long prop) {
  return prop == PROP_Color || prop == PROP_FontColor || prop == PROP_SelectedColor || prop == PROP_SelectedFillColor;
}

// When a font property is unset on a control, get() falls back to the window's value and then to
// SYSTEM.
bool isFont(long prop) {
  return prop == PROP_FontName || prop == PROP_FontSize || prop == PROP_FontColor || prop == PROP_FontStyle ||
         prop == PROP_FontCharSet;
}

// Controls that show their USE variable through a picture.
bool hasPicture(long type) {
  return type == CREATE_entry || type == CREATE_sstring || type == CREATE_spin || type == CREATE_combo ||
         type == CREATE_dropcombo;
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


}  // namespace

// Text inputs keep a caret and selection in selStart and selEnd instead of a choice; reading and
// writing PROP_Selected branch on this.
bool isTextInput(long type) {
  return type == CREATE_entry || type == CREATE_spin || type == CREATE_combo || type == CREATE_dropcombo ||
         type == CREATE_text;
}
bool isListLike(long type) {
  return type == CREATE_list || type == CREATE_droplist || type == CREATE_combo || type == CREATE_dropcombo;
}
bool takesFocus(long type) {
  return isInput(type) || type == CREATE_button || type == CREATE_radio;
}
// Properties are keyed by property and index; a missing one reads as empty text, which flagOn
// treats as off.
std::string raw(const Control& c, long prop, long index) {
  auto it = c.props.find({prop, index});
  return it == c.props.end() ? std::string() : it->second;
}
bool flagOn(const Control& c, long prop) { return !raw(c, prop).empty(); }

namespace {

std::string trimmed(std::string_view v) { return CLIP(LEFT(v)); }

std::string longText(long v) { return numberText(static_cast<double>(v)); }

// A FROM string: items separated by "|" ("||" is a bar inside an item); an
// item that starts with "#" is the value of the item before it.
void parseFrom(Control& c, std::string_view from) {
  // Example: "Red|#R|A||B|Green" gives the items Red, A|B and Green, with the values R, "" and "".
  // A "#" segment with no item before it becomes an item itself.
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
  // An empty FROM gives no items; otherwise the last segment is kept even when empty, so "A|"
  // yields A and an empty item.
  if (!from.empty()) segs.push_back(cur);
  for (auto& s : segs) {
    if (!s.empty() && s[0] == '#' && !c.items.empty()) c.values.back() = s.substr(1);
    else {
      c.items.push_back(s);
      c.values.push_back(std::string());
    }
  }
}

}  // namespace

Control* WindowState::find(long feq) {
  // Number 0 stands for the window itself, so window properties go through the same paths as
  // control properties.
  if (feq == 0) return &self;
  for (auto& c : controls)
    if (c.feq == feq) return &c;
  return nullptr;
}
const Control* WindowState::find(long feq) const { return const_cast<WindowState*>(this)->find(feq); }

// The position in controls is also the order that PROP_NextField walks.
long WindowState::indexOf(long feq) const {
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].feq == feq) return static_cast<long>(i);
  return -1;
}

long WindowState::items(const Control& c) const {
  // A queue-backed list counts its records, an option or sheet counts its radio or tab children,
  // and anything else counts its FROM items.
  if (c.fromQueue) return c.fromQueue->RECORDS();
  if (c.type == CREATE_option || c.type == CREATE_sheet) {
    long n = 0;
    for (auto& k : controls)
      if (k.parent == c.feq && (k.type == CREATE_radio || k.type == CREATE_tab)) ++n;
    return n;
  }
  return static_cast<long>(c.items.size());
}

long WindowState::rowsShown(const Control& c) const {
  // An explicit rowsShown wins. Otherwise the height loses one kListRow each for column headers
  // and group headers, and the rest is divided by kListRow. For example, 5*kListRow with column
  // headers only gives 4 rows, and never fewer than 1.
  if (c.rowsShown > 0) return c.rowsShown;
  const double height = toNumber(raw(c, PROP_Height));
  if (height <= 0) return 10;  // a list of no declared height: the runtime's default page
  const bool columnHeaders = std::any_of(c.format.columns.begin(), c.format.columns.end(),
                                         [](const ListColumn& k) { return k.hasHeader; });
  const bool groupHeaders = std::any_of(c.format.groups.begin(), c.format.groups.end(),
                                        [](const ListGroup& g) { return !g.header.empty(); });
  const double rows = (height - kListRow * ((columnHeaders ? 1 : 0) + (groupHeaders ? 1 : 0))) / kListRow;
  return std::max(1L, static_cast<long>(rows));
}

std::string WindowState::cell(const Control& c, long row, long column) const {
  if (c.fromQueue) {
    // Column n of a queue list uses the nth format column's field and picture. Out of range, the
    // column number is read as a raw field and clipped. A FROM list has only column 1.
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

// Children of one parent and type, in control order; display() numbers radios from 1 in this
// order.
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
  // Rows start at 1. A queue list gives the first format column's field, or field 1 with no
  // format. A FROM list gives the "#" value, or the item text when there is none.
  if (row < 1) return {};
  if (c.fromQueue) {
    long field = c.format.columns.empty() ? 1 : c.format.columns.front().field;
    return c.fromQueue->fieldText(row, field);
  }
  if (row > static_cast<long>(c.items.size())) return {};
  auto i = static_cast<std::size_t>(row - 1);
  return c.values[i].empty() ? c.items[i] : c.values[i];
}

namespace {
// What a text control shows for a value: formatted by its picture and
// clipped (a number or date also without the blanks before it).
char textPictureKind(const Control& c) { return c.type == CREATE_text ? 0 : pictureKind(raw(c, PROP_Text)); }
// display() compares both sides through this, so screen text that differs from the shown text only
// in padding is not replaced.
std::string clipped(const Control& c, std::string_view text) {
  char kind = textPictureKind(c);
  return !kind || kind == 'S' ? CLIP(text) : trimmed(text);
}
std::string shownText(const Control& c, std::string_view v) {
  char kind = textPictureKind(c);
  return clipped(c, kind ? FORMAT(v, raw(c, PROP_Text)) : std::string(v));
}
}  // namespace

void WindowState::display(Control& c, bool force) {
  if (!c.use.bound()) return;
  std::string v = c.use.get();
  // Text inputs are tested first. Spins and combos are also in hasPicture but take this branch, so
  // of the picture controls only sstring reaches the next one.
  if (isTextInput(c.type)) {
    std::string shown = shownText(c, v);
    if (!force) {
      // What the user typed and the program has not taken yet stays; so does
      // text that stands for the value the program holds.
      if (c.edited && !flagOn(c, PROP_Imm)) return;
      if (clipped(c, c.screen) == shown) return;
    }
    c.screen = shown;
    if (force) c.edited = false;  // DISPLAY of the control: what the user typed is gone
  } else if (hasPicture(c.type)) {
    std::string pic = raw(c, PROP_Text);
    c.screen = pictureKind(pic) ? FORMAT(std::string_view(v), pic) : v;
  } else if (c.type == CREATE_check) {
    c.screen = CLIP(v);
  } else if (c.type == CREATE_option) {
    // choice is reset to 0 first, so a value that no radio carries leaves none selected; with
    // duplicate values the last match wins.
    c.screen = CLIP(v);
    c.choice = 0;
    auto rs = members(*this, c.feq, CREATE_radio);
    for (std::size_t i = 0; i < rs.size(); ++i)
      if (compareBlankPadded(radioValue(*rs[i]), v) == 0) c.choice = static_cast<long>(i) + 1;
  } else if ((c.type == CREATE_list || c.type == CREATE_droplist) && !c.fromQueue) {
    // Unlike an option, choice is not reset here, so a value that matches no row keeps the
    // previous highlight; queue lists are skipped.
    for (std::size_t i = 0; i < c.items.size(); ++i)
      if (compareBlankPadded(listValue(c, static_cast<long>(i) + 1), v) == 0) c.choice = static_cast<long>(i) + 1;
  } else if (c.type == CREATE_sheet) {
    c.choice = static_cast<long>(std::llround(toNumber(v)));
  }
}

void WindowState::update(Control& c) {
  // Only input controls write back, and a list with no row chosen (choice 0) leaves its USE
  // variable unchanged.
  if (!c.use.bound() || !isInput(c.type)) return;
  if (hasPicture(c.type)) {
    std::string pic = raw(c, PROP_Text);
    char kind = pictureKind(pic);
    // Under a picture of any kind but S, the screen is deformatted back to the raw value; S
    // pictures and no picture store the screen text as it is.
    c.use.set(kind && kind != 'S' ? DEFORMAT(c.screen, std::string_view(pic)) : c.screen);
  } else if (c.type == CREATE_list || c.type == CREATE_droplist) {
    if (c.choice > 0) c.use.set(listValue(c, c.choice));
  } else if (c.type == CREATE_sheet) {
    c.use.set(longText(c.choice));
  } else {
    c.use.set(c.screen);
  }
}

// A list's column gets (or, with 0, loses) the control that edits its cell
// of the highlighted row: the editor shows over the cell with the focus and
// its text selected; one taken away hides, forgets what was typed into it
// and gives the focus back to the list.
bool WindowState::setCellEditor(Control& list, long column, long editor) {
  // Columns start at 1, and the editor must be an existing control other than the list and the
  // window.
  if (column < 1) return false;
  Control* e = editor ? find(editor) : nullptr;
  if (editor && (!e || e == &list || e == &self)) return false;
  const long previous = static_cast<long>(toNumber(raw(list, PROP_Edit, column)));
  // Replacing or removing an editor retires the old one first; setting the same editor again skips
  // this.
  if (previous && previous != editor)
    if (Control* p = find(previous)) {
      p->props[{PROP_Hide, 0}] = "1";
      p->edited = false;
      display(*p, true);
      if (focus == previous) {
        focus = list.feq;
        ++selections;
      }
    }
  if (!e) {
    list.props.erase({PROP_Edit, column});
    // This is true only when the column had an editor to remove.
    return previous != 0;
  }
  list.props[{PROP_Edit, column}] = longText(editor);
  e->props.erase({PROP_Hide, 0});
  focus = editor;
  ++selections;
  e->selStart = 1;
  // Selecting from 1 to the text's length puts the whole current cell text under the selection, so
  // typing replaces it.
  e->selEnd = static_cast<long>(e->screen.size());
  return true;
}

bool WindowState::alerted(long feq, long key) const {
  // A key is alerted when any PROP_Alrt entry, at any index, holds its number, either on the
  // window or on the given control.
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
  // Walks controls in vector order: index 0 gives the first control, a control's number gives the
  // one after it, and the last or an unknown number gives 0.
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
    case PROP_Active:
      // Only the window can be active: it must be open, not made inactive, not hidden and not
      // minimised. Controls always read empty.
      return c == &self && open && !inactive && !flagOn(self, PROP_Hide) && !flagOn(self, PROP_Iconize) ? "1" : "";
    case PROP_Handle: return c == &self ? longText(static_cast<long>(id)) : std::string();
    case PROP_Use: return c->use.get();
    case PROP_Selected: return longText(isTextInput(c->type) ? c->selStart : c->choice);
    case PROP_SelEnd: return isTextInput(c->type) ? longText(c->selEnd) : std::string();
    case PROP_Touched: return c->edited ? "1" : "";
    case PROP_Column:
      // A list with no stored column reports 1 when it has format columns and 0 when it has none;
      // every other case falls through to the stored value.
      if (c->type == CREATE_list && !c->props.count({PROP_Column, 0})) return c->format.columns.empty() ? "0" : "1";
      break;
    case PROP_Items: return longText(items(*c));
    case PROP_Checked:
      return c->type == CREATE_check && compareBlankPadded(c->screen, get(feq, PROP_TrueValue, 0)) == 0 ? "1" : "";
    case PROP_ScreenText:
      if (isInput(c->type) || c->type == CREATE_sstring) return c->screen;
      return CLIP(raw(*c, PROP_Text));
    case PROP_Visible:
    case PROP_Enabled: {
      long flag = prop == PROP_Visible ? PROP_Hide : PROP_Disable;
      // Walks up from the control through its parents to the window, and any one with the flag on
      // makes the answer empty. A parent number that cannot be found ends the walk as a pass.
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
      // Positions are stored in dialog units. With PROP_Pixels on, outside a report, they read as
      // rounded pixels; for example, Xpos 40 with an x scale of 1.75 reads as 70.
      if (flagOn(self, PROP_Pixels) && self.type != CREATE_report)
        d *= pixelsPerUnit(prop);
      return numberText(static_cast<double>(std::llround(d)));
    }
    case PROP_Text:
      if (c->type == CREATE_entry) {
        std::string t = raw(*c, prop, index);
        // set() prefixes "@" to an entry's picture text, so reading it strips the prefix again.
        return !t.empty() && t[0] == '@' ? t.substr(1) : t;
      }
      break;
    case PROPLIST_Width: case PROPLIST_Header: case PROPLIST_Picture: case PROPLIST_Exists:
    case PROPLIST_FieldNo: {
      // Columns start at 1, and out of range every one of these reads empty.
      if (index < 1 || index > static_cast<long>(c->format.columns.size())) return prop == PROPLIST_Exists ? "" : "";
      const ListColumn& col = c->format.columns[static_cast<std::size_t>(index - 1)];
      if (prop == PROPLIST_Width) return longText(col.width);
      if (prop == PROPLIST_Header) return col.header;
      if (prop == PROPLIST_Picture) return col.picture;
      if (prop == PROPLIST_FieldNo) return longText(col.field);
      return "1";
    }
    case PROPLIST_Icon: case PROPLIST_IconTrn: case PROPLIST_RightBorder: {
      if (index < 1 || index > static_cast<long>(c->format.columns.size())) return "";
      const ListColumn& col = c->format.columns[static_cast<std::size_t>(index - 1)];
      bool on = prop == PROPLIST_Icon ? col.has('I') || col.has('J') : col.has(prop == PROPLIST_IconTrn ? 'J' : '|');
      return on ? "1" : "";
    }
    default:
      break;
  }
  auto it = c->props.find({prop, index});
  if (it != c->props.end()) return it->second;
  // Unset values fall back as follows: fonts come from the window and then SYSTEM, colours give
  // COLOR_None, the true and false values give 1 and 0, RangeHigh gives 100, and anything else is
  // empty.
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
  // Blank text or 0, after trimming, turns a flag off; any other text turns it on.
  if (isFlag(prop)) v = trimmed(v).empty() || trimmed(v) == "0" ? "" : "1";
  switch (prop) {
    // These properties are computed or fixed, so writes to them are refused and nothing is stored.
    case PROP_Type: case PROP_NextField: case PROP_Visible: case PROP_Enabled: case PROP_Items: case PROP_Thread:
    case PROP_Handle: case PROPLIST_Exists: case PROPLIST_FieldNo:
      return false;
    case PROP_Active:
      // Made active, a window comes out of being minimised and to the front;
      // the count tells the backend each time it is asked.
      if (c != &self) return false;
      // Setting 0 or blank only marks the window inactive and leaves Iconize alone; nothing is
      // stored, because get() computes Active.
      inactive = trimmed(v).empty() || trimmed(v) == "0";
      if (!inactive) {
        self.props.erase({PROP_Iconize, 0});
        ++activations;
      }
      return true;
    case PROP_Parent:
      c->parent = static_cast<long>(toNumber(v));
      return true;
    case PROP_Use:
      // Writing USE goes through the variable and then refreshes the screen without force, so
      // edits the user has pending stay.
      c->use.set(v);
      display(*c);
      return true;
    case PROP_Selected:
      // Of a text control the caret, with nothing selected; else the row, radio or tab.
      if (isTextInput(c->type)) {
        // For example, 5 puts the caret before the fifth character: selStart 5 and selEnd 4, an
        // empty selection. Zero or a negative number becomes 1.
        c->selStart = std::max(1L, static_cast<long>(toNumber(v)));
        c->selEnd = c->selStart - 1;
      } else {
        c->choice = static_cast<long>(toNumber(v));
      }
      return true;
    case PROP_SelEnd:
      if (!isTextInput(c->type)) return false;
      c->selEnd = static_cast<long>(toNumber(v));
      return true;
    case PROP_ScreenText:
      c->screen = v;
      // Screen text set by the program counts as not touched by the user.
      c->edited = false;
      return true;
    case PROP_Touched:
      c->edited = !trimmed(v).empty() && trimmed(v) != "0";
      return true;
    case PROP_Edit:
      if (c->type != CREATE_list) break;
      // On a list, setCellEditor stores the editor itself and nothing is stored below; on other
      // controls the value is stored as plain text.
      return setCellEditor(*c, index, static_cast<long>(toNumber(v)));
    case PROP_Checked:
      // Only the screen changes to the true or false value; update() later carries it to USE
      // through its last branch.
      c->screen = get(feq, trimmed(v).empty() || trimmed(v) == "0" ? PROP_FalseValue : PROP_TrueValue, 0);
      return true;
    case PROP_Xpos: case PROP_Ypos: case PROP_Width: case PROP_Height:
      if (flagOn(self, PROP_Pixels) && self.type != CREATE_report) {
        // For example, 70 pixels with an x scale of 1.75 is stored as 40 units.
        double d = toNumber(v) / pixelsPerUnit(prop);
        v = numberText(d);
      }
      break;
    case PROP_Text:
      // "pic" is stored as "@pic", while blank or already prefixed text is stored as given.
      if (c->type == CREATE_entry && !trimmed(v).empty() && trimmed(v)[0] != '@') v = "@" + trimmed(v);
      break;
    case PROP_From:
      // A FROM string replaces any queue source, and the raw string is still stored below.
      c->fromQueue = nullptr;
      parseFrom(*c, v);
      break;
    case PROP_Format:
      // The text is stored as well, and the PROPLIST writes edit that stored text.
      c->format = parseListFormat(v);
      break;
    case PROPLIST_Width: case PROPLIST_Icon: case PROPLIST_IconTrn: case PROPLIST_RightBorder: {
      // Written at run time into the column's part of the format.
      if (index < 1 || index > static_cast<long>(c->format.columns.size())) return false;
      const bool on = !trimmed(v).empty() && trimmed(v) != "0";
      std::string fmt = raw(*c, PROP_Format);
      if (prop == PROPLIST_Width) {
        fmt = setColumnWidth(fmt, index, static_cast<long>(toNumber(v)));
      } else if (prop == PROPLIST_RightBorder) {
        fmt = setColumnModifier(fmt, index, '|', on);
      } else {
        // One icon letter: J when the icon is transparent, else I.
        const ListColumn& col = c->format.columns[static_cast<std::size_t>(index - 1)];
        bool icon = prop == PROPLIST_Icon ? on : col.has('I') || col.has('J');
        bool trn = prop == PROPLIST_IconTrn ? on : col.has('J');
        fmt = setColumnModifier(fmt, index, 'I', icon && !trn);
        fmt = setColumnModifier(fmt, index, 'J', icon && trn);
      }
      c->props[{PROP_Format, 0}] = fmt;
      c->format = parseListFormat(fmt);
      return true;
    }
    case PROPLIST_Header:
    case PROPLIST_Picture: {
      if (index < 1 || index > static_cast<long>(c->format.columns.size())) return false;
      const ListColumn& col = c->format.columns[static_cast<std::size_t>(index - 1)];
      std::string fmt = raw(*c, PROP_Format);
      if (prop == PROPLIST_Header) {
        // A column without a header gets one; a blank one for it changes nothing.
        if (col.headerPos == std::string::npos && trimmed(v).empty()) return true;
        // A new header goes in between tildes at the column's modifiers position; an existing
        // header has its text replaced in place.
        if (col.headerPos == std::string::npos) fmt.insert(col.modifiersPos, "~" + v + "~");
        else fmt.replace(col.headerPos, col.headerLen, v);
      } else {
        // A column whose format has no picture cannot get one this way.
        if (col.picturePos == std::string::npos) return false;
        fmt.replace(col.picturePos, col.pictureLen, v);
      }
      c->props[{PROP_Format, 0}] = fmt;
      c->format = parseListFormat(fmt);
      return true;
    }
    case PROP_Timer:
      // The value is in hundredths of a second, so 100 schedules the next tick 1000 ms from now.
      // Only the window's own timer is scheduled, but the value is stored for any control.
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
  // Runs f on the window's state while holding that window's own mutex, and returns its result.
  std::lock_guard lock(s->mu);
  return f(*s);
}
}  // namespace

std::string WindowRef::get(long feq, long prop, long index) const {
  if (!s_) return {};
  return locked(s_, [&](detail::WindowState& w) { return w.get(feq, prop, index); });
}
long WindowRef::getLong(long feq, long prop, long index) const {
  // Rounds to the nearest whole number, so "2.6" reads as 3.
  return static_cast<long>(std::llround(toNumber(get(feq, prop, index))));
}
std::string WindowRef::procedure() const {
  return s_ ? locked(s_, [](detail::WindowState& w) { return w.procedure; }) : std::string();
}
long WindowRef::focus() const {
  return s_ ? locked(s_, [](detail::WindowState& w) { return w.focus; }) : 0;
}
long WindowRef::thread() const {
  return s_ ? locked(s_, [](detail::WindowState& w) { return w.thread; }) : 0;
}
std::uint64_t WindowRef::id() const { return s_ ? s_->id : 0; }
WindowRef WindowRef::owner() const {
  // owner and frame are held weakly, so a window that is already gone yields an empty ref.
  return s_ ? locked(s_, [](detail::WindowState& w) { return WindowRef(w.owner.lock()); }) : WindowRef();
}
WindowRef WindowRef::frame() const {
  return s_ ? locked(s_, [](detail::WindowState& w) { return WindowRef(w.frame.lock()); }) : WindowRef();
}
bool WindowRef::isOpen() const {
  return s_ && locked(s_, [](detail::WindowState& w) { return w.open; });
}
long WindowRef::rowsShown(long feq) const {
  if (!s_) return 0;
  return locked(s_, [&](detail::WindowState& w) {
    const detail::Control* c = w.find(feq);
    return c ? w.rowsShown(*c) : 0L;
  });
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
  // set takes the value before the index, while get takes the index third.
  w_.set(feq_, prop_, v, index_);
  return *this;
}
PropRef& PropRef::operator=(long v) {
  w_.set(feq_, prop_, v, index_);
  return *this;
}
PropRef::operator std::string() const { return w_.get(feq_, prop_, index_); }
long PropRef::num() const { return w_.getLong(feq_, prop_, index_); }

}  // namespace rt
