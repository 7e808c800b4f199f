// EnvB, the list of environment records, and CreateNlsFile, the window that
// writes a locale file for any installed locale.

#include <memory>
#include <optional>
#include <utility>

#include "envutil/browses.h"
#include "envutil/envdata.h"
#include "envutil/envp.h"
#include "envutil/lmev.h"
#include "common/vxmsgs.h"
#include "platform/abc/browse.h"
#include "platform/xplore/xplore.h"
#include "platform/abc/resize.h"
#include "platform/abc/toolbar.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/system.h"
#include "platform/rt/view.h"
#include "translation/lmpicct.h"
#include "translation/nlsgt.h"
#include "translation/vxwindowmanager.h"

namespace lmev {

namespace {

struct EnvRow {
  rt::String<3> LanguageCode;
  rt::String<20> Language;
  rt::String<64> EnvironmentFile;
  rt::String<10> CharacterSet;
  long EnvID = 0;
};

// The list over Env, whose one buffer other browses and forms share: each
// of its reads holds it, and the buffer is given back after. The record it
// hands on (to the form, to the writer) is a copy taken meanwhile.
struct EnvList : abc::BrowseClass {
  ENV_RECORD picked;                  // the highlighted record, as last read
  std::optional<ENV_RECORD> saved;    // a record a form saved: the list finds it at its next load

  std::shared_ptr<void> HoldFile() override { return std::make_shared<EnvHold>(); }

  bool UpdateViewRecord() override {
    auto hold = HoldFile();
    if (!BrowseClass::UpdateViewRecord()) return false;
    picked = Env.rec;
    return true;
  }

  void ResetQueue(long mode) override {
    auto hold = HoldFile();
    if (saved) Env.rec = *std::exchange(saved, std::nullopt);
    BrowseClass::ResetQueue(mode);
  }
};

struct EnvBrowse : lm::VXSTRWINDOWMANAGER {
  enum { Menu = 1, CreateItem, LIST, CreateFile, Insert, Change, Delete, Select, Close };
  rt::Queue<EnvRow> queue{&EnvRow::LanguageCode, &EnvRow::Language, &EnvRow::EnvironmentFile,
                          &EnvRow::CharacterSet};
  rt::View view{Env};
  EnvList brw;
  xplore::XploreClass xp;
  abc::StepStringClass step;
  abc::WindowResizeClass resizer;
  bool ctlOpened = false;
  rt::Window w{rt::WINDOW("Environmental Files")
                   .at(0, 0, 417, 204)
                   .center()
                   .mdi()
                   .resize()
                   .prop(rt::PROP_MinWidth, 417L)
                   .prop(rt::PROP_MinHeight, 204L)
                   .menubar({rt::MENU(Menu, "&Actions", {rt::ITEM(CreateItem, "Create &Environment File")})})
                   .controls({
                       rt::LIST(LIST)
                           .at(4, 4, 409, 170)
                           .from(queue)
                           .format("50L(2)|M~Language Code~@s3@90L(2)|M~Language~@s20@200L(2)|M~Environment File~@s64@"
                                   "40L(2)|M~Character Set~@s10@")
                           .vscroll(),
                       rt::BUTTON(CreateFile, "Create &File").at(4, 180, 60, 18),
                       // Each names its action too: a missing icon leaves no blank button.
                       rt::BUTTON(Insert, "Insert").at(190, 180, 40, 18).icon("INSERT.ICO").tip("Insert"),
                       rt::BUTTON(Change, "Change").at(232, 180, 40, 18).icon("Edit.ico").tip("Change"),
                       rt::BUTTON(Delete, "Delete").at(274, 180, 40, 18).icon("DELETE.ICO").tip("Delete"),
                       rt::BUTTON(Select, "Select").at(316, 180, 40, 18).icon("SELECT.ICO").tip("Select"),
                       rt::BUTTON(Close, "Close").at(373, 180, 40, 18).icon("CLOSE.ICO").tip("Close"),
                   })};

  long Init() override {
    GlobalErrors.SetProcedureName("EnvB");
    if (long r = WindowManager::Init()) return r;
    Errors = &GlobalErrors;
    AddItem(lmev::Translator);
    ctlOpened = Relate_CTL->Open() == abc::Level_Benign;
    if (long r = Relate_Env->Open()) return r;
    Open(w);
    brw.Init(LIST, queue, view, *Relate_Env, *this);
    brw.AddSortOrder(&step, &Env.KLanguageCode);
    brw.AddField(Env.rec.LanguageCode, queue.LanguageCode);
    brw.AddField(Env.rec.Language, queue.Language);
    brw.AddField(Env.rec.EnvironmentFile, queue.EnvironmentFile);
    brw.AddField(Env.rec.CharacterSet, queue.CharacterSet);
    brw.AddField(Env.rec.EnvID, queue.EnvID);
    brw.InsertControl = Insert;
    brw.ChangeControl = Change;
    brw.DeleteControl = Delete;
    brw.SelectControl = Select;
    brw.AskProcedure = 1;
    // The list's columns as the person left them, in lmev.INI of the current folder.
    xp.Init(*this, LIST, brw, INIMgr.FileName, "EnvB", "?LIST");
    AddItem(xp);
    AddItem(brw);
    AddItem(Close, abc::RequestCompleted);
    resizer.Init(w, 2, true);
    resizer.MinWidth = 417;
    resizer.MinHeight = 204;
    resizer.SetParentDefaults();
    resizer.SetStrategy(LIST, 0x404, 0x0C);
    // The buttons keep to the window's foot: the create button at its left, the others at its right.
    resizer.SetStrategy(CreateFile, 0x204, abc::Resize_FixWidth | abc::Resize_FixHeight);
    for (long feq : {Insert, Change, Delete, Select, Close})
      resizer.SetStrategy(feq, 0x202, abc::Resize_FixWidth | abc::Resize_FixHeight);
    AddItem(resizer);
    rt::CLEAR(*CTL);
    rt::SET(*CTL);
    Access_CTL->Next();
    INIMgr.Fetch("EnvB", w);
    resizer.Resize();
    Reset(true);
    return abc::Level_Benign;
  }

