// The loaded entries and the dictionary of the current language brought into
// agreement: translations the file lacks come from the dictionary, entries
// the dictionary lacks are added to it, and where both hold different
// translations the translator picks the winner of each in a window of two
// lists.

#include <string>

#include "editor/dictionary.h"
#include "editor/langfile.h"
#include "editor/lmta.h"
#include "common/dictlookup.h"
#include "platform/abc/windowmanager.h"
#include "platform/rt/date.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/file.h"
#include "platform/rt/message.h"
#include "translation/langcode.h"

namespace lmta {

namespace {

// A translation the two sides disagree on. Each of the three columns carries
// its colours (text, background, selected text, selected background).
struct SyncRow {
  rt::String<255> LOOKUP;
  long LOOKUPFG = 0, LOOKUPBG = 0, LOOKUPSF = 0, LOOKUPSB = 0;
  rt::String<255> REPLACEMENT;  // the dictionary's
  long REPLACEMENTFG = 0, REPLACEMENTBG = 0, REPLACEMENTSF = 0, REPLACEMENTSB = 0;
  rt::String<255> SYNCFIELD;  // the language file's
  long SYNCFG = 0, SYNCBG = 0, SYNCSF = 0, SYNCSB = 0;
  rt::String<1> SYNCFIELDHOTKEY;
  rt::String<3> LANGUAGE;
  rt::String<1> LUHOTKEY;
  rt::String<1> REPHOTKEY;
  long ADDED = 0;
  rt::String<255> DICTPOSITION;  // the dictionary record's position
  long LANGPOINTER = 0;          // the row of LangFileQueue
};

class SyncQueue : public rt::Queue<SyncRow> {
 public:
  SyncQueue()
      : Queue(&SyncRow::LOOKUP, &SyncRow::LOOKUPFG, &SyncRow::LOOKUPBG, &SyncRow::LOOKUPSF, &SyncRow::LOOKUPSB,
              &SyncRow::REPLACEMENT, &SyncRow::REPLACEMENTFG, &SyncRow::REPLACEMENTBG, &SyncRow::REPLACEMENTSF,
              &SyncRow::REPLACEMENTSB, &SyncRow::SYNCFIELD, &SyncRow::SYNCFG, &SyncRow::SYNCBG, &SyncRow::SYNCSF,
              &SyncRow::SYNCSB, &SyncRow::SYNCFIELDHOTKEY, &SyncRow::LANGUAGE, &SyncRow::LUHOTKEY,
              &SyncRow::REPHOTKEY, &SyncRow::ADDED, &SyncRow::DICTPOSITION, &SyncRow::LANGPOINTER) {}
};

rt::QueueKey<SyncRow> bySource() { return rt::by(&SyncRow::LOOKUP); }

// Odd rows light grey, even rows white; black text, white on blue when selected.
void colour(SyncQueue& q) {
  for (long i = 1; i <= q.RECORDS(); ++i) {
    q.GET(i);
    SyncRow& r = q.buffer();
    long background = i % 2 ? 0xC0C0C0L : 0xFFFFFFL;
    auto cell = [background](long& fg, long& bg, long& sf, long& sb) {
      fg = 0;
      bg = background;
      sf = 0xFFFFFFL;
      sb = 0xFF0000L;
    };
    cell(r.LOOKUPFG, r.LOOKUPBG, r.LOOKUPSF, r.LOOKUPSB);
    cell(r.REPLACEMENTFG, r.REPLACEMENTBG, r.REPLACEMENTSF, r.REPLACEMENTSB);
    cell(r.SYNCFG, r.SYNCBG, r.SYNCSF, r.SYNCSB);
    q.PUT();
  }
}

// The window that lets the translator decide each difference: rows on the
// left give the dictionary the file's translation, rows on the right give
// the file the dictionary's.
struct SyncDictAndLangFile : abc::WindowManager {
  enum { LIST1 = 1, LIST2, ADDRIGHT, ADDLEFT, REMOVELEFT, REMOVERIGHT, OKBUTTON, CANCELBUTTON };
  SyncQueue& left;
  SyncQueue& right;
  rt::Window w;

