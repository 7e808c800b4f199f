/*
 * Gives the controls of the thread's target window their highlight colours, transparency and
 * replacement texts, and restores the original values on request. The constructor binds the colour
 * fields to the shared VX colour values, and thread 1's object loads the built-in button pairs;
 * INIT then overwrites the colours from the INI file. SetAlerts records each control's original
 * property values before SETUPWINDOW colours required fields and applies replacements. TakeEvent
 * passes field events to TAKEFIELDSELECTED, which moves the highlight and DRAWBOX's frame. Thread
 * 1's replacement list is published to other threads through a shared pointer guarded by replLock,
 * which threadStart copies and threadEnd clears.
 */
#include "strmgr/procs/processes/vxselectct.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rt/command.h"
#include "platform/rt/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/thread.h"
#include "platform/rt/trace.h"

namespace lm {

namespace {

// Guards thread 1's replacement list.
rt::CriticalSection replLock;
// Thread 1's list, reachable from every thread while thread 1 runs.
rt::Queue<VXSELREPLQT>* thread1List = nullptr;

bool isEditable(long type) {
  return type == rt::CREATE_entry || type == rt::CREATE_spin || type == rt::CREATE_text || type == rt::CREATE_dropcombo;
}
bool isTransparentType(long type) {
  return type == rt::CREATE_sstring || type == rt::CREATE_string || type == rt::CREATE_prompt ||
         type == rt::CREATE_check || type == rt::CREATE_group || type == rt::CREATE_radio;
}
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The row of the list whose SOURCE equals the text exactly, 0 when none.
long findSource(const rt::Queue<VXSELREPLQT>& q, std::string_view source) {
  // Rows are numbered from 1, and the comparison is exact and case-sensitive.
  for (long i = 1; i <= q.RECORDS(); ++i)
    if (std::string_view(q.entry(i).SOURCE) == source) return i;
  return 0;
}

void addInSourceOrder(rt::Queue<VXSELREPLQT>& q, std::string_view source, std::string_view repl) {
  q.CLEAR();
  q.SOURCE = source;
  q.REPL = repl;
  // The row is added in SOURCE order, which keeps the list sorted.
  q.ADD(rt::by(&VXSELREPLQT::SOURCE));
}

// Controls of the window from the window itself, in next-field order.
template <class F>
void walkControls(rt::Window& w, long limit, F&& visit) {
  // The walk starts at 0, the window itself, and follows PROP_NextField until it returns 0. A
  // limit of 0 means no limit; otherwise the walk stops after that many visits.
  long feq = 0, seen = 0;
  do {
    if (limit && ++seen > limit) break;
    visit(feq);
    feq = w.getLong(0, rt::PROP_NextField, feq);
  } while (feq != 0);
}

void putLength(std::string& out, std::string_view s) {
  // Each string is written as a one-byte length followed by its bytes.
  out += static_cast<char>(s.size());
  out += s;
}

}  // namespace

std::string VXSELECTCT::builtInReplacements() {
  static const std::pair<const char*, const char*> pairs[] = {
      {"&Insert", "&Add"}, {"&Change", "&Edit"}, {"&OK", "OK"}, {"Close:", "Cl&ose"}};
  std::string block;
  // The count takes two bytes, low byte first (4, then 0), as LOADREPLACEMENTS reads it. "&OK" is
  // stored as the byte 3 followed by "&OK".
  block += static_cast<char>(std::size(pairs));
  block += '\0';
  for (auto [s, r] : pairs) putLength(block, s), putLength(block, r);
  return block;
}

VXSELECTCT::VXSELECTCT()
    : SELECTEDBG(VXSELECTEDBG),
      REQUIREDBG(VXREQUIREDBG),
      REQUIREDSELECTEDBG(VXREQUIREDSELECTEDBG),
      REQUIREDDISABLEDBG(VXREQUIREDDISABLEDBG),
      BOXCOLOR(VXBOXCOLOR),
      BOXCOLORREQUIRED(VXBOXCOLORREQUIRED),
      REPLQ(&VXSELREPLQ.get()) {
  DEBUGON = !rt::COMMAND("/VXSELECT").empty();
  // Only thread 1 loads the pairs. LOADREPLACEMENTS does nothing once the list has rows, so a
  // second object on thread 1 adds no duplicates.
  if (rt::THREAD() == 1) LOADREPLACEMENTS(builtInReplacements());
  TYPEQ.push_back({rt::CREATE_button, static_cast<rt::USHORT>(rt::PROP_Text)});
  // The stable sort keeps entries of equal TYPE in the order they were added.
  std::stable_sort(TYPEQ.begin(), TYPEQ.end(), [](const TYPEQT& a, const TYPEQT& b) { return a.TYPE < b.TYPE; });
}

VXSELECTCT::~VXSELECTCT() = default;

void VXSELECTCT::INIT(std::string_view iniFile) {
  INIMGR.Init(iniFile);
  struct Setting {
    const char* key;
    rt::LONG& value;
    rt::LONG deflt;
  };
  const Setting settings[] = {{"SelectedBG", SELECTEDBG, 65535},
                              {"RequiredBG", REQUIREDBG, 8421631},
                              {"RequiredSelectedBG", REQUIREDSELECTEDBG, 3462910},
                              {"RequiredDisabledBG", REQUIREDDISABLEDBG, 8421631},
                              {"BoxColor", BOXCOLOR, 8421504},
                              {"BoxColorRequired", BOXCOLORREQUIRED, 8421631}};
  // Defaults are set first so that each Fetch gets its default as the fallback. These are
  // references, so the shared VX colour values change as well. A non-numeric setting becomes 0
  // through strtol.
  for (const Setting& s : settings) s.value = s.deflt;
  for (const Setting& s : settings)
    s.value = static_cast<rt::LONG>(
        std::strtol(INIMGR.Fetch("vxSelect", s.key, std::to_string(s.value)).c_str(), nullptr, 10));
  SETWALLPAPER("", 1);
}

void VXSELECTCT::ADDREPL(std::string_view source, std::string_view replacement) {
  if (blank(source) || blank(replacement)) return;
  rt::CriticalGuard hold(replLock);
  // While thread 1 runs, pairs go to its published list. Before it is published, only thread 1
  // itself may use its own REPLQ, and other threads add nothing. For a duplicate source the first
  // pair added is kept.
  rt::Queue<VXSELREPLQT>* list = thread1List ? thread1List : (rt::THREAD() == 1 ? REPLQ : nullptr);
  if (!list || findSource(*list, source)) return;
  addInSourceOrder(*list, source, replacement);
}

void VXSELECTCT::LOADREPLACEMENTS(std::string_view pairs) {
  // A block shorter than two bytes holds no count.
  if (REPLQ->RECORDS() != 0 || pairs.size() < 2) return;
  std::size_t count = static_cast<unsigned char>(pairs[0]) | static_cast<unsigned char>(pairs[1]) << 8;
  std::size_t at = 2;
  auto take = [&](std::string& out) {
    if (at >= pairs.size()) return false;
    std::size_t n = static_cast<unsigned char>(pairs[at++]);
    if (at + n > pairs.size()) return false;
    out.assign(pairs.substr(at, n));
    at += n;
    return true;
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::string source, repl;
    // A truncated block stops after the last complete pair.
    if (!take(source) || !take(repl)) break;
    ADDREPL(source, repl);
  }
}

void VXSELECTCT::FREEREPLACEMENTS() {
  // This empties thread 1's list, not the calling thread's own.
  if (thread1List) thread1List->FREE();
}

void VXSELECTCT::SETWALLPAPER(std::string_view picture, rt::BYTE tiled) {
  WALLPAPER = picture;
  TILED = tiled;
}

rt::Window* VXSELECTCT::window() const { return rt::TARGET(); }

void VXSELECTCT::SetAlerts() {
  rt::Window* w = window();
  if (!w) return;
  // The original values are stored before SETUPWINDOW changes them, so RESTOREPROPERTIES can put
  // them back. Every control is visited, with no limit.
  walkControls(*w, 0, [&](long feq) {
    long type = w->getLong(feq, rt::PROP_Type);
    for (const TYPEQT& t : TYPEQ)
      if (t.TYPE == type) DEFAULTQ.push_back({feq, t.PROPERTY, w->get(feq, t.PROPERTY)});
  });
  SETUPWINDOW();
}

void VXSELECTCT::SETUPWINDOW() {
  rt::Window* w = window();
  if (!w) return;
  REPLQ->SORT(rt::by(&VXSELREPLQT::SOURCE));
  // The wallpaper is set only on threads other than thread 1.
  if (rt::THREAD() != 1) {
    w->set(0, rt::PROP_WallPaper, WALLPAPER);
    w->set(0, rt::PROP_Tiled, static_cast<long>(TILED));
  }
  walkControls(*w, 500, [&](long feq) {
    long type = w->getLong(feq, rt::PROP_Type);
    // A field counts as required when its PROP_Req is not blank. Disabled required fields get
    // their own colour.
    if (isEditable(type) && !blank(w->get(feq, rt::PROP_Req)))
      w->set(feq, rt::PROP_Background,
             static_cast<long>(w->getLong(feq, rt::PROP_Disable) == 1 ? REQUIREDDISABLEDBG : REQUIREDBG));
    if (isTransparentType(type)) w->set(feq, rt::PROP_Trn, 1L);
    ASSIGNPROPERTIES(feq);
  });
}

void VXSELECTCT::ASSIGNPROPERTIES(long feq) {
  rt::Window* w = window();
  if (!w) return;
  long type = w->getLong(feq, rt::PROP_Type);
  for (const TYPEQT& t : TYPEQ) {
    if (t.TYPE != type) continue;
    std::string value = w->get(feq, t.PROPERTY);
    if (blank(value)) continue;
    long row = findSource(*REPLQ, value);
    // A row with a blank replacement leaves the property as it is.
    if (row && !blank(REPLQ->entry(row).REPL)) w->set(feq, t.PROPERTY, std::string(REPLQ->entry(row).REPL));
  }
}

void VXSELECTCT::RESTOREPROPERTIES() {
  rt::Window* w = window();
  if (!w) return;
  for (const DEFAULTQT& d : DEFAULTQ) w->set(d.FEQ, d.PROPERTY, d.VALUE);
}

long VXSELECTCT::TakeEvent() {
  // Only events of a control are handled, and the result is always 0.
  if (rt::FIELD() != 0) TAKEFIELDSELECTED();
  return 0;
}

void VXSELECTCT::TAKEFIELDSELECTED() {
  if (rt::EVENT() != rt::EVENT_Selected) return;
  rt::Window* w = window();
  if (!w) return;
  CURRENTFIELD = rt::FIELD();
  // When the focus moves, the previous field's own background is put back, if that field still
  // exists.
  if (CURRENTFIELD != LASTFIELD) {
    if (LASTFIELD != 0) {
      if (w->exists(LASTFIELD)) w->set(LASTFIELD, rt::PROP_Background, LASTCOLOR);
      LASTFIELD = 0;
      LASTCOLOR = 0;
    }
    // Only editable fields are coloured, but DRAWBOX frames whatever control is selected.
    if (isEditable(w->getLong(CURRENTFIELD, rt::PROP_Type))) {
      LASTFIELD = CURRENTFIELD;
      LASTCOLOR = w->getLong(CURRENTFIELD, rt::PROP_Background);
      w->set(CURRENTFIELD, rt::PROP_Background,
             static_cast<long>(w->getLong(CURRENTFIELD, rt::PROP_Req) == 1 ? REQUIREDSELECTEDBG : SELECTEDBG));
    }
  }
  DRAWBOX();
}

void VXSELECTCT::DRAWBOX() {
  rt::Window* w = window();
  if (!w) return;
  if (BOXFEQ != 0) {
    // Only one frame exists at a time, so the old one is destroyed first.
    w->DESTROY(BOXFEQ);
    BOXFEQ = 0;
  }
  if (!w->exists(CURRENTFIELD)) return;
  // The frame is created in the same parent as the field.
  BOXFEQ = w->CREATE(0, rt::CREATE_box, w->getLong(CURRENTFIELD, rt::PROP_Parent));
  w->set(BOXFEQ, rt::PROP_LineWidth, 2L);
  w->UNHIDE(BOXFEQ);
  long pixels = w->getLong(0, rt::PROP_Pixels);
  // Pixel units are switched on for a moment so the -1 and +3 offsets are in pixels. A field at x
  // 100 with width 80 gets a frame at x 99 with width 83. The previous unit setting is restored
  // afterwards.
  w->set(0, rt::PROP_Pixels, 1L);
  w->set(BOXFEQ, rt::PROP_Xpos, w->getLong(CURRENTFIELD, rt::PROP_Xpos) - 1);
  w->set(BOXFEQ, rt::PROP_Ypos, w->getLong(CURRENTFIELD, rt::PROP_Ypos) - 1);
  w->set(BOXFEQ, rt::PROP_Width, w->getLong(CURRENTFIELD, rt::PROP_Width) + 3);
  w->set(BOXFEQ, rt::PROP_Height, w->getLong(CURRENTFIELD, rt::PROP_Height) + 3);
  w->set(0, rt::PROP_Pixels, pixels);
  w->set(BOXFEQ, rt::PROP_Color,
         static_cast<long>(w->getLong(CURRENTFIELD, rt::PROP_Req) == 1 ? BOXCOLORREQUIRED : BOXCOLOR));
}

void VXSELECTCT::threadStart() {
  rt::CriticalGuard hold(replLock);
  if (rt::THREAD() == 1) {
    // Thread 1 publishes its own list for ADDREPL and the later threads.
    thread1List = &VXSELREPLQ.get();
    return;
  }
  if (!thread1List) return;
  rt::Queue<VXSELREPLQT>& mine = VXSELREPLQ.get();
  // Under the lock, each later thread copies thread 1's non-blank rows into its own list, in
  // source order, so the list cannot change during the copy.
  for (long i = 1; i <= thread1List->RECORDS(); ++i) {
    const VXSELREPLQT& row = thread1List->entry(i);
    if (!blank(std::string_view(row.SOURCE)))
      addInSourceOrder(mine, std::string_view(row.SOURCE), std::string_view(row.REPL));
  }
}

void VXSELECTCT::threadEnd() {
  rt::debugOutput("");
  if (rt::THREAD() == 1) {
    rt::CriticalGuard hold(replLock);
    // Once thread 1 ends, ADDREPL adds nothing and new threads start with an empty list.
    thread1List = nullptr;
  }
}

}  // namespace lm
