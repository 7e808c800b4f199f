/*
 * Asks the user for the parameters of picture translation: a language file, a locale, a currency
 * locale, a source currency symbol and twelve flag boxes. It keeps them in the LMSM section of the
 * INI file that lmsmIni() names. OpenPicFile loads the saved values in Init, fills both locale
 * lists in Ask and follows the list choices on each selection or accept. On OK it writes the INI
 * file and copies the values into the caller's references. Kill gives back what the caller had:
 * the relation it opened, G_LANGFILE and its open flag. savedPictureParameters reads the same keys
 * without a window.
 */
#include "strmgr/procs/utilities/openpicfile.h"

#include <array>
#include <string>

#include "platform/abc/errors.h"
#include "platform/abc/ini.h"
#include "platform/abc/selectfile.h"
#include "platform/abc/toolbar.h"
#include "platform/abc/windowmanager.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/queue.h"
#include "platform/rt/window.h"
#include "platform/v63/v63.h"
#include "strmgr/data/datafiles.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/winq.h"
#include "strmgr/procs/utilities/fileselector.h"
#include "strmgr/procs/utilities/formprocedure.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "strmgr/procs/utilities/preferences.h"

namespace lm {

namespace {

// The procedure name used for error texts, the saved window position and the open-window registry.
constexpr const char* kName = "UT:OpenPicFile";
constexpr const char* kSection = "LMSM";
// The locale identifiers under these keys are kept as hexadecimal text and turned into numbers
// through v63::HexToDec.
constexpr const char* kPrimary = "Primary  (Hex)";
constexpr const char* kCurrency = "Currency (Hex)";

namespace W {
enum : long {
  FILEGROUP = 1,
  LANGFILE_PROMPT,
  G_LANGFILE,
  LANGFILEBTN,
  LOCALE_PROMPT,
  LOCALEQUEUEENTRY,
  CURRENCY_PROMPT,
  CURRENCY,
  SYMBOL_PROMPT,
  SOURCECURRENCYSYMBOL,
  FLAGSGROUP,
  // FLAG1 + i is the box of kBoxes[i] and bits_[i], so OKBUTTON comes right after the twelfth box.
  FLAG1,  // the twelve boxes follow in the order of kBoxes
  OKBUTTON = FLAG1 + 12,
  CANCELBUTTON,
};
}  // namespace W

// The flag bits in the order the window shows their boxes; 20h has none.
constexpr std::array<rt::ULONG, 12> kBoxes = {0x1,   0x2,   0x4,    0x8,    0x10,   0x40,
                                              0x80,  0x400, 0x800, 0x1000, 0x2000, 0x4000};
// Has no box: Init notes whether the saved flags held it, and confirm writes it back as it was, so
// the dialog never changes it.
constexpr rt::ULONG kKeptBit = 0x20;

// A second declaration of the language-file layout: checks a file picked
// while the caller's LANGFILE must stay as it is.
class PICFILE_FILE : public rt::FileOf<LTF_RECORD> {
 public:
  // The file's name is bound to Name, so setting Name before an open chooses the file to check.
  PICFILE_FILE() : FileOf("PICFILE", rt::Driver::TopSpeed, 0) { bindName(Name); }
  rt::Key LOOKUPKEY{*this, "PIC:LOOKUPKEY", {rec.LOOKUP, rec.ENTRYTYPE}};
  rt::String<256> Name;
};

class OpenPicFile : public abc::WindowManager {
 public:
  OpenPicFile(rt::AnyRef langFile, rt::ULONG& locale, rt::ULONG& currencyLocale, rt::AnyRef currencySymbol,
              rt::ULONG& flags, rt::BYTE noFile)
      : langFile_(langFile), locale_(locale), currencyLocale_(currencyLocale), currencySymbol_(currencySymbol),
        flags_(flags), noFile_(noFile != 0),
        w_(rt::WINDOW("Translate Pictures").at(0, 0, 262, 190).center().controls({
            rt::GROUP(W::FILEGROUP, "Translation File and Translation Parameters",
                      {
                          rt::PROMPT(W::LANGFILE_PROMPT, "Language &Translation File (LTF):").at(10, 16),
                          rt::ENTRY(W::G_LANGFILE, "@s255").at(10, 28, 222).use(G_LANGFILE),
                          rt::BUTTON(W::LANGFILEBTN, "...").at(236, 27, 14, 12),
                          rt::PROMPT(W::LOCALE_PROMPT, "&Locale:").at(10, 46),
                          rt::LIST(W::LOCALEQUEUEENTRY).at(104, 46, 146, 12).from(locales_).drop(15)
                              .format("100L(2)@s25@").vscroll(),
                          rt::PROMPT(W::CURRENCY_PROMPT, "&Currency Locale:").at(10, 62),
                          rt::LIST(W::CURRENCY).at(104, 62, 146, 12).from(currencies_).drop(15)
                              .format("100L(2)@s25@").vscroll(),
                          rt::PROMPT(W::SYMBOL_PROMPT, "Source Currency &Symbol:").at(10, 78),
                          rt::ENTRY(W::SOURCECURRENCYSYMBOL, "@s6").at(104, 78, 40).use(symbol_)
                              .tip("Optional source code symbol"),
                      })
                .at(4, 4, 254, 92),
            rt::GROUP(W::FLAGSGROUP, "Flags",
                      {
                          rt::CHECK(W::FLAG1 + 0, "&2 Digit Year").at(12, 110).use(bits_[0]),
                          rt::CHECK(W::FLAG1 + 1, "&4 Digit Year").at(12, 122).use(bits_[1]),
                          rt::CHECK(W::FLAG1 + 2, "&No Day Name").at(12, 134).use(bits_[2]),
                          rt::CHECK(W::FLAG1 + 3, "&Day Name").at(12, 146).use(bits_[3]),
                          rt::CHECK(W::FLAG1 + 4, "&Abbrev Day Name").at(92, 110).use(bits_[4]),
                          rt::CHECK(W::FLAG1 + 5, "&Mon Name").at(92, 122).use(bits_[5]),
                          rt::CHECK(W::FLAG1 + 6, "&No Day").at(92, 134).use(bits_[6]),
                          rt::CHECK(W::FLAG1 + 7, "No &Symbol").at(92, 146).use(bits_[7]),
                          rt::CHECK(W::FLAG1 + 8, "No &Minus").at(172, 110).use(bits_[8]),
                          rt::CHECK(W::FLAG1 + 9, "&Add Curr Places").at(172, 122).use(bits_[9]),
                          rt::CHECK(W::FLAG1 + 10, "No &Separator").at(172, 134).use(bits_[10]),
                          rt::CHECK(W::FLAG1 + 11, "&Blank").at(172, 146).use(bits_[11]),
                      })
                .at(4, 100, 254, 62),
            rt::BUTTON(W::OKBUTTON, "&OK").at(150, 170, 50, 14).isDefault(),
            rt::BUTTON(W::CANCELBUTTON, "&Exit").at(204, 170, 50, 14),
        })) {}

