// What a person does to a window, turned into the runtime's events: keys
// typed into a control at its caret, keys and chords (Tab, Enter, Esc,
// accelerators, a control's KEY, alerted keys), clicks, the wheel, the close
// box and resizing. Both backends and the test driver post the raw action;
// the window's own thread runs it through here, so there is one keystroke
// handling for all of them.
//
// The runtime's editing model: an entry takes at most its picture's width;
// a button, menu item, toolbar button or the close box first completes the
// edit in progress (the edited control's EVENT:Accepted comes before the
// button's event); Enter presses the window's DEFAULT button from any control
// that does not take Enter itself; an IMM control reports each keystroke that
// changed its text with EVENT:NewSelection.
#include <algorithm>

#include "platform/rt/picture.h"
#include "platform/rt/window.h"
#include "platform/rt/window_detail.h"
#include "platform/win/chars.h"

namespace rt::detail {

namespace {

constexpr long kModifiers = 0x700;  // Shift, Ctrl, Alt
long baseKey(long k) { return k & ~kModifiers; }
bool shifted(long k) { return (k & 0x100) != 0; }

bool shownAndEnabled(const WindowState& w, const Control& c) {
  return w.get(c.feq, PROP_Visible, 0) == "1" && w.get(c.feq, PROP_Enabled, 0) == "1";
}

// Whether the tab is the one its sheet shows now.
bool tabShown(const WindowState& w, const Control& tab) {
  const Control* sheet = w.find(tab.parent);
  if (!sheet) return true;
  auto tabs = members(w, sheet->feq, CREATE_tab);
  const std::size_t shown = static_cast<std::size_t>(sheet->choice > 0 ? sheet->choice : 1);
  return shown <= tabs.size() && tabs[shown - 1] == &tab;
}

// Whether the control sits on a tab its sheet does not show now.
bool onHiddenTab(const WindowState& w, const Control& c) {
  for (const Control* k = &c; k && k->parent; k = w.find(k->parent))
    if (k->type == CREATE_tab && !tabShown(w, *k)) return true;
  return false;
}

// ---- text editing at the caret ----

struct TextEdit {
  std::string& text;
  long& selStart;
  long& selEnd;
  std::size_t width;  // most characters it takes; 0: no limit
  bool multiline, upper, overwrite;

