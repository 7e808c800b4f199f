/*
 * Runs the tag-set browser and the description form behind ST__SELECTTAGSET and ST__TAGSETFORM. A
 * SelectTagSet object keeps two things: a list queue of the current user's sets for one source,
 * and the open window. fill() reloads the queue and decides which buttons work. takeChosen()
 * fetches the highlighted set into the TAGSET_ record buffer, and the insert, change and delete
 * actions all go through that same buffer and the form. The chosen set goes back to the caller in
 * that buffer, with GLOBALRESPONSE written last so the responses of the nested form do not leak
 * out.
 */
#include "strmgr/data/tagsets.h"

#include <limits>
#include <string>

#include "platform/abc/equates.h"
#include "platform/abc/errors.h"
#include "platform/rt/date.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/queue.h"
#include "platform/rt/view.h"
#include "platform/rt/window.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/tags.h"

namespace lm {

namespace {

// One list row: the set's saved date, tag count and description, plus its table number in SET,
// which takeChosen() uses to fetch the record again.
struct ST__LQ {
  rt::LONG DATE = 0;
  rt::LONG COUNT = 0;
  rt::String<256> DESCRIPTION;
  rt::LONG SET = 0;
};

std::string tr(std::string_view text) { return LMTrn.TRANSLATESTRING(text); }

// The error manager the library registered, or the default one when none is registered.
abc::ErrorClass& libraryErrors() {
  abc::ErrorClass* e = DllErrorsRef.load();
  return e ? *e : abc::defaultErrorManager();
}

class SelectTagSet {
 public:
  enum { LIST = 1, SELECT, CANCEL, INSERT, CHANGE, DELETE };

  // Only a mode that clips to "S" saves. The source is clipped and cut to 50 characters, the same
  // value fill() filters on and addSet() stores in SOURCE.
  SelectTagSet(std::string_view mode, std::string_view source)
      : save_(rt::CLIP(mode) == "S"), source_(rt::CLIP(source).substr(0, 50)) {}

  // Keeps the tag-set file open for the whole dialog and returns RequestCompleted only when
  // Load/Save fetched a set into TAGSET_. Closing the window any other way leaves
  // RequestCancelled.
  long run() {
    long response = abc::RequestCancelled;
    RELATE_TAGSET_->Open();
    ACCESS_TAGSET_->UseFile(abc::UseType_Uses);
    rt::Window w(rt::WINDOW("Select Tag Set").at(0, 0, 300, 150).center().modal().controls({
        rt::LIST(LIST)
            .at(4, 4, 230, 142)
            .from(list_)
            .format("60R(2)|M~Last Saved~L(2)@D17@40R(2)|M~Count~L(2)@N7@320L(2)|M~Description~@S80@")
            .vscroll(),
        rt::BUTTON(SELECT, "&Load").at(240, 4, 56, 14).isDefault(),
        rt::BUTTON(CANCEL, "Cancel").at(240, 22, 56, 14),
        rt::BUTTON(INSERT, "&Insert").at(240, 50, 56, 14),
        rt::BUTTON(CHANGE, "&Change").at(240, 68, 56, 14),
        rt::BUTTON(DELETE, "&Delete").at(240, 86, 56, 14),
    }));
    // fill() and the actions reach the window through w_, so it must be set before the first
    // fill() and cleared before w goes out of scope.
    w_ = &w;
    w.OPEN();
    w.set(0, rt::PROP_Text, tr("Select Tag Set"));
    w.set(LIST, rt::PROPLIST_Header, tr("Last Saved"), 1);
    w.set(LIST, rt::PROPLIST_Header, tr("Count"), 2);
    w.set(LIST, rt::PROPLIST_Header, tr("Description"), 3);
    for (auto [feq, text] : {std::pair{CANCEL, "Cancel"}, {INSERT, "&Insert"}, {CHANGE, "&Change"}, {DELETE, "&Delete"}})
      w.set(feq, rt::PROP_Text, tr(text));
    w.set(SELECT, rt::PROP_Text, tr(save_ ? "&Save" : "&Load"));
    // fill() never enables Insert again, so in load mode it stays off for the whole dialog.
    if (!save_) w.DISABLE(INSERT);
    fill();
    while (w.ACCEPT()) {
      long e = rt::EVENT();
      if (e == rt::EVENT_OpenWindow) {
        if (list_.RECORDS()) w.SELECT(LIST, 1);
        continue;
      }
      if (e != rt::EVENT_Accepted) continue;
      switch (rt::FIELD()) {
        case SELECT:
          // A set that cannot be read is not handed back: the error was
          // shown and the window stays.
          if (takeChosen()) {
            response = abc::RequestCompleted;
            rt::POST(rt::EVENT_CloseWindow);
          }
          break;
        case CANCEL:
          response = abc::RequestCancelled;
          rt::POST(rt::EVENT_CloseWindow);
          break;
        case INSERT:
          addSet();
          break;
        case CHANGE:
          // The form edits the fetched record's description and the record is written back only
          // after OK. The list is reloaded because rows are ordered by description within a date.
          if (takeChosen()) {
            ST__TAGSETFORM();
            if (GLOBALRESPONSE == abc::RequestCompleted) {
              RELATE_TAGSET_->Update();
              fill();
            }
          }
          w.SELECT(LIST);
          break;
        case DELETE:
          if (takeChosen() &&
              rt::MESSAGE(tr("Are you sure that you want to delete this?"), tr("Are you sure?"), rt::ICON_Question,
                          rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_NO) == rt::BUTTON_YES) {
            deleteSet();
            fill();
          }
          w.SELECT(LIST);
          break;
      }
    }
    w.CLOSE();
    w_ = nullptr;
    RELATE_TAGSET_->Close();
    // The queue is freed only after the window that shows it has closed.
    list_.FREE();
    return response;
  }