  // 1 only once OK was confirmed and the values were handed to the caller; UT_OPENPICFILE returns
  // it.
  rt::BYTE Result = 0;

  long Init() override {
    auto& lib = lmsmu();
    Errors = lib.DllErrorsRef();
    if (Errors) Errors->SetProcedureName(kName);
    if (long r = WindowManager::Init()) return r;
    Toolbar_.Init(*this);
    AddItem(Toolbar_);
    AddItem(lib.DllTranslator());
    VCRRequest = &VCRREQUEST;
    // With noFile set, no language file is asked for or opened, and Open is followed by hiding the
    // file prompt and button.
    if (!noFile_) {
      // A file the caller has open is the caller's: the dialog neither
      // closes nor renames it.
      callersFile_ = LANGFILE->isOpen();
      callersName_ = G_LANGFILE.str();
      callersOpenFlag_ = G_LANGFILEISOPEN;
      // Asks at once when no file is open or none is named; if the user still ends without an open
      // file, Init gives Level_Notify and the window never opens.
      if (!LANGFILE->isOpen() || G_LANGFILE.clip().empty()) openRoutine();
      if (!LANGFILE->isOpen()) return abc::Level_Notify;
      // relationOpened_ tells Kill to close the relation opened here.
      if (long r = RELATE_LANGFILE->Open()) return r;
      relationOpened_ = true;
    }
    Open(w_);
    if (noFile_) w_.HIDE(W::LANGFILE_PROMPT, W::LANGFILEBTN);
    const rt::ULONG saved =
        static_cast<rt::ULONG>(rt::toNumber(rt::GETINI(kSection, "Flags", std::string_view(), lmsmIni())));
    // Each box starts from its bit in the saved Flags value, which confirm writes in decimal: a
    // saved 33 (0x21) checks the first box and sets keptBit_.
    for (std::size_t i = 0; i < kBoxes.size(); ++i) bits_[i] = (saved & kBoxes[i]) ? 1 : 0;
    keptBit_ = (saved & kKeptBit) ? 1 : 0;
    symbol_ = rt::GETINI(kSection, "SourceCurrencySymbol", std::string_view(), lmsmIni());
    primaryId_ = rt::GETINI(kSection, kPrimary, std::string_view(), lmsmIni());
    currencyId_ = rt::GETINI(kSection, kCurrency, std::string_view(), lmsmIni());
    // Kept for Kill, which saves the window's position only if the window was opened.
    ini_ = lib.DllIniRef();
    if (ini_) ini_->Fetch(kName, w_);
    // files_ serves the "..." button and starts in the folder that is current at Init.
    files_.Init();
    const std::string ext = G_LTFEXT.clip();
    files_.AddMask(LMTrn.TRANSLATESTRING("Language (LTF)"), "*." + ext);
    files_.AddMask(LMTrn.TRANSLATESTRING("ALL"), "*.*");
    files_.DefaultDirectory = rt::SHORTPATH();
    files_.DefaultFile = "*" + ext;
    files_.WindowTitle = "Select Langauge File";
    files_.Flags = rt::FILE_LongName;
    if (winq_.INIT(VXWINQ, w_, kName)) return abc::Level_Notify;
    SetAlerts();
    return abc::Level_Benign;
  }

