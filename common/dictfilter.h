#pragma once
// The text filter of the dictionary browses (LMEV's and the editor's). Its
// button reads "&Filter Off" while no filter is on: pressed, it asks for a
// text (UT:FilterWindow) and keeps the list to the entries whose texts or
// date (in the browse's date picture) hold it, case ignored; a text that
// leaves the list empty is said and the filter goes off again. Pressed while
// on ("&Filter On"), it switches the filter off. Each field is searched on
// its own, so a text never matches across two fields. The date is searched
// in the browse's date picture and also as the list shows it: the window's
// translator rewrites the list's date picture for the locale (12/14/2026
// where @d6 gives 14/12/2026), and a person types what they see.
//
//   lm::DictTextFilter filter{brw, w, FILTERBTN, Browse_1, INIMgr, Translator, "@d6"};
//   filter.bind(file.rec);            // in Init
//   filter.apply();                   // with the browse's other filters
//   case FILTERBTN: filter.takeButton(); break;

#include <string>

#include "platform/abc/browse.h"
#include "platform/abc/equates.h"
#include "platform/abc/ini.h"
#include "platform/abc/translator.h"
#include "platform/rt/window.h"
#include "strmgr/data/sharedlayouts.h"

namespace lm {

class DictTextFilter {
 public:
  DictTextFilter(abc::BrowseClass& brw, rt::Window& w, long button, long list, abc::IniClass& ini,
                 abc::TranslatorClass& translator, std::string datePicture)
      : brw_(brw), w_(w), button_(button), list_(list), ini_(ini), translator_(translator),
        datePicture_(std::move(datePicture)) {}
  ~DictTextFilter();
  DictTextFilter(const DictTextFilter&) = delete;
  DictTextFilter& operator=(const DictTextFilter&) = delete;

  // Binds the filter's names (Loc:Filter, Dct:Record, Dct:Added, Dct:Language) on the calling thread.
  void bind(const DCT_RECORD& rec);
  // Sets the browse's filter "VX Filter" from the text (cleared when none),
  // reading the date picture the list shows now.
  void apply();
  // The button was pressed.
  void takeButton();
  // Off: no text, the button says so, the list shows every entry again.
  void switchOff() { switchTo(false); }
  bool on() const { return !text_.empty(); }
  // After the browse's update procedure: a new or changed entry is shown even
  // when the filter would hide it, so the filter goes off. True when it did
  // (the caller shows the list again).
  bool switchOffForUpdate(long request, long response) {
    if (response != abc::RequestCompleted || !on() ||
        (request != abc::InsertRecord && request != abc::ChangeRecord))
      return false;
    switchOff();
    return true;
  }
  const std::string& text() const { return text_; }

 private:
  void switchTo(bool on);
  std::string tr(std::string_view text) const;

  abc::BrowseClass& brw_;
  rt::Window& w_;
  long button_, list_;
  abc::IniClass& ini_;
  abc::TranslatorClass& translator_;
  std::string datePicture_;
  std::string shownDatePicture_;  // the list's date column's picture, empty when it shows none
  std::string text_;  // the filter text (20 characters), empty when off
  bool bound_ = false;
};

// Keeps the browse to the entries of one language code (on), or lets every
// language be listed: the named filter "Language", which compares the code
// without case, since a dictionary may hold "ENU" beside "enu". The caller
// binds Loc:Language to the code; DictTextFilter::bind binds Dct:Language.
void KeepToLanguage(abc::BrowseClass& brw, bool on);

// The dictionary browses' columns: each field of the record into the row's
// field of the same name.
template <class Row>
void AddDictFields(abc::BrowseClass& brw, DCT_RECORD& rec, Row& row) {
  brw.AddField(rec.LANGUAGE, row.Language);
  brw.AddField(rec.LOOKUP, row.Lookup);
  brw.AddField(rec.LUHOTKEY, row.LuHotKey);
  brw.AddField(rec.REPLACEMENT, row.Replacement);
  brw.AddField(rec.REPHOTKEY, row.RepHotKey);
  brw.AddField(rec.ADDED, row.Added);
}

}  // namespace lm