  long length() const { return static_cast<long>(text.size()); }
  void clamp() {
    selStart = std::clamp(selStart, 1L, length() + 1);
    selEnd = std::clamp(selEnd, selStart - 1, length());
  }
  bool hasSelection() const { return selEnd >= selStart; }
  void caret(long at) {
    selStart = std::clamp(at, 1L, length() + 1);
    selEnd = selStart - 1;
  }
  std::string selected() const {
    return hasSelection() ? text.substr(static_cast<std::size_t>(selStart - 1), static_cast<std::size_t>(selEnd - selStart + 1))
                          : std::string();
  }
  bool eraseSelection() {
    if (!hasSelection()) return false;
    text.erase(static_cast<std::size_t>(selStart - 1), static_cast<std::size_t>(selEnd - selStart + 1));
    caret(selStart);
    return true;
  }
  // Inserts text at the caret as typing it would: over the selection, control
  // characters left out (but a line break in a multi-line control), as much as
  // the width takes. Gives whether the text changed.
  bool insert(std::string_view typed) {
    std::string in;
    for (std::size_t i = 0; i < typed.size(); ++i) {
      unsigned char ch = static_cast<unsigned char>(typed[i]);
      if (ch >= 0x20 && ch != 0x7F) in += static_cast<char>(ch);
      else if (multiline && ch == '\n') in += "\r\n";
      else if (multiline && ch == '\r') {
        in += "\r\n";
        if (i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
      }
    }
    if (in.empty()) return false;
    if (upper) in = win::CharUpperA(in);
    const bool over = overwrite && !hasSelection();
    std::string before = text;
    eraseSelection();
    auto at = static_cast<std::size_t>(selStart - 1);
    if (over) text.erase(at, std::min(in.size(), text.size() - at));
    if (width && text.size() + in.size() > width) in.resize(width > text.size() ? width - text.size() : 0);
    if (in.empty()) {
      text = before;  // nothing fits: the key is refused and the selection stays
      return false;
    }
    text.insert(at, in);
    caret(static_cast<long>(at + in.size()) + 1);
    return text != before;
  }
};

// How many characters a control's picture lets the user type; 0: no limit.
std::size_t pictureWidth(const Control& c) {
  if (c.type == CREATE_text) return 0;
  std::string pic = raw(c, PROP_Text);
  switch (pictureKind(pic)) {
    case 0: return 0;
    case 'S': return FORMAT(std::string_view(), pic).size();
    case 'D': return FORMAT(73000.0, pic).size();
    case 'T': return FORMAT(360001.0, pic).size();
    default: return FORMAT(0.0, pic).size();
  }
}

bool isPaste(long keycode) { return keycode == CtrlKey('V') || keycode == ShiftKey(InsertKey); }

// An editing key on a text control; false when the key is not one.
// `changed` tells whether the text changed.
bool editKey(Control& c, long keycode, long keychar, Clipboard& clip, bool& changed) {
  changed = false;
  TextEdit e{c.screen, c.selStart, c.selEnd, pictureWidth(c), c.type == CREATE_text,
             flagOn(c, PROP_Upr), flagOn(c, PROP_Ovr)};
  e.clamp();
  const long k = baseKey(keycode);
  const bool ctrl = (keycode & 0x200) != 0, alt = (keycode & 0x400) != 0;
  const bool readOnly = flagOn(c, PROP_ReadOnly);
  if (keycode == CtrlKey('A')) {
    // The whole text, so that what is typed next replaces it.
    e.selStart = 1;
    e.selEnd = e.length();
    return true;
  }
  if (keycode == CtrlKey('C') || keycode == CtrlKey(InsertKey)) {
    if (e.hasSelection() && !flagOn(c, PROP_Password)) clip.out = e.selected();
    return true;
  }
  if (isPaste(keycode)) {
    if (!readOnly && clip.in) changed = e.insert(*clip.in);
    return true;
  }
  if (keycode == CtrlKey('X') || keycode == ShiftKey(DeleteKey)) {
    if (e.hasSelection() && !flagOn(c, PROP_Password)) clip.out = e.selected();
    if (!readOnly) changed = e.eraseSelection();
    return true;
  }
  if (alt && ctrl && keychar >= 0x20 && keychar <= 0xFF && keychar != 0x7F) {  // AltGr
    if (!readOnly) changed = e.insert(std::string(1, static_cast<char>(keychar)));
    return true;
  }
  if (alt || (ctrl && k != LeftKey && k != RightKey && k != HomeKey && k != EndKey)) return false;
  switch (k) {
    case LeftKey: case RightKey: case HomeKey: case EndKey: {
      if (shifted(keycode)) {
        if (!e.hasSelection()) e.selEnd = e.selStart - 1;
        if (k == LeftKey && e.selStart > 1) --e.selStart;
        if (k == RightKey && e.selEnd < e.length()) ++e.selEnd;
        if (k == HomeKey) e.selStart = 1;
        if (k == EndKey) e.selEnd = e.length();
      } else if (k == LeftKey) {
        e.caret(e.hasSelection() ? e.selStart : e.selStart - 1);
      } else if (k == RightKey) {
        e.caret(e.hasSelection() ? e.selEnd + 1 : e.selStart + 1);
      } else {
        e.caret(k == HomeKey ? 1 : e.length() + 1);
      }
      return true;
    }
    case BSKey:
      if (readOnly) return true;
      if (e.eraseSelection()) {
        changed = true;
      } else if (e.selStart > 1) {
        e.text.erase(static_cast<std::size_t>(e.selStart - 2), 1);
        e.caret(e.selStart - 1);
        changed = true;
      }
      return true;
    case DeleteKey:
      if (readOnly) return true;
      if (e.eraseSelection()) changed = true;
      else if (e.selStart <= e.length()) {
        e.text.erase(static_cast<std::size_t>(e.selStart - 1), 1);
        changed = true;
      }
      return true;
    case EnterKey:
      if (!e.multiline) return false;
      if (!readOnly) changed = e.insert("\r\n");
      return true;
    default:
      break;
  }
  if (keychar < 0x20 || keychar == 0x7F || keychar > 0xFF) return false;
  if (!readOnly) changed = e.insert(std::string(1, static_cast<char>(keychar)));
  return true;
}

// ---- the events an action gives ----

struct Actions {
  WindowState& w;
  const PostedEvent& in;
  std::vector<PostedEvent>& out;
  Clipboard& clip;