  // Both lists are filled on each Ask: locales_ from v63::GetLocales, then currencies_ as a
  // row-by-row copy, so row n is the same locale in both; the saved identifiers pick the first
  // rows through rowOf.
  void Ask() override {
    locales_.FREE();
    v63::GetLocales(locales_, 1);
    primaryRow_ = rowOf(locales_, primaryId_);
    w_.SELECT(W::LOCALEQUEUEENTRY, primaryRow_);
    for (long n = 1; n <= locales_.RECORDS(); ++n) {
      static_cast<v63::LocaleRow&>(currencies_) = locales_.entry(n);
      currencies_.ADD();
    }
    currencyRow_ = rowOf(currencies_, currencyId_);
    w_.SELECT(W::CURRENCY, currencyRow_);
    w_.SELECT(W::G_LANGFILE);
    WindowManager::Ask();
  }

  long TakeEvent() override {
    if (winq_.TAKEEVENT()) return abc::Level_Notify;
    return WindowManager::TakeEvent();
  }

  // Choices are recorded both on a new selection and on an accept, so the row and the identifier
  // follow the list whichever event it sends.
  long TakeNewSelection() override {
    chooseRow(rt::FIELD());
    return WindowManager::TakeNewSelection();
  }

  long TakeAccepted() override {
    const long feq = rt::FIELD();
    chooseRow(feq);
    switch (feq) {
      case W::OKBUTTON:
        // The window's values go into their variables before confirm checks them.
        w_.UPDATE();
        confirm();
        return abc::Level_Benign;
      case W::CANCELBUTTON:
        SetResponse(abc::RequestCancelled);  // closes the window
        return abc::Level_Benign;
      case W::LANGFILEBTN: {
        w_.UPDATE();
        // The selector's answer becomes G_LANGFILE, and openRoutine then offers it again in its
        // own dialog, which is where the file is opened or checked.
        G_LANGFILE = files_.Ask(true);
        w_.DISPLAY();
        openRoutine();
        w_.DISPLAY();
        break;
      }
    }
    return WindowManager::TakeAccepted();
  }

