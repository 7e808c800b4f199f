#include "translation/lmstrct.h"

#include "platform/rt/date.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/trace.h"
#include "translation/lmstr.h"

namespace lm {

namespace {

constexpr long kDayHundredths = 8640000;

// Hundredths of a second since t0 on the runtime's clock, across midnight.
long since(long t0) {
  long e = rt::CLOCK() - t0;
  return e < 0 ? e + kDayHundredths : e;
}

}  // namespace

LMSTRCT::LMSTRCT() : CRITSECT(std::make_unique<rt::CriticalSection>()) {}

LMSTRCT::~LMSTRCT() = default;

// ---- set-up ----

void LMSTRCT::INIT() {
  rt::CriticalGuard lock(*CRITSECT);
  CONTROLSQ = std::make_unique<ControlsQueue>();
  LOADCONTROLSQ(CONTROLTABLE());
  REPLACEMENTQ.reset();  // the old queue withdraws its table before the new one publishes
  REPLACEMENTQ = std::make_unique<ReplacementQueue>(replacements_);
  NOTFOUNDQ = std::make_unique<NotFoundQueue>();
  INITIALIZED = 1;
}

void LMSTRCT::INIT(std::optional<std::string> path, std::optional<std::string> owner, ULONG flags) {
  // The whole re-initialisation is one step for the other threads' lookups.
  rt::CriticalGuard lock(*CRITSECT);
  INITHOOKS(0, 0, 0, 0, 0, 0, 0);
  if (REPLACEMENTQ) KILL();
  SETFLAGS(flags);
  if (LOADFLAG || EXPORTFLAG)
    INIT_VIEW(LMStr::files().VIEW(), LMStr::files().FILE(), LMStr::files().field(&LMStr::Record::SOURCE),
              LMStr::files().field(&LMStr::Record::REPLACEMENT), flags, std::move(path),
              std::move(owner));
  else
    INIT();
}

void LMSTRCT::INIT_VIEW(Bound<rt::View> view, Bound<rt::File> file, Bound<rt::String<255>> source,
                        Bound<rt::String<255>> replacement, ULONG flags, std::optional<std::string> path,
                        std::optional<std::string> owner) {
  rt::CriticalGuard lock(*CRITSECT);
  if (REPLACEMENTQ) KILL();
  INIT();
  SETFLAGS(flags);
  SETFILE_VIEW(view, file, source, replacement, std::move(path), std::move(owner));
  SOURCE = source;
  REPLACEMENT = replacement;
  if (EXPORTFLAG) SETEXPORTFILE_FILE(file, source);
  if (LOADFLAG) LOAD();
}

void LMSTRCT::SETFLAGS(ULONG flags) {
  LOADFLAG = (flags & flag::Load) ? 1 : 0;
  EXPORTFLAG = (flags & flag::Export) ? 1 : 0;
  OFFFLAG = (flags & flag::Off) ? 1 : 0;
}

void LMSTRCT::SETFILE_VIEW(Bound<rt::View> view, Bound<rt::File> file, Bound<rt::String<255>> source,
                           Bound<rt::String<255>> replacement, std::optional<std::string> name,
                           std::optional<std::string> owner) {
  rt::CriticalGuard lock(*CRITSECT);
  if (owner)
    OWNER = *owner;
  else
    OWNER.bind(LMStr::OWNER);
  if (name)
    FULLPATH = *name;
  else
    SETDEFAULTPATH();
  VIEW = std::move(view);
  FILE = std::move(file);
  SOURCE = std::move(source);
  REPLACEMENT = std::move(replacement);
}

void LMSTRCT::SETFILE(std::optional<std::string> name, std::optional<std::string> owner) {
  rt::CriticalGuard lock(*CRITSECT);
  if (name) FULLPATH = *name;
  if (owner) OWNER = *owner;
}

void LMSTRCT::SETEXPORTFILE(std::optional<std::string> name, std::optional<std::string> owner) {
  rt::CriticalGuard lock(*CRITSECT);
  if (name) EXPORTFULLPATH = *name;
  if (owner) EXPORTOWNER = *owner;
}

void LMSTRCT::SETEXPORTFILE_FILE(Bound<rt::File> file, Bound<rt::String<255>> source) {
  rt::CriticalGuard lock(*CRITSECT);
  EXPORTFILE = std::move(file);
  EXPORTSOURCE = std::move(source);
}

void LMSTRCT::SETDEFAULTPATH() {
  rt::CriticalGuard lock(*CRITSECT);
  LMStr::FILENAME = defaultPath("VXLM_.STR");
  FULLPATH.bind(LMStr::FILENAME);
}

void LMSTRCT::INITVIEW() {
  rt::CriticalGuard lock(*CRITSECT);
  if (FULLPATH) LMStr::FILENAME = FULLPATH.get();
  if (OWNER) LMStr::OWNER = OWNER.get();
}

void LMSTRCT::FREE() {
  rt::CriticalGuard lock(*CRITSECT);
  if (REPLACEMENTQ) REPLACEMENTQ->free();
  if (NOTFOUNDQ) NOTFOUNDQ->free();
}

void LMSTRCT::KILL() {
  UNSETHOOKS(0);
  rt::CriticalGuard lock(*CRITSECT);
  if (!INITIALIZED) return;
  CONTROLSQ.reset();
  if (REPLACEMENTQ) REPLACEMENTQ->free();
  EXPORTTOFILE();
  REPLACEMENTQ.reset();
  NOTFOUNDQ.reset();
  TEXTPROPQ.reset();
  INITIALIZED = 0;
}

// ---- the file ----

void LMSTRCT::writeOpenLog(const std::string& text) {
  // The log is a side note: the caller still reads the open's own error.
  rt::ErrorKept kept;
  rt::PUTINI("File Error", "File Open Error", text, ".\\VXLMErr.LOG");
}

BYTE LMSTRCT::OPEN(rt::File& f) {
  rt::CLOSE(f);
  if (rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyNone) || rt::ERRORCODE() == rt::err::IsOpen) {
    writeOpenLog("None: " + rt::NAME(f));
    return 0;
  }
  if (rt::ERRORCODE() != rt::err::NoFile) {
    writeOpenLog("Error 4: " + rt::ERROR());
    return 1;
  }
  bool failed = false;
  if (!rt::CREATE(f)) {
    writeOpenLog("Error 1: " + rt::NAME(f) + ": " + rt::ERROR());
    failed = true;
  }
  if (!rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyWrite)) {
    writeOpenLog("Error 2: " + rt::NAME(f) + ": " + rt::ERROR());
    return 1;
  }
  writeOpenLog("Error 3: " + rt::NAME(f) + ": " + rt::ERROR());
  return failed ? 1 : 0;
}