  PostedEvent& emit(long event, long feq) {
    PostedEvent e;
    e.event = event;
    e.feq = feq;
    e.keycode = in.keycode;
    e.keychar = in.keychar;
    e.window = w.id;
    out.push_back(std::move(e));
    return out.back();
  }

  // The edit in progress is completed: the control typed into is accepted.
  void completeEdit() {
    Control* f = w.focus ? w.find(w.focus) : nullptr;
    if (f && f->edited) emit(EVENT_Accepted, f->feq);
  }

  void selectAll(Control& c) {
    c.selStart = 1;
    c.selEnd = static_cast<long>(c.screen.size());
  }

  // The user moves the focus to a control: the edit in progress completes,
  // then EVENT:Selected.
  void focus(Control& c) {
    if (w.focus == c.feq) return;
    completeEdit();
    arrive(c);
  }
  void arrive(Control& c) {
    w.focus = c.feq;
    if (isTextInput(c.type)) selectAll(c);
    if (c.type != CREATE_button) emit(EVENT_Selected, c.feq);
  }

  // The first control on the tab that takes the focus (and is not on a page
  // a sheet inside the tab does not show).
  Control* firstStopOn(const Control& tab) {
    for (auto& c : w.controls) {
      if (!takesFocus(c.type) || flagOn(c, PROP_Skip) || c.toolbar || !shownAndEnabled(w, c)) continue;
      bool on = false, hidden = false;
      for (const Control* p = &c; p && p->parent && !on; p = w.find(p->parent)) {
        on = p->parent == tab.feq;
        if (!on && p->type == CREATE_tab && !tabShown(w, *p)) hidden = true;
      }
      if (on && !hidden) return &c;
    }
    return nullptr;
  }

  // A control pressed by its accelerator, its KEY or the mouse. A button
  // pressed by its letter (byLetter) leaves the focus where it is, as a
  // button's letter typed in another control does: a key after the window
  // it opens closes is still that control's.
  void activate(Control& c, bool byLetter = false) {
    switch (c.type) {
      case CREATE_button: case CREATE_item:
        if (long action = c.type == CREATE_item ? static_cast<long>(toNumber(raw(c, PROP_Std))) : 0) {
          // The edit stays open: a cut or paste acts on it.
          clip.standard = action;
          break;
        }
        completeEdit();
        if (c.type == CREATE_button && !c.toolbar && !byLetter) w.focus = c.feq;
        emit(EVENT_Accepted, c.feq);
        break;
      case CREATE_check:
        focus(c);
        emit(EVENT_Accepted, c.feq).toggle = true;
        break;
      case CREATE_radio:
        if (Control* option = w.find(c.parent)) {
          focus(c);
          emit(EVENT_Accepted, option->feq).choose = c.feq;
        }
        break;
      case CREATE_region:
        // A click in a region is its EVENT:Accepted.
        emit(EVENT_Accepted, c.feq);
        break;
      case CREATE_prompt:
        // A prompt's letter goes to the control that follows it.
        if (Control* target = promptTarget(c)) activate(*target, byLetter);
        break;
      case CREATE_option: case CREATE_group:
        // A box's letter moves the focus into it and presses nothing.
        if (Control* target = boxTarget(c)) focus(*target);
        break;
      case CREATE_tab:
        // The page shown takes the focus: what is typed next goes to its
        // first control, never to one on the page left behind.
        if (Control* sheet = w.find(c.parent)) {
          auto tabs = members(w, sheet->feq, CREATE_tab);
          for (std::size_t t = 0; t < tabs.size(); ++t) {
            if (tabs[t]->feq != c.feq) continue;
            const bool turned = !tabShown(w, c);
            if (turned) completeEdit();
            emit(EVENT_NewSelection, sheet->feq).choose = static_cast<long>(t) + 1;
            if (!turned) break;
            if (Control* first = firstStopOn(c)) arrive(*first);
            else w.focus = 0;
          }
        }
        break;
      default:
        if (takesFocus(c.type)) focus(c);
        break;
    }
  }