 private:
  // Rebuilds the list from scratch: the current user's sets of this source, newest date first,
  // then by description. With no rows, every button that needs a chosen set is disabled.
  void fill() {
    list_.FREE();
    auto& f = *TAGSET_;
    rt::LONG user = ST__GETTAGUSR();
    // The user and the source are compared as values, never pasted into an expression.
    rt::View v(f);
    v.order({rt::Descending(f.rec.DATE), f.rec.DESCRIPTION}).filter([&] {
      return f.rec.USR == user && f.rec.SOURCE == source_;
    });
    rt::SEND(f, "QUICKSCAN=on");
    if (rt::OPEN(v)) {
      rt::SET(v);
      while (rt::NEXT(v)) {
        list_.DATE = f.rec.DATE;
        list_.COUNT = f.rec.COUNT;
        list_.DESCRIPTION = f.rec.DESCRIPTION.str();
        list_.SET = f.rec.TBL;
        list_.ADD();
      }
      rt::CLOSE(v);
    }
    rt::Window& w = *w_;
    if (list_.RECORDS() == 0) {
      w.DISABLE(SELECT);
      w.DISABLE(CHANGE);
      w.DISABLE(DELETE);
      // In load mode Insert is disabled too: the focus goes where it can act.
      w.SELECT(save_ ? INSERT : CANCEL);
    } else {
      w.ENABLE(SELECT);
      w.ENABLE(CHANGE);
      w.ENABLE(DELETE);
      w.SELECT(LIST);
    }
  }

  // False when no row is highlighted (a choice of 0 or past the end of the queue) or when the
  // fetch by table number returns nonzero. On success TAGSET_ holds the set's record.
  bool takeChosen() {
    long row = w_->CHOICE(LIST);
    if (row < 1 || row > list_.RECORDS()) return false;
    list_.GET(row);
    TAGSET_->rec.TBL = static_cast<long>(list_.SET);
    return ACCESS_TAGSET_->Fetch(TAGSET_->TBLKEY) == 0;
  }

  // The next negative number no set uses; 0 when none is left.
  static long freeNumber() {
    auto& f = *TAGSET_;
    // -32768, the smallest 16-bit value, is the last number a set can take.
    constexpr long lowest = std::numeric_limits<rt::SHORT>::min();
    long candidate = -1;
    rt::SET(f.TBLKEY);
    // The first record in TBLKEY order sets the start. If its number is -5, the candidate is -6.
    // With no record, or a first number of 0 or above, it stays -1.
    if (rt::NEXT(f) && f.rec.TBL <= 0) candidate = f.rec.TBL - 1;
    if (candidate >= lowest) return candidate;
    // The numbers below the smallest are used up: take a gap left by a deleted set.
    for (long n = -1; n >= lowest; --n) {
      f.rec.TBL = n;
      if (!rt::GET(f, f.TBLKEY)) return n;
    }
    return 0;
  }

  void addSet() {
    auto& f = *TAGSET_;
    rt::CLEAR(f);
    ST__TAGSETFORM();
    if (GLOBALRESPONSE != abc::RequestCompleted) {
      w_->SELECT(LIST);
      return;
    }
    // The description is kept aside because freeNumber() and CLEAR both overwrite the record
    // buffer on every attempt.
    std::string description = f.rec.DESCRIPTION.str();
    long number = 0;
    // Each pass asks freeNumber() again, so a number found taken is retried against whatever the
    // file now holds.
    for (;;) {
      number = freeNumber();
      if (number == 0) break;
      rt::CLEAR(f);
      f.rec.TBL = number;
      f.rec.USR = ST__GETTAGUSR();
      f.rec.SOURCE = source_;
      f.rec.DATE = rt::TODAY();
      f.rec.DESCRIPTION = description;
      // Another process may have taken the number meanwhile.
      if (!rt::DUPLICATE(f.TBLKEY)) break;
    }
    if (number == 0) {
      rt::MESSAGE(tr("No more tag sets can be saved."), tr("Tag Set"), rt::ICON_Exclamation);
      w_->SELECT(LIST);
      return;
    }
    ACCESS_TAGSET_->Insert();
    fill();
    // The row carrying the new number is highlighted before focus returns to the list.
    for (long row = 1; row <= list_.RECORDS(); ++row)
      if (list_.entry(row).SET == number) w_->SELECT(LIST, row);
    w_->SELECT(LIST);
  }