// ---- loading ----

void LMSTRCT::LOAD() {
  if (OFFFLAG) return;
  INITVIEW();
  if (!INITIALIZED) return;
  // Held from the open of the file to the end. The stops above never took it,
  // so they have nothing to release.
  std::unique_lock<rt::CriticalSection> lock(*CRITSECT);
  if (!FILE || !VIEW || !SOURCE || !REPLACEMENT) return;
  if (OPEN(*FILE) != 0) return;
  loadPace_ = LoadPace{.load = loadPace_.load + 1};
  // Resolved once, as the view is: the load reads on this thread's instance throughout.
  rt::View& view = *VIEW;
  const rt::String<255>& replacement = *REPLACEMENT;
  loadPace_.source = &*SOURCE;
  loadPace_.replacement = &replacement;
  rt::OPEN(view);
  rt::SET(view);
  long total = rt::RECORDS(view);
  if (total > 0) {
    long percent = 0;
    long count = 0;
    if (REPLACEMENTQ) REPLACEMENTQ->reserve(static_cast<std::size_t>(REPLACEMENTQ->RECORDS() + total));
    rt::Window window(LMStr::P20_WINDOW::decl(percent));
    window.OPEN();
    loadPace_.reading = true;
    while (window.ACCEPT()) {
      if (rt::EVENT() != rt::EVENT_Timer) continue;
      ++loadPace_.events;
      // One timer event reads batches while they are quick, so that an event
      // takes about half to four fifths of the target and the window stays alive.
      long start = count;
      long t0 = rt::CLOCK();
      long elapsed = 0;
      bool end = false;
      for (;;) {
        while (count - start < loadPace_.batch) {
          if (!rt::NEXT(view)) {
            end = true;
            break;
          }
          if (!replacement.blank()) TAKEVIEWRECORD();
          ++count;
        }
        // The window shows it between events only.
        percent = count * 100 / total;
        if (end) break;
        elapsed = since(t0);
        if (5 * elapsed < 4 * loadPace_.target) loadPace_.batch *= 2;
        if (2 * elapsed >= loadPace_.target) break;
      }
      if (end) {
        window.BREAK();
      } else if (2 * elapsed > 3 * loadPace_.target && loadPace_.batch > 1) {
        loadPace_.batch /= 2;
      }
    }
    loadPace_.reading = false;
    window.CLOSE();
    SORTREPLQ();
  }
  rt::CLOSE(view);
  rt::CLOSE(*FILE);
}

void LMSTRCT::TAKEVIEWRECORD() {
  if (loadPace_.reading)
    ADDTRANSLATION(loadPace_.source->view(), loadPace_.replacement->view());
  else
    ADDTRANSLATION(SOURCE->view(), REPLACEMENT->view());
}