  // Tab order: the controls that take the focus, shown (their tab too) and enabled, not
  // SKIP, and of an option only its chosen radio (the first when none is).
  bool tabStop(const Control& c) const {
    if (!takesFocus(c.type) || flagOn(c, PROP_Skip) || c.toolbar || !shownAndEnabled(w, c) || onHiddenTab(w, c))
      return false;
    if (c.type != CREATE_radio) return true;
    const Control* option = w.find(c.parent);
    auto radios = members(w, c.parent, CREATE_radio);
    long chosen = option && option->choice > 0 ? option->choice : 1;
    return chosen <= static_cast<long>(radios.size()) && radios[static_cast<std::size_t>(chosen - 1)] == &c;
  }
  void tab(int step) {
    const long n = static_cast<long>(w.controls.size());
    long at = w.focus ? w.indexOf(w.focus) : -1;
    if (at < 0) at = step > 0 ? -1 : n;
    for (long i = 1; i <= n; ++i) {
      long k = ((at + step * i) % n + n) % n;
      Control& c = w.controls[static_cast<std::size_t>(k)];
      if (tabStop(c)) {
        focus(c);
        return;
      }
    }
  }

  // Whether the control's text marks this letter with "&" and the person
  // can reach it (shown, enabled, not on a page its sheet does not show).
  bool marks(const Control& c, long letter) const {
    switch (c.type) {
      case CREATE_button: case CREATE_check: case CREATE_radio: case CREATE_prompt: case CREATE_tab:
      case CREATE_option: case CREATE_group:
        break;
      case CREATE_item:
        if (c.parent == 0) break;  // an item inside a menu needs the menu open
        return false;
      default:
        return false;
    }
    const std::string t = raw(c, PROP_Text);
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] != '&') continue;
      if (t[i + 1] == '&') {
        ++i;
        continue;
      }
      return win::CharUpperA(t.substr(i + 1, 1))[0] == static_cast<char>(letter) && shownAndEnabled(w, c) &&
             (c.type == CREATE_tab || !onHiddenTab(w, c));
    }
    return false;
  }

  // The control that holds the focus for a prompt: the next one that takes it.
  Control* promptTarget(const Control& prompt) {
    long i = w.indexOf(prompt.feq);
    for (auto k = static_cast<std::size_t>(i + 1); i >= 0 && k < w.controls.size(); ++k)
      if (takesFocus(w.controls[k].type) && shownAndEnabled(w, w.controls[k])) return &w.controls[k];
    return nullptr;
  }

  bool inside(const Control& c, long box) const {
    for (const Control* p = &c; p && p->parent; p = w.find(p->parent))
      if (p->parent == box) return true;
    return false;
  }

  // The control that takes the focus for an option or a group: the first
  // inside it that Tab stops at (an option's chosen radio).
  Control* boxTarget(const Control& box) {
    for (auto& c : w.controls)
      if (tabStop(c) && inside(c, box.feq)) return &c;
    return nullptr;
  }

