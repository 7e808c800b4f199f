/*
 * Implements the lookup entry: a form field whose typed text is searched in a view ordered by
 * LOOKUPKEY. The found record's fields are copied to the form through the pairs in PC. OPEN, which
 * RESET runs again whenever REQUEST changes, places the entry on the record the form already
 * names. TAKEEVENT sends entry events to TAKEFIELDEVENT and button events to TAKEBTNACCEPTED,
 * which runs CALLLOOKUP. Searches follow SETFILE, then NEXT or PREVIOUS, then ASSIGNRECORD, which
 * copies or clears the record. LOCATOR, CURSORPOS, SPACES and ATEND carry the typed text and caret
 * between key events.
 */
#include "strmgr/data/vxluct.h"

#include <algorithm>

#include "platform/abc/equates.h"
#include "platform/abc/windowmanager.h"
#include "platform/rt/clipboard.h"
#include "platform/rt/command.h"
#include "platform/rt/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/string.h"
#include "platform/rt/trace.h"
#include "platform/win/chars.h"

namespace lm {

namespace {

// The keys SETALERTS registers as alerts on the entry and TAKEKEY tests.
constexpr long kAltDown = 0x428, kCtrlUp = 0x226, kCtrlDown = 0x228, kCtrlV = 0x256;
constexpr long kAcceptAll = abc::WindowManager::AcceptAllProperty;

bool blankOrZero(const rt::AnyRef& r) {
  // A clipped "0" counts as blank only for a numeric field; a string field holding "0" is not
  // blank.
  std::string v = rt::CLIP(r.get());
  return v.empty() || (r.numeric() && v == "0");
}

// "The first k characters" of a value at its full length (at most 1000), k below 1 counting as none.
std::string firstChars(std::string_view v, long k) {
  // Example: ("ABC", 5) gives "ABC" plus two blanks, ("ABCDEF", 3) gives "ABC", and k = -2 gives
  // "".
  k = std::clamp(k, 0L, 1000L);
  std::string s(v.substr(0, std::min<std::size_t>(v.size(), static_cast<std::size_t>(k))));
  s.resize(static_cast<std::size_t>(k), ' ');
  return s;
}

long clippedLength(std::string_view v) { return static_cast<long>(rt::CLIP(v).size()); }

}  // namespace

// ---- the pairs ----

void LUPAIRSCT::Init() {
  Kill();
}

void LUPAIRSCT::Kill() {
  FieldPairsClass::Kill();
  Rows.clear();
}

void LUPAIRSCT::ADDPAIR(rt::AnyRef left, rt::AnyRef right, rt::BYTE disableOnEdit, rt::BYTE fillIfBlank) {
  AddPair(left, right);
  Row r;
  r.DISABLEONEDIT = disableOnEdit;
  r.FILLIFBLANK = fillIfBlank;
  // ISBLANK is recorded only when the entry-wide FILLIFBLANK is on at the moment the pair is
  // added, and it reflects the form field's value at that time.
  if (FILLIFBLANK && *FILLIFBLANK) r.ISBLANK = blankOrZero(right) ? 1 : 0;
  // Rows must stay parallel to List, one Row per AddPair or AddItem, because the loops below index
  // both with the same i.
  Rows.push_back(r);
}

void LUPAIRSCT::ADDITEM(rt::AnyRef left, rt::BYTE disableOnEdit) {
  AddItem(left);
  Row r;
  r.DISABLEONEDIT = disableOnEdit;
  Rows.push_back(r);
}

bool LUPAIRSCT::writable(std::size_t row, long force) const {
  const Row& r = Rows[row];
  // ASSIGNLEFTTORIGHT and CLEARRIGHT pass REQUEST as force, so request 1 writes every row. A
  // disabled-on-edit row is otherwise written only when the whole entry is blank with
  // fill-if-blank on, or when its own form field was blank when it was added with fill-if-blank.
  return !r.DISABLEONEDIT || force == 1 || (ISBLANK && *ISBLANK && FILLIFBLANK && *FILLIFBLANK) ||
         (r.FILLIFBLANK && r.ISBLANK);
}

void LUPAIRSCT::ASSIGNLEFTTORIGHT(long force) {
  for (std::size_t i = 0; i < List.size(); ++i)
    if (writable(i, force)) List[i].Right.set(List[i].Left.get());
}

void LUPAIRSCT::CLEARRIGHT(long force) {
  for (std::size_t i = 0; i < List.size(); ++i)
    if (writable(i, force)) List[i].Right.set({});
}

// ---- set-up ----

VXLUCT::VXLUCT() {
  // The pairs read the entry's flags through pointers, so later changes to FILLIFBLANK and ISBLANK
  // are seen at once.
  PC.FILLIFBLANK = &FILLIFBLANK;
  PC.ISBLANK = &ISBLANK;
}

VXLUCT::~VXLUCT() { PC.Kill(); }

void VXLUCT::INIT(long request, std::optional<rt::AnyRef> screenField, rt::AnyRef lookupField, rt::View& view,
                  rt::File& file, rt::Key& lookupKey, std::optional<rt::AnyRef> id,
                  std::optional<rt::AnyRef> savedId, rt::Key* idKey, std::optional<std::string> filter,
                  std::optional<unsigned long> flags, long buttonFeq, long entryFeq) {
  // INITSERVER must run first: SETFILTER below writes to LOOKUPVIEW, which it sets.
  INITSERVER(request, lookupField, view, lookupKey, entryFeq);
  BUTTONFEQ = buttonFeq;
  FILE = &file;
  if (screenField) SCREENFIELD = *screenField;
  if (!flags) {
    ISREQUIRED = 1;
    SETFLAGS(0);
  } else {
    SETFLAGS(*flags);
  }
  // All three id arguments are needed. Without them STUFFSYSID is 0 and the entry finds its record
  // by the lookup field's text.
  if (id && savedId && idKey) INITID(*id, *savedId, *idKey);
  else STUFFSYSID = 0;
  if (filter) SETFILTER(*filter);
}

void VXLUCT::INITSERVER(long request, rt::AnyRef lookupField, rt::View& view, rt::Key& key, long entryFeq) {
  DEBUGON = rt::COMMAND("/vxLuDebug").empty() ? 0 : 1;
  REQUEST = request;
  LOOKUPFIELD = lookupField;
  FEQ = entryFeq;
  LOOKUPVIEW = &view;
  LOOKUPKEY = &key;
  // The current target is used only when no window was set before.
  if (!Win) Win = rt::TARGET();
}

void VXLUCT::INITID(rt::AnyRef id, rt::AnyRef savedId, rt::Key& idKey) {
  ID = id;
  SAVEDID = savedId;
  STUFFSYSID = 1;
  // The id pair takes DISABLEONEDIT as it stands at this moment.
  PC.ADDPAIR(id, savedId, DISABLEONEDIT, 0);
  IDKEY = &idKey;
}

void VXLUCT::ADDDISPLAY(rt::AnyRef lookupFileField, std::optional<rt::AnyRef> formField, rt::BYTE disableOnEdit,
                        rt::BYTE fillIfBlank) {
  // Flag 4000h makes every display pair disabled-on-edit, whatever the caller passed.
  if (FLAGS & 0x4000) disableOnEdit = 1;
  if (formField) PC.ADDPAIR(lookupFileField, *formField, disableOnEdit, fillIfBlank);
  else PC.ADDITEM(lookupFileField, disableOnEdit);
}

void VXLUCT::SETFLAGS(unsigned long flags) {
  INITIALIZED = 1;
  if (flags == 0) {
    POPUPONERROR = 0;
  } else {
    ISBEEP = 1;
    // The first of bits 10h, 20h, 40h, 80h and 100h that is set picks the beep. For example, flags
    // 30h picks 0, because 10h is tested first; none of these bits turns beeping off.
    if (flags & 0x10) BEEPCHOICE = 0;
    else if (flags & 0x20) BEEPCHOICE = 0x10;
    else if (flags & 0x40) BEEPCHOICE = 0x20;
    else if (flags & 0x80) BEEPCHOICE = 0x30;
    else if (flags & 0x100) BEEPCHOICE = 0x40;
    else ISBEEP = 0;
    // FILLIFBLANK, FEQREADONLY and FEQDISABLE are only ever set here, never cleared.
    if (flags & 0x200000) FILLIFBLANK = 1;
    POPUPONERROR = (flags & 0x2) ? 1 : 0;
    if (flags & 0x10000) FEQREADONLY = 1;
    else if (flags & 0x20000) FEQDISABLE = 1;
    DISABLEONEDIT = (flags & 0x4000) ? 1 : 0;
    ISSQL = (flags & 0x40000) ? 1 : 0;
    INACTIVEINVISIBLE = (flags & 0x100000) ? 1 : 0;
  }
  // Bit 1 makes the entry optional; anything without it, including 0, is required.
  ISREQUIRED = (flags & 0x1) ? 0 : 1;
  FLAGS = flags;
}

// ---- the view ----

void VXLUCT::SETFILTER(std::string_view filter) {
  LOOKUPFILTER = std::string(filter);
  LOOKUPVIEW->set(rt::PROP_Filter, LOOKUPFILTER);
}

void VXLUCT::SETFILTER(std::string_view filter, std::string_view sqlFilter) {
  // The SQL filter is applied only for an SQL entry with a blank plain filter. If the view reads
  // the filter back as blank or '', it is replaced with (1=1), which every row meets.
  if (ISSQL && rt::CLIP(filter).empty()) {
    LOOKUPSQLFILTER = std::string(sqlFilter);
    LOOKUPVIEW->set(rt::PROP_SQLFilter, LOOKUPSQLFILTER);
    std::string back = rt::CLIP(LOOKUPVIEW->get(rt::PROP_SQLFilter));
    if (back.empty() || back == "''") LOOKUPVIEW->set(rt::PROP_SQLFilter, "(1=1)");
  }
  SETFILTER(filter);
}

void VXLUCT::SETSQLORDER(std::string_view order) { LOOKUPSQLORDER = std::string(order); }

void VXLUCT::SETSQLORDER() { LOOKUPVIEW->set(rt::PROP_SQLOrder, LOOKUPSQLORDER); }

// Builds a comma-separated order from the key's components, each marked + or - and followed by the
// file's label for its field. Two components, ascending X and descending Y, give "+X,-Y".
void VXLUCT::KEYTOORDER() {
  if (!ISSQL) return;
  LOOKUPORDER.clear();
  long n = static_cast<long>(rt::toNumber(LOOKUPKEY->get(rt::PROP_Components)));
  for (long i = 1; i <= n; ++i) {
    if (i > 1) LOOKUPORDER += ",";
    LOOKUPORDER += LOOKUPKEY->get(rt::PROP_Ascending, i) == "1" ? "+" : "-";
    long field = static_cast<long>(rt::toNumber(LOOKUPKEY->get(rt::PROP_Field, i)));
    LOOKUPORDER += FILE->get(rt::PROP_Label, field);
  }
}

void VXLUCT::SETORDER() {
  if (!ISSQL) return;
  LOOKUPVIEW->set(rt::PROP_Order, LOOKUPORDER);
  SETSQLORDER();
  rt::SET(*LOOKUPVIEW, *LOOKUPKEY);
}

void VXLUCT::SETFILE() {
  // The view is closed and reopened so that the filters and order take effect. FILEISSET then
  // tells TAKEUPKEY and TAKEDOWNKEY that the view already stands where the entry points.
  rt::CLOSE(*LOOKUPVIEW);
  SETFILTER(LOOKUPFILTER, LOOKUPSQLFILTER);
  // A non-SQL view is ordered by the key itself; an SQL view gets its order in SETORDER.
  if (!ISSQL) LOOKUPVIEW->order(*LOOKUPKEY);
  rt::OPEN(*LOOKUPVIEW);
  // The walk starts at the key value now in the buffer.
  rt::SET(*LOOKUPVIEW, *LOOKUPKEY);
  SETORDER();
  FILEISSET = 1;
}

rt::BYTE VXLUCT::NEXT() {
  // Records that VALIDATERECORD rejects with any value other than 0 or 1 are skipped. The result
  // is 0 on an accepted record, and 1 at the end of the view or when validation answers 1.
  for (;;) {
    if (!rt::NEXT(*LOOKUPVIEW)) return 1;
    switch (VALIDATERECORD()) {
      case 0: return 0;
      case 1: return 1;
      default: break;
    }
  }
}

rt::BYTE VXLUCT::PREVIOUS() {
  for (;;) {
    if (!rt::PREVIOUS(*LOOKUPVIEW)) return 1;
    switch (VALIDATERECORD()) {
      case 0: return 0;
      case 1: return 1;
      default: break;
    }
  }
}

// Without an id key the fetch always reports "not found" (1).
rt::BYTE VXLUCT::FILETRYFETCH() { return IDKEY && rt::GET(*FILE, *IDKEY) ? 0 : 1; }

void VXLUCT::FILERESET() {
  if (LOOKUPVIEW->isOpen()) rt::RESET(*LOOKUPVIEW, rt::POSITION(*LOOKUPKEY));
}

void VXLUCT::SELECT(long a, long b, long c) {
  (void)b;
  (void)c;
  // Only the first argument is used.
  if (Win) Win->SELECT(a);
}

// ---- helpers ----

std::string VXLUCT::screenValue() const { return SCREENFIELD.bound() ? SCREENFIELD.get() : LOOKUPFIELD.get(); }

void VXLUCT::setScreen(std::string_view v) {
  if (SCREENFIELD.bound()) SCREENFIELD.set(v);
  else LOOKUPFIELD.set(v);
}

bool VXLUCT::sameAsKey(std::string_view a, std::string_view b) const {
  std::string x = rt::CLIP(a), y = rt::CLIP(b);
  // Values are compared clipped, ignoring case when the key is case-insensitive.
  if (LOOKUPKEY && (LOOKUPKEY->attrs() & rt::NoCase)) return win::CharUpperA(x) == win::CharUpperA(y);
  return x == y;
}

long VXLUCT::selStart() const { return Win ? Win->getLong(FEQ, rt::PROP_SelStart) : 0; }

void VXLUCT::setSelStart(long at) {
  // The selection start is never set below 1.
  if (Win) Win->set(FEQ, rt::PROP_SelStart, std::max(1L, at));
}

std::string VXLUCT::entryText() const { return Win ? Win->get(FEQ, rt::PROP_ScreenText) : std::string(); }

void VXLUCT::redisplay() {
  if (Win && Win->isOpen()) Win->DISPLAY();
}

void VXLUCT::openButton() {
  if (BUTTONFEQ) rt::POST(rt::EVENT_Accepted, BUTTONFEQ);
}

void VXLUCT::beep() {
  if (ISBEEP) rt::BEEP(BEEPCHOICE);
}

// Used when the stored value names no record: the lookup fields are cleared and the form's value
// is written back. ISBLANK follows that value.
void VXLUCT::keepFormFields(const std::string& value) {
  PC.CLEARLEFT();
  LOOKUPFIELD.set(value);
  LOCATOR.clear();
  ISBLANK = rt::CLIP(value).empty() ? 1 : 0;
  redisplay();
}

// ---- opening and resets ----

void VXLUCT::OPEN() {
  DEBUGOUT("Begin", "OPEN");
  KEYTOORDER();
  if (LOOKUPVIEW->isOpen()) rt::CLOSE(*LOOKUPVIEW);
  if (!ISSQL) LOOKUPVIEW->order(*LOOKUPKEY);
  rt::OPEN(*LOOKUPVIEW);
  SETORDER();
  // SAVREQUEST lets RESET notice a change of request and open the entry again.
  SAVREQUEST = static_cast<rt::BYTE>(REQUEST);
  const bool changeOrView = REQUEST == 2 || REQUEST == 6;
  if (REQUEST == 1) {
    PC.ASSIGNRIGHTTOLEFT();
    PRIMERECORD();
  } else if (!STUFFSYSID && changeOrView && DISABLEONEDIT) {
    if (rt::CLIP(screenValue()).empty()) ISBLANK = 1;
  } else {
    // The shown text goes into the lookup field before SETFILE, so the walk starts there.
    if (SCREENFIELD.bound()) LOOKUPFIELD.set(SCREENFIELD.get());
    std::string v = LOOKUPFIELD.get();
    SETFILE();
    PC.ASSIGNRIGHTTOLEFT();
    if (STUFFSYSID) {
      if (FILETRYFETCH() == 0) {
        ASSIGNRECORD(false);
      } else if (changeOrView) {
        // The stored id names no record: the form's own fields stay as they are.
        keepFormFields(v);
        if (!SCREENFIELD.bound()) ISBLANK = 1;
      } else {
        ASSIGNRECORD(true);
        if (ISREQUIRED) {
          ISBLANK = 1;
        } else if (SCREENFIELD.bound()) {
          SCREENFIELD.set(v);
          ISBLANK = rt::CLIP(v).empty() ? 1 : 0;
        }
      }
    } else if (!rt::CLIP(v).empty()) {
      // NEXT reads the first record at or after the text, so only an exact match (clipped, with
      // case as the key sets it) counts as found.
      if (NEXT() == 0 && sameAsKey(LOOKUPFIELD.get(), v)) {
        ASSIGNRECORD(false);
      } else if (changeOrView) {
        keepFormFields(v);
      } else {
        LOOKUPFIELD.set(v);
        ASSIGNRECORD(true);
        if (!ISREQUIRED) {
          if (SCREENFIELD.bound()) {
            SCREENFIELD.set(v);
            ISBLANK = rt::CLIP(v).empty() ? 1 : 0;
          } else {
            ISBLANK = 1;
          }
        }
      }
    } else {
      ISBLANK = 1;
      ASSIGNRECORD(true);
    }
  }
  OPENED = 1;
  DEBUGOUT("End", "OPEN");
}

void VXLUCT::PRIMERECORD() {
  // Under flag 800h, priming only clears the lookup fields.
  if (FLAGS & 0x800) {
    ASSIGNRECORD(true);
    return;
  }
  PC.ASSIGNRIGHTTOLEFT();
  if (STUFFSYSID) {
    // A nonzero result means not found.
    if (FILETRYFETCH()) {
      ASSIGNRECORD(true);
    } else {
      FILERESET();
      ASSIGNRECORD(false);
    }
  }
}

void VXLUCT::RESET(bool force) {
  // The first reset, or any reset after the request changed, reopens the entry instead.
  if (!OPENED || REQUEST != SAVREQUEST) {
    OPEN();
    return;
  }
  HIDEBUTTON();
  // An invisible entry under the inactive-invisible flag goes no further than fixing the buttons.
  if (INACTIVEINVISIBLE && Win && Win->getLong(FEQ, rt::PROP_Visible) == 0) return;
  // Re-reading by id happens only on a forced reset of an entry that keeps an id.
  if (!force || !STUFFSYSID) return;
  PC.ASSIGNRIGHTTOLEFT();
  if (FILETRYFETCH()) {
    // An optional entry keeps its shown text through the clear.
    std::string kept = optional() ? screenValue() : std::string();
    if (REQUEST == 2 || REQUEST == 6) {
      keepFormFields(LOOKUPFIELD.get());
    } else {
      ASSIGNRECORD(true);
      LOCATOR.clear();
      if (optional()) setScreen(kept);
    }
  } else {
    EVALUATEID();
  }
  AFTERLOOKUP();
}

void VXLUCT::ASSIGNRECORD(bool clear) {
  if (!clear) {
    PC.ASSIGNLEFTTORIGHT(REQUEST);
    if (SCREENFIELD.bound()) {
      // A non-blank screen field is left alone outside request 1 when disabled-on-edit. A blank
      // lookup value never overwrites an optional entry's screen.
      bool keep = !rt::CLIP(SCREENFIELD.get()).empty() && REQUEST != 1 && DISABLEONEDIT;
      if (!keep && !(rt::CLIP(LOOKUPFIELD.get()).empty() && optional())) SCREENFIELD.set(LOOKUPFIELD.get());
    }
  } else {
    PC.CLEARLEFT();
    // Each side clears only the rows writable() allows for this request.
    PC.CLEARRIGHT(REQUEST);
    LOOKUPFIELD.set({});
    // An optional entry's screen field is cleared only in request 1, or when it is not
    // disabled-on-edit.
    if (SCREENFIELD.bound() && (REQUEST == 1 || !DISABLEONEDIT) && optional()) SCREENFIELD.set({});
    LOCATOR.clear();
  }
  redisplay();
}

void VXLUCT::EVALUATEID() {
  // Acts only under flag 80000h. LOOKUPFILTER is evaluated against the fetched record: "1" is
  // good, "0" is bad, and any other result leaves the entry as it is. An empty filter counts as
  // good.
  if (!(FLAGS & 0x80000)) return;
  int good = 1;  // 1 good, 0 bad, -1 neither
  if (!rt::CLIP(LOOKUPFILTER).empty()) {
    std::string r = rt::EVALUATE(LOOKUPFILTER);
    good = r == "1" ? 1 : r == "0" ? 0 : -1;
  }
  if (good < 0) return;
  // A good record must still pass VALIDATERECORD before it is copied.
  if (good == 1 && VALIDATERECORD() == 0) {
    ASSIGNRECORD(false);
    return;
  }
  if (changeKeeps()) return;
  std::string kept = optional() ? screenValue() : std::string();
  ASSIGNRECORD(true);
  if (optional()) setScreen(kept);
}

void VXLUCT::HIDEBUTTON() {
  if (!OPENED || !Win || !Win->isOpen()) return;
  auto setFlag = [this](long feq, long prop, bool on) {
    // A property is written only when it differs from the wanted state. A control number of 0 is
    // ignored.
    if (feq && (Win->getLong(feq, prop) != 0) != on) Win->set(feq, prop, on ? 1L : 0L);
  };
  if (REQUEST == 2 && FEQREADONLY) setFlag(FEQ, rt::PROP_ReadOnly, true);
  else if (REQUEST == 2 && FEQDISABLE) setFlag(FEQ, rt::PROP_Disable, true);
  if (!BUTTONFEQ) return;
  bool entryHidden = Win->getLong(FEQ, rt::PROP_Hide) != 0;
  // Under flag 4h the button stays hidden unless the entry has the focus; it then follows the
  // entry.
  if (FLAGS & 0x4) setFlag(BUTTONFEQ, rt::PROP_Hide, HASFOCUS ? entryHidden : true);
  else setFlag(BUTTONFEQ, rt::PROP_Hide, entryHidden);
  bool entryDisabled = Win->getLong(FEQ, rt::PROP_Disable) != 0;
  bool entryReadOnly = Win->getLong(FEQ, rt::PROP_ReadOnly) != 0;
  bool buttonDisabled = Win->getLong(BUTTONFEQ, rt::PROP_Disable) != 0;
  if (buttonDisabled != entryDisabled && !(entryReadOnly && !buttonDisabled))
    setFlag(BUTTONFEQ, rt::PROP_Disable, entryDisabled);
  // Whatever the lines above decided, a read-only entry or changeKeeps() leaves the button
  // disabled.
  if (changeKeeps() || entryReadOnly) setFlag(BUTTONFEQ, rt::PROP_Disable, true);
  if (ADDEDITFEQ) {
    // The add/edit button copies the lookup button's hidden and disabled state.
    setFlag(ADDEDITFEQ, rt::PROP_Hide, Win->getLong(BUTTONFEQ, rt::PROP_Hide) != 0);
    setFlag(ADDEDITFEQ, rt::PROP_Disable, Win->getLong(BUTTONFEQ, rt::PROP_Disable) != 0);
  }
}

void VXLUCT::SETALERTS() {
  if (!Win) return;
  if (!(FLAGS & 0x8000)) {
    for (long k : {kAltDown, static_cast<long>(rt::UpKey), static_cast<long>(rt::DownKey), kCtrlUp, kCtrlDown, kCtrlV}) {
      long slot = 1;
      while (!rt::CLIP(Win->get(FEQ, rt::PROP_Alrt, slot)).empty() && Win->get(FEQ, rt::PROP_Alrt, slot) != "0") ++slot;
      Win->set(FEQ, rt::PROP_Alrt, k, slot);
    }
    Win->set(FEQ, rt::PROP_Imm, 1L);
  } else {
    // Under flag 8000h only kAltDown is added, immediate mode is off, and the button no longer
    // skips.
    long slot = 1;
    while (!rt::CLIP(Win->get(FEQ, rt::PROP_Alrt, slot)).empty() && Win->get(FEQ, rt::PROP_Alrt, slot) != "0") ++slot;
    Win->set(FEQ, rt::PROP_Alrt, kAltDown, slot);
    Win->set(FEQ, rt::PROP_Imm, 0L);
    if (BUTTONFEQ) Win->set(BUTTONFEQ, rt::PROP_Skip, 0L);
  }
}

// ---- the button and accepting ----

void VXLUCT::TAKEBTNACCEPTED() {
  std::optional<std::string> position;
  // The view's position is kept so that a cancelled list puts it back.
  if (LOOKUPVIEW->isOpen()) position = rt::POSITION(*LOOKUPVIEW);
  BEFORELOOKUP();
  // Example: LOCATOR "SMITH" with CURSORPOS 4 gives min(3, 5) = 3 and a start of "SMI". After
  // Alt+Down, CURSORPOS is 7, which gives min(6, 5) = 5 and the whole "SMITH".
  if (SCREENFIELD.bound()) {
    LOOKUPFIELD.set(SCREENFIELD.get());
    // The list starts at what was typed: the text before the caret, or all of
    // it when the list was asked for by key.
    if (!rt::CLIP(LOCATOR).empty() && CURSORPOS != 0)
      LOOKUPFIELD.set(firstChars(LOCATOR, std::min(CURSORPOS - 1, clippedLength(LOCATOR))));
  }
  PC.ASSIGNRIGHTTOLEFT();
  // A result of 1 means the list returned a record.
  if (CALLLOOKUP() == 1) {
    ASSIGNRECORD(false);
    FILERESET();
    PC.ASSIGNRIGHTTOLEFT();
    AFTERLOOKUP();
    FILEISSET = 0;
  } else {
    if (position && LOOKUPVIEW->isOpen()) {
      rt::RESET(*LOOKUPVIEW, *position);
      // RESET and then NEXT read the record at the saved position again.
      rt::NEXT(*LOOKUPVIEW);
    }
    redisplay();
  }
  LASTLOOKUP.clear();
  SELECT(FEQ, 0, 0);
  // Flag 1000h or 2000h resets the window afterwards, except during accept-all.
  if ((FLAGS & 0x3000) && Win && Win->getLong(0, kAcceptAll) != 1) WINDOWRESET();
}

rt::BYTE VXLUCT::TAKEBTNFIELDEVENT() {
  if (rt::EVENT() == rt::EVENT_Accepted) TAKEBTNACCEPTED();
  return 0;
}

void VXLUCT::TAKEACCEPTED() {
  if (Win && Win->getLong(0, kAcceptAll) == 1) return;
  // Under flag 8000h a required entry must match a record exactly; otherwise the lookup button is
  // posted.
  if ((FLAGS & 0x8000) && ISREQUIRED) {
    std::string typed = screenValue();
    LOOKUPFIELD.set(typed);
    SETFILE();
    if (NEXT() != 0 || !sameAsKey(LOOKUPFIELD.get(), typed)) {
      openButton();
    } else {
      ASSIGNRECORD(false);
      AFTERLOOKUP();
    }
  }
  if (FLAGS & 0x3000) WINDOWRESET();
}

// Example with the record "SMITH": a required entry typed "sm" takes it and returns 1, and typing
// "smith" also takes it but returns 0. With no such record, an optional entry is cleared but keeps
// the typed text, while a required one posts the button.
rt::BYTE VXLUCT::TAKECLARIONETACCEPTED() {
  std::string v = screenValue();
  LOOKUPFIELD.set(v);
  SETFILE();
  rt::BYTE result = 0;
  auto up = [](const std::string& s) { return win::CharUpperA(rt::CLIP(s)); };
  if (NEXT() != 0) {
    if (ISREQUIRED) openButton();
  } else {
    std::string read = LOOKUPFIELD.get();
    bool begins = up(read).rfind(up(v), 0) == 0;
    if (ISREQUIRED && begins && up(read) != up(v)) {
      ASSIGNRECORD(false);
      SELECT(FEQ, 0, 0);
      result = 1;
    } else if (up(read) != up(v)) {
      if (ISREQUIRED) {
        openButton();
      } else {
        ASSIGNRECORD(true);
        LOOKUPFIELD.set(v);
        AFTERLOOKUP();
        if (Win) Win->DISPLAY(FEQ);
      }
    } else {
      ASSIGNRECORD(false);
      AFTERLOOKUP();
    }
  }
  if ((FLAGS & 0x3000) && Win && Win->getLong(0, kAcceptAll) != 1) WINDOWRESET();
  return result;
}

// ---- events and keys ----

rt::BYTE VXLUCT::TAKEEVENT() {
  long event = rt::EVENT(), field = rt::FIELD();
  if (event == rt::EVENT_OpenWindow) {
    SETALERTS();
    HIDEBUTTON();
  }
  // While changeKeeps() holds, only the open-window set-up above runs.
  if (changeKeeps()) return 0;
  if (field && field == FEQ) {
    rt::BYTE r = TAKEFIELDEVENT();
    HIDEBUTTON();
    return r;
  }
  if (field && field == BUTTONFEQ) {
    rt::BYTE r = TAKEBTNFIELDEVENT();
    HIDEBUTTON();
    return r;
  }
  HIDEBUTTON();
  if (field && HASFOCUS) {
    HASFOCUS = 0;
    // Leaving a changed entry by any means counts as accepting it.
    if (Win && Win->getLong(FEQ, rt::PROP_Imm) && entryText() != LASTENTRY) {
      LASTENTRY = entryText();
      TAKEACCEPTED();
    }
  }
  return 0;
}

rt::BYTE VXLUCT::TAKEFIELDEVENT() {
  // A read-only entry ignores its own events.
  if (Win && Win->getLong(FEQ, rt::PROP_ReadOnly)) return 0;
  switch (rt::EVENT()) {
    case rt::EVENT_Selected: TAKESELECTED(); break;
    case rt::EVENT_NewSelection:
    case rt::EVENT_AlertKey: TAKENEWSELECTION(); break;
    case rt::EVENT_Accepted:
      LASTENTRY = entryText();
      TAKEACCEPTED();
      break;
    default: break;
  }
  redisplay();
  return 0;
}

rt::BYTE VXLUCT::TAKESELECTED() {
  HASFOCUS = 1;
  LASTENTRY = entryText();
  ATEND = 0;
  // FILEISSET 0 makes the next Up or Down reposition the view first.
  FILEISSET = 0;
  SPACES = 0;
  return 0;
}

rt::BYTE VXLUCT::TAKENEWSELECTION() {
  if (FLAGS & 0x8000) {
    // Under flag 8000h there is no search while typing; only Alt+Down opens the list.
    if (rt::EVENT() == rt::EVENT_AlertKey && rt::KEYCODE() == kAltDown) openButton();
    return 0;
  }
  BEFORELOOKUP();
  ISERROR = 0;
  if (Win) Win->UPDATE(FEQ);
  LOCATOR = screenValue();
  long s = selStart(), n = clippedLength(LOCATOR);
  // The caret inside the text, or after the blanks typed behind it.
  MIDWORD = s <= n ? 1 : 0;
  SPACES = std::max(0L, s - 1 - n);
  // TAKEKEY returns 1 when the key has been handled completely.
  if (TAKEKEY()) {
    redisplay();
    return 0;
  }
  if (!ISERROR) {
    SETSELECTS();
    ASSIGNRECORD(false);
  } else {
    // On error, an optional entry with a screen field empties the lookup field but keeps the shown
    // text.
    if (optional() && SCREENFIELD.bound()) LOOKUPFIELD.set({});
    PC.CLEARRIGHT(REQUEST);
    redisplay();
  }
  AFTERLOOKUP();
  if (FLAGS & 0x2000) WINDOWRESET();
  return 0;
}

rt::BYTE VXLUCT::TAKEKEY() {
  switch (rt::KEYCODE()) {
    case kAltDown:
      if (SCREENFIELD.bound()) LOOKUPFIELD.set(SCREENFIELD.get());
      SPACES = 0;
      // Length plus 2 makes TAKEBTNACCEPTED start the list at the whole text.
      CURSORPOS = clippedLength(LOOKUPFIELD.get()) + 2;
      openButton();
      return 1;
    case rt::HomeKey:
    case rt::LeftKey:
      ATEND = 0;
      // Left drops one trailing blank; Home drops them all.
      if (SPACES) SPACES = rt::KEYCODE() == rt::LeftKey ? SPACES - 1 : 0;
      return 1;
    case rt::EndKey: ATEND = 1; return 1;
    case rt::RightKey:
      // ATEND is set when the caret stands right after the text and its blanks.
      ATEND = selStart() == clippedLength(LOCATOR) + 1 + SPACES ? 1 : 0;
      return 1;
    case rt::UpKey:
    case kCtrlUp: TAKEUPKEY(); return 0;
    case rt::DownKey:
    case kCtrlDown: TAKEDOWNKEY(); return 0;
    case rt::MouseLeft2: TAKEMOUSELEFT2(); return 0;
    case rt::MouseLeft: TAKEMOUSELEFT(); return 1;
    case kCtrlV: {
      std::string clip = rt::CLIPBOARD();
      if (clip.empty()) return 1;
      // The pasted text is shown and then searched for an exact match. When there is none, a
      // required entry blanks its screen before TAKEENTRYERROR, while an optional one keeps the
      // pasted text.
      setScreen(clip);
      if (Win) Win->DISPLAY(FEQ);
      if (changeKeeps()) return 1;
      LOOKUPFIELD.set(screenValue());
      std::string v = LOOKUPFIELD.get();
      PC.ASSIGNRIGHTTOLEFT();
      SETFILE();
      if (rt::CLIP(v).empty()) {
        ASSIGNRECORD(true);
      } else if (NEXT() == 0 && sameAsKey(LOOKUPFIELD.get(), v)) {
        ASSIGNRECORD(false);
      } else {
        LOOKUPFIELD.set(v);
        if (ISREQUIRED) {
          setScreen({});
        } else {
          ASSIGNRECORD(true);
          if (SCREENFIELD.bound()) SCREENFIELD.set(v);
        }
        TAKEENTRYERROR();
      }
      return 1;
    }
    default: TAKECHARACTER(); return 0;
  }
}

void VXLUCT::TAKECHARACTER() {
  CURSORPOS = selStart();
  std::string rememberedScreen;
  long rememberedCaret = CURSORPOS;
  if (optional()) rememberedScreen = screenValue();
  const long key = rt::KEYCODE();
  // With the caret at the start, the entry and the lookup fields are cleared.
  if (CURSORPOS <= 1) {
    LOOKUPFIELD.set({});
    PC.CLEARLEFT();
  } else {
    if (key == rt::BSKey) {
      if (SPACES) --SPACES;
      if (!ATEND) CURSORPOS = std::max(0L, CURSORPOS - 1);
      // Example: LOCATOR "SMITH" with the caret at 4, not at the end, gives CURSORPOS 3 and
      // LOCATOR "SMI".
      if (CURSORPOS > 1) LOCATOR = firstChars(LOCATOR, CURSORPOS);
    } else if (key == rt::DeleteKey && MIDWORD) {
      SPACES = std::max(0L, CURSORPOS - 1 - clippedLength(LOCATOR));
    } else if (key == rt::SpaceKey) {
      ++SPACES;
    }
    LOOKUPFIELD.set(LOCATOR);
    setScreen(LOOKUPFIELD.get());
    // Search for the first entry that begins with the typed text: CHR(0)
    // after it sorts before every longer value.
    std::string full = LOOKUPFIELD.get();
    if (full.empty() || full.back() != '\0') LOOKUPFIELD.set(rt::CLIP(full) + '\0');
    SETFILE();
    bool read = NEXT() == 0;
    // The first CURSORPOS - 1 characters are compared without case. Typed "smi" with the caret at
    // 4 matches the record "SMITH" on "SMI", and blank typed text always matches.
    std::string typed = firstChars(LOCATOR, CURSORPOS - 1);
    bool match = (read && win::CharUpperA(firstChars(LOOKUPFIELD.get(), CURSORPOS - 1)) == win::CharUpperA(typed)) ||
                 rt::CLIP(typed).empty();
    if (match) {
      LASTLOOKUP = LOOKUPFIELD.get();
    } else {
      if (optional()) setScreen(rememberedScreen);
      // A required entry goes back to the last record that matched.
      if (ISREQUIRED && !LASTLOOKUP.empty()) {
        LOOKUPFIELD.set(LASTLOOKUP);
        SETFILE();
        NEXT();
      }
      TAKEENTRYERROR();
      if (optional()) CURSORPOS = rememberedCaret;
    }
  }
  PC.ASSIGNLEFTTORIGHT(REQUEST);
  // An optional entry in error keeps its screen text.
  if (ISREQUIRED || !ISERROR) setScreen(LOOKUPFIELD.get());
  if (Win) {
    Win->DISPLAY(FEQ);
    // The caret is put back after DISPLAY.
    setSelStart(CURSORPOS);
  }
}

void VXLUCT::TAKEENTRYERROR() {
  // A required entry beeps, then either opens the list or steps back one character and searches
  // the shorter prefix. An optional entry is only marked with ISERROR.
  if (ISREQUIRED) {
    beep();
    if (POPUPONERROR) {
      openButton();
      return;
    }
    // Example: CURSORPOS 4 becomes 3, and the search uses the first 2 characters of LOCATOR.
    CURSORPOS = std::max(0L, CURSORPOS - 1);
    if (CURSORPOS <= 1) {
      LOOKUPFIELD.set({});
      PC.CLEARLEFT();
    } else {
      LOOKUPFIELD.set(firstChars(LOCATOR, CURSORPOS - 1));
      SETFILE();
      NEXT();
      SETSELECTS();
    }
    return;
  }
  ISERROR = 1;
  if (SCREENFIELD.bound()) {
    if (!(DISABLEONEDIT && (REQUEST == 2 || REQUEST == 6))) PC.CLEARLEFT();
    LOOKUPFIELD.set(SCREENFIELD.get());
    SETSELECTS();
  }
}

void VXLUCT::SETSELECTS() {
  if (!Win) return;
  long n = clippedLength(screenValue());
  // The selection covers the text and its trailing blanks: "ABC" with SPACES 1 gives SelEnd 4.
  Win->set(FEQ, rt::PROP_SelEnd, n + SPACES);
  ATEND = selStart() == n + 1 + SPACES ? 1 : 0;
}

// Up and Down step from the record the entry shows. Once the view has been
// positioned since the entry got the focus (and flag 200h is clear) it still
// stands on that record, so the next read in either direction is its
// neighbour; otherwise it is positioned there first.
void VXLUCT::TAKEUPKEY() {
  SPACES = 0;
  if (SCREENFIELD.bound()) LOOKUPFIELD.set(SCREENFIELD.get());
  if (!rt::CLIP(LOOKUPFIELD.get()).empty()) {
    if (!FILEISSET || (FLAGS & 0x200)) {
      SETFILE();
      NEXT();
    }
  } else {
    // A blank entry walks from a cleared key; TAKEDOWNKEY passes -1 where this passes 1.
    rt::CLEARKEY(*LOOKUPKEY, 1, 1);
    SETFILE();
  }
  // With no record before this one, the entry is cleared.
  if (PREVIOUS()) ASSIGNRECORD(true);
  else ASSIGNRECORD(false);
  LOCATOR = screenValue();
  setSelStart(1);
}

void VXLUCT::TAKEDOWNKEY() {
  SPACES = 0;
  if (SCREENFIELD.bound()) LOOKUPFIELD.set(SCREENFIELD.get());
  bool found = false;  // a text no record holds: the first record after it
  if (!rt::CLIP(LOOKUPFIELD.get()).empty()) {
    if (!FILEISSET || (FLAGS & 0x200)) {
      std::string v = LOOKUPFIELD.get();
      SETFILE();
      // Example: for typed "SMI", NEXT reads "SMITH", which differs, so that record is shown. For
      // typed "SMITH", found stays false and the next NEXT moves past it.
      found = NEXT() == 0 && !sameAsKey(LOOKUPFIELD.get(), v);
    }
  } else {
    rt::CLEARKEY(*LOOKUPKEY, 1, -1);
    SETFILE();
  }
  if (!found && NEXT()) ASSIGNRECORD(true);
  else ASSIGNRECORD(false);
  LOCATOR = screenValue();
  setSelStart(1);
}

void VXLUCT::TAKEMOUSELEFT() { SPACES = 0; }

void VXLUCT::TAKEMOUSELEFT2() {
  if (SCREENFIELD.bound()) LOOKUPFIELD.set(SCREENFIELD.get());
  SPACES = 0;
  // Works as Alt+Down: the whole text becomes the list's start.
  CURSORPOS = clippedLength(LOOKUPFIELD.get()) + 2;
  openButton();
}

}  // namespace lm