  // The file of the highlighted record: its own name when it holds a path,
  // else that name in the data folder.
  void createFile() {
    if (!brw.UpdateViewRecord()) return;
    ENV_RECORD chosen = brw.picked;
    std::string name = chosen.EnvironmentFile.clip();
    if (name.empty()) return;
    bool hasPath = name.find_first_of("\\/:") != std::string::npos;
    EnvP(chosen, hasPath ? name : lm::PathJoin(CTL->rec.PATHTOFILES.clip(), name));
  }

  long TakeAccepted() override {
    if (rt::FIELD() == CreateItem || rt::FIELD() == CreateFile) {
      createFile();
      return abc::Level_Benign;
    }
    return WindowManager::TakeAccepted();
  }

  using WindowManager::Run;
  long Run(long, long request) override {
    if (request == abc::ViewRecord) return abc::RequestCancelled;
    ENV_RECORD record = request == abc::InsertRecord ? ENV_RECORD{} : brw.picked;
    long response = EnvF(request, record);
    if (response == abc::RequestCompleted && request != abc::DeleteRecord) brw.saved = record;
    return response;
  }

  long Kill() override {
    if (long r = WindowManager::Kill()) return r;
    if (ctlOpened) Relate_CTL->Close();
    Relate_Env->Close();
    if (Opened) INIMgr.Update("EnvB", w);
    GlobalErrors.SetProcedureName();
    return abc::Level_Benign;
  }
};

}  // namespace

void EnvB() {
  EnvBrowse p;
  p.Run();
}

// ---- CreateNlsFile ----

void CreateNlsFile() {
  enum { LOCALELIST = 1, CURRLIST, CREATEFILE, CLOSEBUTTON };
  // A country with several locales has several rows: each shows its language and id too.
  constexpr const char* kLocaleColumns = "68L(2)@s25@22L(2)@s3@20L(2)@s8@";
  lm::LocaleQueue locales, currencies;
  lm::GetSystemLocales(locales, 1);
  lm::GetSystemLocales(currencies, 1);
  rt::Window w(rt::WINDOW("Create NLS File")
                   .at(0, 0, 260, 150)
                   .center()
                   .icon("ENV.ICO")
                   .controls({
                       rt::PROMPT(0, "&Locale:").at(6, 6),
                       rt::LIST(LOCALELIST).at(6, 16, 120, 110).from(locales).format(kLocaleColumns).vscroll(),
                       rt::PROMPT(0, "&Currency:").at(134, 6),
                       rt::LIST(CURRLIST).at(134, 16, 120, 110).from(currencies).format(kLocaleColumns).vscroll(),
                       rt::BUTTON(CREATEFILE, "Create File")
                           .at(150, 130, 56, 16)
                           .icon("ENV.ICO")
                           .tip("Create NLS File"),
                       rt::BUTTON(CLOSEBUTTON, "Close").at(210, 130, 44, 16).icon("CLOSE.ICO").tip("Close"),
                   }));
  w.OPEN();
  // Rows are highlighted without taking the focus: the person starts in the
  // locale list and keeps it while walking it with the keys.
  long locale = locales.RECORDS() ? 1 : 0, currency = currencies.RECORDS() ? 1 : 0;
  if (locale) w.set(LOCALELIST, rt::PROP_Selected, locale);
  if (currency) w.set(CURRLIST, rt::PROP_Selected, currency);
  while (w.ACCEPT()) {
    if (rt::EVENT() != rt::EVENT_Accepted && rt::EVENT() != rt::EVENT_NewSelection) continue;
    switch (rt::FIELD()) {
      case LOCALELIST: {
        locale = w.CHOICE(LOCALELIST);
        if (locale < 1) break;
        // The currency follows the locale until another one is picked.
        for (long i = 1; i <= currencies.RECORDS(); ++i) {
          if (currencies.entry(i).LOCALEID == locales.entry(locale).LOCALEID.view()) {
            currency = i;
            w.set(CURRLIST, rt::PROP_Selected, i);
            break;
          }
        }
        break;
      }
      case CURRLIST:
        currency = w.CHOICE(CURRLIST);
        break;
      case CREATEFILE: {
        if (rt::EVENT() != rt::EVENT_Accepted || locale < 1) break;
        lm::NLSGT chosen;
        LMPic.GETNLSGROUP(chosen, lm::HexToNumber(locales.entry(locale).LOCALEID.view()));
        std::string file = chosen.SLANGUAGE.clip() + ".nls";
        if (!rt::FILEDIALOG("NLS File", rt::AnyRef(file), "Nls File|*.nls", rt::FILE_Save)) break;
        rt::SETCURSOR("~Wait");
        lm::NLSGT kept;
        LMPic.GETCURRENTNLSGROUP(kept);
        if (currency >= 1) chosen.CURRLCID = lm::HexToNumber(currencies.entry(currency).LOCALEID.view());
        LMPic.SETNLSGROUP(chosen);
        LMPic.CREATENLS(file);
        LMPic.SETNLSGROUP(kept);
        rt::SETCURSOR();
        break;
      }
      case CLOSEBUTTON:
        if (rt::EVENT() == rt::EVENT_Accepted) rt::POST(rt::EVENT_CloseWindow);
        break;
      default:
        break;
    }
  }
  w.CLOSE();
}

}  // namespace lmev