  // Whether the focus is on the control its letter reaches.
  bool holdsFocus(const Control& marked) {
    switch (marked.type) {
      case CREATE_prompt: {
        const Control* target = promptTarget(marked);
        return target && target->feq == w.focus;
      }
      case CREATE_option: case CREATE_group: {
        const Control* f = w.focus ? w.find(w.focus) : nullptr;
        return f && inside(*f, marked.feq);
      }
      default:
        return marked.feq == w.focus;
    }
  }

  // An Alt+letter chord. The one control that marks the letter is pressed.
  // Where several do, each press moves the focus on to the next of them and
  // presses none, so that every one can be reached (Enter or the space bar
  // then presses a button); true when a control took the letter.
  bool acceleratorKey(long letter) {
    std::vector<Control*> found;
    for (auto& c : w.controls)
      if (marks(c, letter)) found.push_back(&c);
    if (found.empty()) return false;
    if (found.size() == 1) {
      activate(*found.front(), true);
      return true;
    }
    std::size_t at = found.size() - 1;  // none has the focus: the first is next
    for (std::size_t i = 0; i < found.size(); ++i)
      if (holdsFocus(*found[i])) at = i;
    Control& next = *found[(at + 1) % found.size()];
    switch (next.type) {
      case CREATE_button: case CREATE_check: case CREATE_radio: focus(next); break;
      default: activate(next, true); break;
    }
    return true;
  }

  // The control whose KEY is this key.
  Control* keyed(long keycode) {
    for (auto& c : w.controls) {
      const std::string k = raw(c, PROP_Key);
      if (!k.empty() && static_cast<long>(toNumber(k)) == keycode && shownAndEnabled(w, c)) return &c;
    }
    return nullptr;
  }

  Control* defaultButton() {
    for (auto& c : w.controls)
      if (c.type == CREATE_button && flagOn(c, PROP_Default) && shownAndEnabled(w, c)) return &c;
    return nullptr;
  }

  // Moving in a list that has the focus: a list that loads its rows page by
  // page (IMM) is told to scroll; any other moves its highlight.
  // Left and Right move the highlighted cell of a list with columns along its row.
  bool columnKey(Control& list, long keycode) {
    if (keycode != LeftKey && keycode != RightKey) return false;
    const long n = static_cast<long>(list.format.columns.size());
    if (n < 2) return false;
    const long now = static_cast<long>(toNumber(w.get(list.feq, PROP_Column, 0)));
    list.props[{PROP_Column, 0}] = numberText(static_cast<double>(std::clamp(now + (keycode == LeftKey ? -1 : 1), 1L, n)));
    return true;
  }

  bool listKey(Control& list, long keycode) {
    long event = 0, row = list.choice;
    const long n = w.items(list);
    const long page = w.rowsShown(list);
    switch (keycode) {
      case UpKey: event = EVENT_ScrollUp; row -= 1; break;
      case DownKey: event = EVENT_ScrollDown; row += 1; break;
      case PgUpKey: event = EVENT_PageUp; row -= page; break;
      case PgDnKey: event = EVENT_PageDown; row += page; break;
      case HomeKey: case CtrlKey(HomeKey): event = EVENT_ScrollTop; row = 1; break;
      case EndKey: case CtrlKey(EndKey): event = EVENT_ScrollBottom; row = n; break;
      default: return false;
    }
    if (flagOn(list, PROP_Imm)) {
      emit(event, list.feq);
    } else if (n > 0) {
      row = std::clamp(row, 1L, n);
      if (row != list.choice) emit(EVENT_NewSelection, list.feq).choose = row;
    }
    return true;
  }