  // The position is saved first, while the window exists; after the base Kill the caller's state
  // returns, so any name openChosen set on a caller's open file is undone.
  long Kill() override {
    if (Opened && ini_) ini_->Update(kName, w_);
    long level = WindowManager::Kill();
    if (relationOpened_) RELATE_LANGFILE->Close();
    relationOpened_ = false;
    if (callersFile_) {
      G_LANGFILE = callersName_;
      G_LANGFILEISOPEN = callersOpenFlag_;
    }
    picked_.reset();
    locales_.FREE();
    currencies_.FREE();
    winq_.KILL();
    if (Errors) Errors->SetProcedureName();
    return level;
  }

 private:
  // The row whose identifier is `id`: row 1 when none is saved, the row
  // after the last (nothing chosen) when no listed locale has it.
  static long rowOf(rt::Queue<v63::LocaleRow>& q, const std::string& id) {
    // The comparison ignores case: with rows DE and FR, id "fr" gives 2 and "IT" gives 3, which
    // selects nothing.
    if (rt::CLIP(id).empty()) return 1;
    for (long n = 1; n <= q.RECORDS(); ++n)
      if (rt::UPPER(q.entry(n).LOCALEID.str()) == rt::UPPER(rt::CLIP(id))) return n;
    return q.RECORDS() + 1;
  }

  // Only the two lists count; a choice outside 1..RECORDS keeps the last good row and identifier.
  void chooseRow(long feq) {
    if (feq != W::LOCALEQUEUEENTRY && feq != W::CURRENCY) return;
    auto& q = feq == W::LOCALEQUEUEENTRY ? locales_ : currencies_;
    long row = w_.CHOICE(feq);
    if (row < 1 || row > q.RECORDS()) return;
    (feq == W::LOCALEQUEUEENTRY ? primaryRow_ : currencyRow_) = row;
    (feq == W::LOCALEQUEUEENTRY ? primaryId_ : currencyId_) = q.entry(row).LOCALEID.str();
  }

  bool chosen(rt::Queue<v63::LocaleRow>& q, long row) const { return row >= 1 && row <= q.RECORDS(); }