void LMSTRCT::SORTREPLQ() {
  rt::CriticalGuard lock(*CRITSECT);
  if (REPLACEMENTQ) REPLACEMENTQ->sort();
}

BYTE LMSTRCT::ADDTRANSLATION(std::string_view source, std::string_view replacement) {
  std::size_t length = rt::clipLength(replacement);
  if (length == 0) return 1;
  rt::CriticalGuard lock(*CRITSECT);
  if (!REPLACEMENTQ) return 1;
  auto& q = *REPLACEMENTQ;
  // An entry with this source gives way: of two equal sources the table keeps the later.
  q.buffer.SOURCE.assign(lookupKey(source));
  q.buffer.REPLACEMENT.assign(replacement.substr(0, length));
  return ADDREPLACEMENTQ();
}

// Called under the lock by ADDTRANSLATION.
BYTE LMSTRCT::ADDREPLACEMENTQ() {
  CRITSECT->requireHeld("ADDREPLACEMENTQ");
  if (!REPLACEMENTQ) return 1;
  try {
    REPLACEMENTQ->add(loadPace_.reading);
  } catch (const std::bad_alloc&) {
    rt::setError(rt::err::NoMem);
    return 1;
  }
  INITIALIZED = 1;
  return 0;
}

// ---- lookup ----

std::string LMSTRCT::TRANSLATESTRING(std::string_view text) {
  std::size_t length = clippedLength(text);
  std::string_view clipped = text.substr(0, length);
  if (length == 0 || OFFFLAG) return std::string(clipped);
  std::string_view key = length > 255 ? lookupKey(clipped) : clipped;
  // Hashed once: a text not found is collected under the same hash.
  std::uint64_t hash = StringTable::hashOf(key, NoDetail{});
  // No lock while the table is searched: the table read is one that no
  // thread changes. The answer is built from the replacement before the
  // table is let go.
  enum { NoTable, Missing, Found } found = Missing;
  std::string out = replacements_.read([&](const StringTable* table) {
    if (!table) {
      found = NoTable;
      return std::string(clipped);
    }
    auto e = table->find(key, NoDetail{}, hash);
    if (!e || e.REPLACEMENT().empty()) return std::string(clipped);
    found = Found;
    return std::string(e.REPLACEMENT());
  });
  if (found != Missing) return out;
  rt::CriticalGuard lock(*CRITSECT);
  if (!REPLACEMENTQ) return out;
  // The picture test sees the text as it was searched for.
  if (ISPICTURE(key)) return TRANSLATEPICTURE(text);
  if (EXPORTFLAG && NOTFOUNDQ) NOTFOUNDQ->add(key, NoDetail{}, hash);
  return out;
}

// ---- export ----

void LMSTRCT::EXPORTTOFILE() {
  rt::CriticalGuard lock(*CRITSECT);
  if (!NOTFOUNDQ) return;
  if (EXPORTOWNER) LMStr::OWNER = EXPORTOWNER.get();
  if (EXPORTFULLPATH) LMStr::FILENAME = EXPORTFULLPATH.get();
  EXPORTTOFILE_QUEUE(*NOTFOUNDQ);
}

void LMSTRCT::EXPORTTOFILE_QUEUE(rt::QueueBase& q) {
  // Taken before the shared file name is written, not only after the open.
  rt::CriticalGuard lock(*CRITSECT);
  if (!EXPORTFLAG || OFFFLAG || !EXPORTFILE || !EXPORTSOURCE) return;
  if (EXPORTFULLPATH && !EXPORTFULLPATH.blank())
    LMStr::FILENAME = EXPORTFULLPATH.get();
  else if (FULLPATH && !FULLPATH.blank())
    LMStr::FILENAME = FULLPATH.get();
  rt::File& f = *EXPORTFILE;
  rt::CLOSE(f);
  if (OPEN(f) != 0) return;
  rt::STREAM(f);
  for (long row = 1; row <= q.RECORDS(); ++row) {
    q.GET(row);
    // The buffer may still hold the last record a load read: an unfound text
    // must reach the file with a blank replacement.
    rt::CLEAR(f);
    ASSIGNEXPORTRECORD();
    if (rt::DUPLICATE(f)) continue;
    if (!rt::ADD(f)) rt::debugOutput("Error exporting file " + rt::ERROR());
  }
  rt::FLUSH(f);
  rt::CLOSE(f);
}

void LMSTRCT::ASSIGNEXPORTRECORD() {
  if (NOTFOUNDQ && EXPORTSOURCE) *EXPORTSOURCE = NOTFOUNDQ->SOURCE;
}

}  // namespace lm