  SyncDictAndLangFile(SyncQueue& l, SyncQueue& r)
      : left(l),
        right(r),
        w(rt::WINDOW("Syncronize Differences Between Dictionary and Translation Files")
              .at(0, 0, 420, 220)
              .center()
              .resize()
              .controls({
                  rt::LIST(LIST1)
                      .at(2, 2, 197, 202)
                      .from(left)
                      // The three columns within the list's width: "Replace With" is what the translator judges.
                      .format("[60L(2)|M*~Source~S(1020)@s255@/64L(2)|M*~Dict Replacement~S(1020)@s255@"
                              "62L(2)|M*~Replace With~S(1020)@s255@](388)|M~SYNCRONIZED WITH DICTIONARY FILE~S(2040)")
                      .vscroll(),
                  rt::LIST(LIST2)
                      .at(221, 2, 197, 202)
                      .from(right)
                      .format("[60L(2)|M*~Source~S(1020)/64L(2)|M*~Dict Replacement~S(1020)62L(2)|M*~Replace "
                              "With~S(1020)](388)|M~SYNCRONIZED WITH TRANSLATION FILE~S(2040)")
                      .vscroll(),
                  rt::BUTTON(ADDRIGHT, ">>").at(201, 60, 18, 14).tip("Synchronize with the translation file"),
                  rt::BUTTON(ADDLEFT, "<<").at(201, 80, 18, 14).tip("Synchronize with the dictionary file"),
                  rt::BUTTON(REMOVELEFT, "&Remove").at(2, 206, 45, 14),
                  rt::BUTTON(REMOVERIGHT, "R&emove").at(217, 206, 45, 14),
                  rt::BUTTON(OKBUTTON, "OK").at(296, 206, 45, 14),
                  rt::BUTTON(CANCELBUTTON, "Cancel").at(358, 206, 45, 14),
              })) {}

  long Init() override {
    if (long r = WindowManager::Init()) return r;
    Errors = &GlobalErrors;
    Open(w);
    LMTrn.TRANSLATE(&w);
    colour(left);
    colour(right);
    return abc::Level_Benign;
  }

  // The layout follows the window's size.
  void layout() {
    long width = w.getLong(0, rt::PROP_Width), height = w.getLong(0, rt::PROP_Height);
    long listWidth = (width - 26) / 2;
    for (long list : {LIST1, LIST2}) {
      w.set(list, rt::PROP_Width, listWidth);
      w.set(list, rt::PROP_Height, height - 18);
    }
    w.set(LIST2, rt::PROP_Xpos, width - listWidth - 2);
    w.set(ADDRIGHT, rt::PROP_Xpos, listWidth + 4);
    w.set(ADDLEFT, rt::PROP_Xpos, listWidth + 4);
    w.set(REMOVERIGHT, rt::PROP_Xpos, listWidth + 20);
    for (long b : {REMOVELEFT, REMOVERIGHT, OKBUTTON, CANCELBUTTON}) w.set(b, rt::PROP_Ypos, height - 14);
    w.set(OKBUTTON, rt::PROP_Xpos, width - 124);
    w.set(CANCELBUTTON, rt::PROP_Xpos, width - 62);
  }

  long TakeWindowEvent() override {
    if (rt::EVENT() == rt::EVENT_Sized || rt::EVENT() == rt::EVENT_Maximized) layout();
    return WindowManager::TakeWindowEvent();
  }

  // Moves the row chosen in `fromList` into the other queue, in order of its source.
  void move(long fromList, SyncQueue& from, SyncQueue& to) {
    long row = w.CHOICE(fromList);
    if (row < 1 || row > from.RECORDS()) return;
    from.GET(row);
    to.buffer() = from.buffer();
    to.ADD(bySource());
    from.DELETE();
    colour(left);
    colour(right);
  }

  void remove(long list, SyncQueue& q) {
    long row = w.CHOICE(list);
    if (row < 1 || row > q.RECORDS()) return;
    q.GET(row);
    q.DELETE();
    colour(left);
    colour(right);
  }

  // Writes both lists' choices; false when the translator goes back to the window.
  bool apply() {
    if (left.RECORDS() == 0 && right.RECORDS() == 0) {
      rt::MESSAGE("There are no translation differences to syncronize.", "Syncronization Changes", rt::ICON_None,
                  rt::BUTTON_OK);
      return false;
    }
    if (rt::MESSAGE(std::to_string(left.RECORDS()) +
                        " Dictionary File Records will be updated with new translations.||" +
                        std::to_string(right.RECORDS()) +
                        " Translation File Records will be updated with new translations.",
                    "Syncronization Changes", rt::ICON_None, rt::BUTTON_OK | rt::BUTTON_CANCEL) != rt::BUTTON_OK)
      return false;
    DICTFILE_FILE& file = *DictFile;
    for (long i = 1; i <= left.RECORDS(); ++i) {
      const SyncRow& r = left.entry(i);
      // A record someone removed meanwhile is passed over.
      if (!rt::REGET(file, r.DICTPOSITION.clip())) continue;
      file.rec.REPLACEMENT = r.SYNCFIELD;
      file.rec.REPHOTKEY = r.SYNCFIELDHOTKEY;
      Access_DictFile->Update();
    }
    for (long i = 1; i <= right.RECORDS(); ++i) {
      const SyncRow& r = right.entry(i);
      LangFileQueue.GET(r.LANGPOINTER);
      if (rt::ERRORCODE()) continue;
      LangFileQueue.Replacement = r.REPLACEMENT;
      LangFileQueue.RepHotKey = r.REPHOTKEY;
      LangFileQueue.PUT();
      if (rt::ERRORCODE() == 0) BackupRowInStep();
      LangFileChanged = 1;
    }
    return true;
  }