  void confirm() {
    const bool haveLocale = chosen(locales_, primaryRow_);
    const bool haveCurrency = chosen(currencies_, currencyRow_);
    // Focus goes to what is missing: the locale list first, the file entry when both locales are
    // chosen, and otherwise the currency list; the window stays open.
    if (!haveLocale || !haveCurrency || (!noFile_ && G_LANGFILE.clip().empty())) {
      if (!haveLocale) w_.SELECT(W::LOCALEQUEUEENTRY);
      else if (haveCurrency) w_.SELECT(W::G_LANGFILE);
      else w_.SELECT(W::CURRENCY);
      return;
    }
    const std::string primaryName = locales_.entry(primaryRow_).LOCALENAME.clip();
    const std::string currencyName = currencies_.entry(currencyRow_).LOCALENAME.clip();
    const std::string text = LMTrn.TRANSLATESTRING("Translate Pictures:") + "||File: " + G_LANGFILE.clip() +
                             "|Locale: " + primaryName + "|Currency: " + currencyName;
    // Only OK writes the INI file and hands the values over.
    if (v63::OkCancel(text, LMTrn.TRANSLATESTRING("Translate Pictures"), 2, 0, 1, 0, 1, 0) == rt::BUTTON_OK) {
      // With the first and third boxes checked and keptBit_ set: 0x1 | 0x4 | 0x20 = 37.
      rt::ULONG bits = keptBit_ ? kKeptBit : 0;
      for (std::size_t i = 0; i < kBoxes.size(); ++i)
        if (bits_[i]) bits |= kBoxes[i];
      // The symbol is left-aligned and clipped before it is stored and returned.
      const std::string symbol = rt::CLIP(rt::LEFT(symbol_.str()));
      // The writes stop at the first failure; savedPictureParameters reads nothing until "Setup"
      // is TRUE.
      bool written = rt::PUTINI(kSection, "Setup", "TRUE", lmsmIni()) &&
                     rt::PUTINI(kSection, "Flags", std::to_string(bits), lmsmIni()) &&
                     rt::PUTINI(kSection, "SourceCurrencySymbol", symbol, lmsmIni()) &&
                     rt::PUTINI(kSection, kPrimary, rt::CLIP(primaryId_), lmsmIni()) &&
                     rt::PUTINI(kSection, kCurrency, rt::CLIP(currencyId_), lmsmIni());
      // A failed write is reported, but the values still reach the caller.
      if (!written)
        LMTrn.MESSAGE(LMTrn.MERGE("Could not write %1: %2", lmsmIni(), rt::CLIP(rt::ERROR())),
                      LMTrn.TRANSLATESTRING("Translate Pictures"), rt::ICON_Exclamation);
      langFile_.set(G_LANGFILE.str());
      locale_ = static_cast<rt::ULONG>(v63::HexToDec(9, primaryId_));
      currencyLocale_ = static_cast<rt::ULONG>(v63::HexToDec(9, currencyId_));
      currencySymbol_.set(symbol);
      flags_ = bits;
      Result = 1;
    }
    // Closes the window whatever the answer.
    SetResponse(Result ? abc::RequestCompleted : abc::RequestCancelled);
  }

  // Asks for the language file and opens it; the current folder is as it was
  // afterwards. While the caller's file is open, the file picked is only
  // checked, through a declaration of its own.
  void openRoutine() {
    // Clears the open flag first, and closes LANGFILE only when the caller does not hold it.
    if (G_LANGFILEISOPEN) G_LANGFILEISOPEN = 0;
    if (!callersFile_) rt::CLOSE(*LANGFILE);
    // The dialog starts in the folder of the present name; the folder taken here is put back when
    // the loop ends.
    const std::string here = rt::PATH();
    const std::string current = G_LANGFILE.clip();
    std::string chosen = v63::EXTRACTNAME(current);
    const std::string folder = v63::EXTRACTPATH(current);
    if (!folder.empty()) rt::SETPATH(folder);
    const std::string mask = LMTrn.TRANSLATESTRING("Language File") + "|*.ltf|TopSpeed|*.tps|Clarion|*.dat|" +
                             LMTrn.TRANSLATESTRING("All") + "|*.*";
    for (;;) {
      if (!rt::FILEDIALOG(LMTrn.TRANSLATESTRING("Open File"), rt::AnyRef(chosen), mask,
                          rt::FILE_KeepDir | rt::FILE_LongName))
        break;
      // Made absolute while the dialog's folder is still current, then checked against
      // G_LANGFILE's width; an open failure offers Retry with the error code and text, and any
      // other answer ends the loop.
      std::string full = chosenFileName(chosen);
      if (!pathFits(full, G_LANGFILE.size)) continue;
      if (openChosen(full)) break;
      const std::string text = LMTrn.TRANSLATESTRING("An error occured opening this file") + "||" +
                               std::to_string(rt::ERRORCODE()) + " " + rt::CLIP(rt::ERROR());
      if (LMTrn.MESSAGE(text, LMTrn.TRANSLATESTRING("File Open Error"), rt::ICON_Exclamation,
                        rt::BUTTON_RETRY | rt::BUTTON_CANCEL, rt::BUTTON_RETRY) != rt::BUTTON_RETRY)
        break;
    }
    rt::SETPATH(here);
  }