  void key() {
    const long k = in.keycode;
    Control* f = w.focus ? w.find(w.focus) : nullptr;
    // A control the user cannot see takes no keys.
    if (f && (!shownAndEnabled(w, *f) || onHiddenTab(w, *f))) f = nullptr;
    if (k == 0 && in.keychar == 0) return;
    if (k && w.alerted(w.focus, k)) {
      emit(EVENT_AlertKey, w.focus);
      return;
    }
    if (Control* hot = k ? keyed(k) : nullptr) {
      activate(*hot);
      return;
    }
    if (f && isTextInput(f->type)) {
      bool changed = false;
      if (editKey(*f, k, in.keychar, clip, changed)) {
        if (changed) {
          f->edited = true;
          if (flagOn(*f, PROP_Imm)) emit(EVENT_NewSelection, f->feq);
        }
        return;
      }
    }
    if (f && f->type == CREATE_list && columnKey(*f, k)) return;
    if (f && f->type == CREATE_list && listKey(*f, k)) return;
    if (f && k == SpaceKey && toggleMark(*f, f->choice)) return;
    if ((k & 0x400) && (k & 0x300) == 0) {
      acceleratorKey(baseKey(k));
      return;
    }
    switch (k) {
      case TabKey: tab(1); return;
      case ShiftKey(TabKey): tab(-1); return;
      case EnterKey:
        if (f && (f->type == CREATE_button || f->type == CREATE_list)) {
          if (f->type == CREATE_button) activate(*f);
          else emit(EVENT_Accepted, f->feq).choose = f->choice;
        } else if (Control* d = defaultButton()) {
          activate(*d);
        } else {
          completeEdit();
        }
        return;
      case EscKey:
        emit(EVENT_CloseWindow, 0);
        return;
      case SpaceKey:
        if (f && (f->type == CREATE_button || f->type == CREATE_check || f->type == CREATE_radio)) activate(*f);
        return;
      default:
        return;
    }
  }

  // A list in mark mode: the row's mark toggled in its queue.
  bool toggleMark(Control& list, long row) {
    if (list.type != CREATE_list || !flagOn(list, PROP_Mark) || !list.fromQueue || !list.fromQueue->marks()) return false;
    if (row < 1 || row > list.fromQueue->RECORDS()) return false;
    list.fromQueue->setMarked(row, !list.fromQueue->marked(row));
    return true;
  }

  // Where the click was (MOUSEX, MOUSEY): as the backend saw it, else a point
  // inside the control, on the list's row and column when it names them.
  void placeMouse(const Control& c) {
    if (in.mouseX && in.mouseY) {
      w.mouseX = *in.mouseX;
      w.mouseY = *in.mouseY;
      return;
    }
    const double x = toNumber(raw(c, PROP_Xpos)), y = toNumber(raw(c, PROP_Ypos));
    const double width = toNumber(raw(c, PROP_Width)), height = toNumber(raw(c, PROP_Height));
    double dx = width / 2, dy = height / 2;
    if (isListLike(c.type)) {
      bool header = false;
      dx = 2;
      for (std::size_t i = 0; i < c.format.columns.size(); ++i) {
        header = header || c.format.columns[i].hasHeader;
        if (static_cast<long>(i) + 1 < in.column) dx += static_cast<double>(c.format.columns[i].width);
      }
      dy = in.zone == LISTZONE_Header ? 2 : (header ? kListRow : 0) + (static_cast<double>(std::max(in.row, 1L)) - 0.5) * kListRow;
    }
    w.mouseX = x + (width > 0 ? std::clamp(dx, 0.0, width - 1) : dx);
    w.mouseY = y + (height > 0 ? std::clamp(dy, 0.0, height - 1) : dy);
  }