  // Deletes the set in TAGSET_ and its user's tags of that number from both tag files in one
  // transaction. A failed step rolls all three files back. The files are opened here as well and
  // closed in reverse order.
  static void deleteSet() {
    auto& set = TAGSET_->rec;
    RELATE_TAGSET_->Open();
    ACCESS_TAGSET_->UseFile(abc::UseType_Uses);
    RELATE_TAGFILE_->Open();
    RELATE_TAGFILEPOS_->Open();
    // If the transaction cannot start, the error is raised for the tag-set file and nothing is
    // deleted.
    if (!rt::LOGOUT(2, {&*TAGSET_, &*TAGFILE_, &*TAGFILEPOS_})) {
      libraryErrors().ThrowFile(abc::Msg::LogoutFailed, TAGSET_->label());
    } else {
      // The user and number are taken before the tag files are touched, and the set record is read
      // again by its key inside the transaction before it is deleted.
      rt::LONG user = set.USR;
      long tbl = set.TBL;
      bool failed = deleteTags(*TAGFILE_, TAGFILE_->rec, user, tbl);
      if (!failed) failed = deleteTags(*TAGFILEPOS_, TAGFILEPOS_->rec, user, tbl);
      if (!failed) {
        set.TBL = tbl;
        failed = !rt::GET(*TAGSET_, TAGSET_->TBLKEY) || !rt::DELETE(*TAGSET_);
      }
      if (failed)
        rt::ROLLBACK();
      else
        rt::COMMIT();
    }
    RELATE_TAGFILEPOS_->Close();
    RELATE_TAGFILE_->Close();
    RELATE_TAGSET_->Close();
  }

  // Deletes a user's tags of one table; true when a deletion failed.
  template <class F, class R>
  static bool deleteTags(F& file, R& rec, rt::LONG user, long tbl) {
    // A view that cannot open counts as a failure, so the caller rolls back. Otherwise records are
    // deleted until one delete fails.
    rt::View v(file);
    v.filter([&] { return rec.USR == user && rec.TBL == tbl; });
    if (!rt::OPEN(v)) return true;
    rt::SET(v);
    bool failed = false;
    while (!failed && rt::NEXT(v)) failed = !rt::DELETE(v);
    rt::CLOSE(v);
    return failed;
  }

  bool save_;
  std::string source_;
  // Fields are given in list-format order; the format shows only the first three, so SET stays
  // hidden.
  rt::Queue<ST__LQ> list_{&ST__LQ::DATE, &ST__LQ::COUNT, &ST__LQ::DESCRIPTION, &ST__LQ::SET};
  rt::Window* w_ = nullptr;
};

}  // namespace

// Clears both globals first so no stale value survives, and stores the browser's response last,
// after any nested form has written GLOBALRESPONSE.
void ST__SELECTTAGSET(std::string_view mode, std::string_view source) {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  SelectTagSet browse(mode, source);
  long response = browse.run();
  GLOBALRESPONSE = static_cast<rt::BYTE>(response);
}

// The entry is bound directly to TAGSET_'s description field, so the form edits the record buffer
// the caller prepared. GLOBALRESPONSE becomes RequestCompleted only after OK.
void ST__TAGSETFORM() {
  enum { PROMPT = 1, TS__DESCRIPTION, OK, CANCEL };
  long response = abc::RequestCancelled;
  rt::Window w(rt::WINDOW("Tag Set").at(0, 0, 260, 50).center().modal().controls({
      rt::PROMPT(PROMPT, "&Description:").at(4, 8),
      rt::ENTRY(TS__DESCRIPTION, "@s250").at(54, 8, 200).use(TAGSET_->rec.DESCRIPTION),
      rt::BUTTON(OK, "&OK").at(150, 30, 50, 14).isDefault(),
      rt::BUTTON(CANCEL, "Cancel").at(204, 30, 50, 14),
  }));
  w.OPEN();
  w.set(0, rt::PROP_Text, tr("Tag Set"));
  w.set(PROMPT, rt::PROP_Text, tr("&Description:"));
  w.set(OK, rt::PROP_Text, tr("&OK"));
  w.set(CANCEL, rt::PROP_Text, tr("Cancel"));
  w.DISPLAY();
  while (w.ACCEPT()) {
    if (rt::EVENT() != rt::EVENT_Accepted) continue;
    if (rt::FIELD() == OK) {
      response = abc::RequestCompleted;
      rt::POST(rt::EVENT_CloseWindow);
    } else if (rt::FIELD() == CANCEL) {
      rt::POST(rt::EVENT_CloseWindow);
    }
  }
  w.CLOSE();
  GLOBALRESPONSE = static_cast<rt::BYTE>(response);
}

}  // namespace lm