  long TakeAccepted() override {
    switch (rt::FIELD()) {
      case ADDRIGHT:
        move(LIST1, left, right);
        break;
      case ADDLEFT:
        move(LIST2, right, left);
        break;
      case REMOVELEFT:
        remove(LIST1, left);
        break;
      case REMOVERIGHT:
        remove(LIST2, right);
        break;
      case OKBUTTON:
        if (apply()) rt::POST(rt::EVENT_CloseWindow);
        break;
      case CANCELBUTTON:
        rt::POST(rt::EVENT_CloseWindow);
        break;
      default:
        break;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void lmta_Consolidate() {
  if (G_SLANGUAGE.clip().empty()) {
    rt::MESSAGE("Please select a langauge from the language selection menu item.", "No Language Code Selected",
                rt::ICON_None, rt::BUTTON_OK);
    return;
  }
  std::string code = G_SLANGUAGE.clip();
  if (LMTrn.MESSAGE(LMTrn.MERGE(tr("This procedure syncronizes the translation file with the dictionary file using "
                                   "\"%1\" as the language code.  You may selectively replace any conflicting "
                                   "translations at the end of the process."),
                                code),
                    LMTrn.MERGE(tr("%1 Dictionary Sync"), code), rt::ICON_None,
                    rt::BUTTON_OK | rt::BUTTON_CANCEL) != rt::BUTTON_OK)
    return;
  // Without a dictionary or entries there is nothing to bring together, and
  // no dictionary to open.
  if (!DictionaryAssigned || !LangFileLoaded) return;
  if (Relate_DictFile->Open()) return;
  Access_DictFile->UseFile();
  DICTFILE_FILE& file = *DictFile;
  SyncQueue dictSync, langSync;
  // Entries are added and compared under the code in its one stored case.
  const std::string language = lm::canonicalLanguageCode(code);
  ProgressWindow progress;
  const long rows = LangFileQueue.RECORDS();
  progress.open(tr("Dictionary Consolidation"), rows);
  rt::STREAM(file);
  for (long i = 1; i <= rows; ++i) {
    LangFileQueue.GET(i);
    progress.step(i);
    const LFQ_RECORD& row = LangFileQueue.buffer();
    // An entry kept under the code in capitals is the same entry.
    bool found = lm::FetchDictEntry(file.rec, language, row.Lookup.view(), [&] {
      return Access_DictFile->TryFetch(file.LookupKey) == abc::Level_Benign;
    });
    if (!found) {
      rt::CLEAR(file);
      if (row.Replacement.clip().empty()) continue;
      file.rec.LANGUAGE = language;
      file.rec.LOOKUP = row.Lookup;
      file.rec.LUHOTKEY = row.LuHotKey;
      file.rec.REPLACEMENT = row.Replacement;
      file.rec.REPHOTKEY = row.RepHotKey;
      file.rec.ADDED = rt::TODAY();
      Access_DictFile->Insert();
      continue;
    }
    const bool dictBlank = file.rec.REPLACEMENT.clip().empty(), rowBlank = row.Replacement.clip().empty();
    if (!dictBlank && rowBlank) {
      LangFileQueue.Replacement = file.rec.REPLACEMENT;
      LangFileQueue.RepHotKey = file.rec.REPHOTKEY;
      LangFileQueue.PUT();
      if (long e = rt::ERRORCODE()) {
        LMTrn.STOP(tr("Error putting LangFileQueue: ") + " " + std::to_string(e));
        continue;
      }
      LangFileChanged = 1;
      BackupRowInStep();
      continue;
    }
    if (file.rec.REPLACEMENT.clip() == row.Replacement.clip()) continue;
    SyncRow& s = dictSync.buffer();
    s = SyncRow{};
    s.LOOKUP = file.rec.LOOKUP;
    s.REPLACEMENT = file.rec.REPLACEMENT;
    s.LANGUAGE = file.rec.LANGUAGE;
    s.LUHOTKEY = file.rec.LUHOTKEY;
    s.REPHOTKEY = file.rec.REPHOTKEY;
    s.ADDED = file.rec.ADDED;
    s.SYNCFIELD = row.Replacement;
    s.SYNCFIELDHOTKEY = row.RepHotKey;
    s.DICTPOSITION = Access_DictFile->Position();
    s.LANGPOINTER = i;
    dictSync.ADD();
  }
  rt::FLUSH(file);
  progress.close();
  if (dictSync.RECORDS() > 0) {
    SyncDictAndLangFile sync(dictSync, langSync);
    sync.Run();
  }
  Relate_DictFile->Close();
}

}  // namespace lmta