  void click() {
    // The edit its widget held is the control's now, in progress until the
    // focus moves on, as if typed through the model.
    if (Control* e = in.editText ? w.find(in.editFeq) : nullptr) {
      e->screen = *in.editText;
      e->selStart = static_cast<long>(e->screen.size()) + 1;
      e->selEnd = e->selStart - 1;
      e->edited = true;
      if (w.focus != e->feq) emit(EVENT_Accepted, e->feq);
    }
    Control* c = w.find(in.feq);
    if (!c || (in.feq && !shownAndEnabled(w, *c))) return;
    const long button = in.keycode ? in.keycode : MouseLeft;
    placeMouse(*c);
    if (isListLike(c->type) && in.feq) {
      c->props[{PROPLIST_MouseDownRow, 0}] = numberText(static_cast<double>(in.row));
      c->props[{PROPLIST_MouseDownField, 0}] = numberText(static_cast<double>(in.column));
      c->props[{PROPLIST_MouseDownZone, 0}] = numberText(static_cast<double>(in.zone));
    }
    const bool onRow = isListLike(c->type) && in.row > 0 && in.zone == LISTZONE_Field;
    if (onRow && in.column > 0) c->props[{PROP_Column, 0}] = numberText(static_cast<double>(in.column));
    if (button == MouseRight || button == MouseRight2) {
      // The row under the mouse is highlighted before the key reaches the program.
      if (onRow && in.row != c->choice) emit(EVENT_NewSelection, c->feq).choose = in.row;
      if (w.alerted(in.feq, button)) emit(EVENT_AlertKey, in.feq);
      return;
    }
    if (in.feq) {
      if (isTextInput(c->type)) {
        focus(*c);
        TextEdit e{c->screen, c->selStart, c->selEnd, 0, false, false, false};
        e.caret(in.column > 0 ? in.column : e.length() + 1);
        if (in.column > 0 && in.row >= in.column) e.selEnd = std::min(in.row, e.length());  // dragged over
      } else if (onRow) {
        focus(*c);
        if (button == MouseLeft) toggleMark(*c, in.row);
        if (in.row != c->choice || button == MouseLeft2) {
          long event = button == MouseLeft2 ? EVENT_Accepted : EVENT_NewSelection;
          emit(event, c->feq).choose = in.row;
        }
      } else {
        activate(*c);
      }
    }
    if (w.alerted(in.feq, button)) emit(EVENT_AlertKey, in.feq);
  }

  void wheel() {
    Control* c = w.find(in.feq);
    if (!c || c->type != CREATE_list || !flagOn(*c, PROP_Imm)) return;
    for (long i = 0; i < std::abs(in.steps); ++i) emit(in.steps < 0 ? EVENT_ScrollUp : EVENT_ScrollDown, c->feq).wheel = true;
  }

  // The thumb of a list that loads its rows page by page stands for the
  // whole file: where it is dropped, the program moves the page.
  void thumb() {
    Control* c = w.find(in.feq);
    if (!c || c->type != CREATE_list || !flagOn(*c, PROP_Imm)) return;
    c->props[{PROP_VScrollPos, 0}] = numberText(static_cast<double>(std::clamp(in.steps, 0L, 100L)));
    emit(EVENT_ScrollDrag, c->feq);
  }

  // A window keeps its size unless it is RESIZE, and never gets smaller than
  // its minimum (PROP:MinWidth and PROP:MinHeight, else its declared size).
  void resize() {
    if (!flagOn(w.self, PROP_Resize)) return;
    auto apply = [&](long prop, long minProp, std::optional<double> v) {
      if (!v) return;
      std::string least = raw(w.self, minProp);
      double lowest = !least.empty() ? toNumber(least) : prop == PROP_Width ? w.declaredWidth : w.declaredHeight;
      w.self.props[{prop, 0}] = numberText(std::max(*v, lowest));
    };
    apply(PROP_Width, PROP_MinWidth, in.width);
    apply(PROP_Height, PROP_MinHeight, in.height);
    emit(EVENT_Sized, 0);
  }
};

}  // namespace

bool pastes(const PostedEvent& in) { return in.action == Action::Key && isPaste(in.keycode); }

void handleInput(WindowState& w, const PostedEvent& in, std::vector<PostedEvent>& out, Clipboard& clip) {
  Actions a{w, in, out, clip};
  switch (in.action) {
    case Action::Key: a.key(); break;
    case Action::Click: a.click(); break;
    case Action::Wheel: a.wheel(); break;
    case Action::Thumb: a.thumb(); break;
    case Action::CloseBox:
      a.completeEdit();
      a.emit(EVENT_CloseWindow, 0);
      break;
    case Action::Resize: a.resize(); break;
    case Action::Event: break;
  }
}

}  // namespace rt::detail