  // Without a caller's file, LANGFILE itself is renamed and opened read-write. With one, a
  // separate PICFILE opens the name read-only and is then closed and dropped; G_LANGFILE takes the
  // name only on success, and Kill puts it back.
  bool openChosen(const std::string& name) {
    if (!callersFile_) {
      rt::CLOSE(*LANGFILE);
      G_LANGFILE = name;
      if (!openExisting(*LANGFILE, rt::access::ReadWrite | rt::access::DenyNone)) return false;
      G_LANGFILEISOPEN = 1;
      return true;
    }
    picked_.emplace();
    picked_->Name = name;
    bool ok = openExisting(*picked_, rt::access::ReadOnly | rt::access::DenyNone);
    if (ok) rt::CLOSE(*picked_);
    picked_.reset();
    if (ok) G_LANGFILE = name;
    return ok;
  }

  rt::AnyRef langFile_;
  rt::ULONG& locale_;
  rt::ULONG& currencyLocale_;
  rt::AnyRef currencySymbol_;
  rt::ULONG& flags_;
  const bool noFile_;
  bool callersFile_ = false;
  std::string callersName_;
  rt::BYTE callersOpenFlag_ = 0;
  bool relationOpened_ = false;
  // Exists only during a check in openChosen.
  std::optional<PICFILE_FILE> picked_;
  std::array<rt::BYTE, 12> bits_{};
  rt::BYTE keptBit_ = 0;
  rt::String<6> symbol_;
  std::string primaryId_, currencyId_;
  long primaryRow_ = 0, currencyRow_ = 0;
  rt::Queue<v63::LocaleRow> locales_{&v63::LocaleRow::LOCALENAME};
  rt::Queue<v63::LocaleRow> currencies_{&v63::LocaleRow::LOCALENAME};
  rt::Window w_;
  abc::ToolbarClass Toolbar_;
  VXWINQCT winq_;
  abc::SelectFileClass files_;
  abc::IniClass* ini_ = nullptr;
};

}  // namespace

// Runs the dialog to its end; gives 1 when OK was confirmed and 0 otherwise.
rt::BYTE UT_OPENPICFILE(rt::AnyRef langFile, rt::ULONG& locale, rt::ULONG& currencyLocale, rt::AnyRef currencySymbol,
                        rt::ULONG& flags, rt::BYTE noFile) {
  OpenPicFile dialog(langFile, locale, currencyLocale, currencySymbol, flags, noFile);
  dialog.Run();
  return dialog.Result;
}

bool savedPictureParameters(rt::ULONG& locale, rt::ULONG& currencyLocale, rt::AnyRef currencySymbol,
                            rt::ULONG& flags) {
  // Gives false and leaves the outputs alone until the dialog has once written "Setup" TRUE; then
  // each output takes its key, converted as the dialog stores it.
  if (rt::GETINI(kSection, "Setup", std::string_view(), lmsmIni()) != "TRUE") return false;
  currencySymbol.set(rt::GETINI(kSection, "SourceCurrencySymbol", std::string_view(), lmsmIni()));
  flags = static_cast<rt::ULONG>(rt::toNumber(rt::GETINI(kSection, "Flags", std::string_view(), lmsmIni())));
  locale = static_cast<rt::ULONG>(v63::HexToDec(9, rt::GETINI(kSection, kPrimary, std::string_view(), lmsmIni())));
  currencyLocale = static_cast<rt::ULONG>(v63::HexToDec(9, rt::GETINI(kSection, kCurrency, std::string_view(), lmsmIni())));
  return true;
}

}  // namespace lm
