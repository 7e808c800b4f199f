// A window brought up in French by the string translator, or by the typed one.
//
// The program works in its own folder. On its first run it builds the
// String-layout translation file "translate_window.STR" there from the text
// list shipped beside this source. It then initialises the translator on that
// file (load, and collect what is not found), opens a small window, translates
// its title, prompts, buttons, list headers and date picture, and prints each
// text before and after. At the end KILL writes the texts that had no
// translation back into the file, and the program lists the file's entries
// that still wait for a translator. It needs no display and ends by itself.
//
// When the window closes it asks through a message box whether to save and
// offers a file dialog. Both reach the runtime through the translator's
// hooks, and the program prints each text it passed beside the text the box
// showed.
//
// "translate_window --typed" does the same with the typed translator and the
// typed language file "translate_window.ltf", built from its own text list:
// each text is looked up by its entry type (the title as WinTitle, prompts and
// buttons as Text, list headers as LBoxFmt, pictures as Picture, the boxes'
// texts as String), and accelerators are stored apart from their texts. The
// texts it did not find go into the file with their types.
//
// "translate_window --ltf FILE" works on a language file that the string
// manager's import made from the window's source (examples/import/app.clw):
// it lists the file's entries with their types and accelerator letters, fills
// the replacements the typed text list has for those that have none (a
// replacement the file holds stays), says how many it filled and kept, and
// then shows the window translated by the typed engine from that file alone.
// "translate_window --help" prints its usage and writes nothing.
//
// With a display the window, the box and the file dialog are shown on the
// desktop and wait for the user (OK, Cancel or the close box ends it);
// without one, or with LM_BACKEND=headless, it runs as described above.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/file.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/program.h"
#include "platform/rt/queue.h"
#include "platform/rt/string.h"
#include "platform/rt/window.h"
#include "translation/library.h"
#include "translation/lmstr.h"
#include "translation/lmstrct.h"
#include "translation/lmtyp.h"
#include "translation/lmtypct.h"
#ifdef LM_EXAMPLE_DESKTOP
#include "platform/qt/desktop.h"
#endif

namespace {

const char* kFile = "translate_window.STR";
const char* kTypedFile = "translate_window.ltf";

std::vector<std::vector<std::string>> readList(const std::string& list);

// A translation file of layout F from a text list of tab-separated lines;
// fill sets a record from a line's fields and says whether it is one.
// Built under a temporary name and renamed when complete, so that an
// interrupted run leaves no partial file that a later run would take as built.
template <class F, class Fill>
bool buildFile(const std::string& list, const char* name, Fill fill) {
  std::ifstream in(list);
  if (!in) {
    std::printf("Cannot read the text list %s\n", list.c_str());
    return false;
  }
  const std::string building = std::string(name) + ".part";
  rt::REMOVE(building);
  F f;
  f.setName(building);
  if (!rt::CREATE(f) || !rt::OPEN(f)) {
    std::printf("Cannot create %s: %s\n", name, rt::ERROR().c_str());
    return false;
  }
  rt::STREAM(f);
  long n = 0;
  for (const auto& fields : readList(list)) {
    rt::CLEAR(f);
    if (fill(f.rec, fields) && rt::ADD(f)) ++n;
  }
  rt::FLUSH(f);
  rt::CLOSE(f);
  if (!rt::RENAME(building, name)) {
    std::printf("Cannot create %s: %s\n", name, rt::ERROR().c_str());
    return false;
  }
  std::printf("Created %s with %ld entries from %s\n", name, n, list.c_str());
  return true;
}

// The lines of a text list, each split at its TABs; comments and blank lines left out.
std::vector<std::vector<std::string>> readList(const std::string& list) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    for (std::size_t at = 0, tab; at <= line.size(); at = tab + 1) {
      tab = std::min(line.find('\t', at), line.size());
      fields.push_back(line.substr(at, tab - at));
    }
    out.push_back(std::move(fields));
  }
  return out;
}

// The String layout from "source<TAB>replacement" lines.
bool buildFile(const std::string& list) {
  return buildFile<lm::LMStr::File>(list, kFile, [](lm::LMStr::Record& r, const std::vector<std::string>& fields) {
    if (fields.size() < 2) return false;
    r.SOURCE = fields[0];
    r.REPLACEMENT = fields[1];
    return true;
  });
}

// The Type layout from "type<TAB>source<TAB>replacement" lines. Texts of the
// types that carry an accelerator are stored without their "&", the letter
// apart, as the string manager stores them.
bool buildTypedFile(const std::string& list, lm::LMTYPCT& trn) {
  return buildFile<lm::LMTyp::File>(list, kTypedFile, [&trn](lm::LMTyp::Record& r, const std::vector<std::string>& fields) {
    if (fields.size() < 3) return false;
    r.TYPE = fields[0];
    r.SOURCE = fields[1];
    r.REPLACEMENT = fields[2];
    if (r.TYPE == "Text" || r.TYPE == "Menu" || r.TYPE == "MenuItem") {
      trn.GETHOTKEY(r.SOURCE, r.LUHOTKEY);
      trn.GETHOTKEY(r.REPLACEMENT, r.REPHOTKEY);
    }
    return true;
  });
}

struct OrderRec {
  rt::String<20> Number;
  long Placed = 0;
  rt::String<12> Amount;
};

enum : long { NamePrompt = 1, NameEntry, BornPrompt, BornEntry, OrderList, OkButton, CancelButton };

// One translatable text of the window: a control's property (index for a list column).
struct Item {
  const char* what;
  long feq, prop, index;
};

void translateWindow(lm::LMSTRCT& trn, rt::Window& w) {
  const Item items[] = {
      {"title", 0, rt::PROP_Text, 0},
      {"prompt", NamePrompt, rt::PROP_Text, 0},
      {"prompt", BornPrompt, rt::PROP_Text, 0},
      {"date picture", BornEntry, rt::PROP_Text, 0},
      {"list header", OrderList, rt::PROPLIST_Header, 1},
      {"list header", OrderList, rt::PROPLIST_Header, 2},
      {"list header", OrderList, rt::PROPLIST_Header, 3},
      {"button", OkButton, rt::PROP_Text, 0},
      {"button", CancelButton, rt::PROP_Text, 0},
  };
  // An entry gives its picture without the "@"; it is shown here with one.
  auto text = [&w](const Item& it) {
    std::string t = w.get(it.feq, it.prop, it.index);
    return it.feq == BornEntry && (t.empty() || t[0] != '@') ? "@" + t : t;
  };
  std::vector<std::string> before;
  for (const auto& it : items) before.push_back(text(it));
  trn.TRANSLATE(&w);
  for (std::size_t i = 0; i < std::size(items); ++i)
    std::printf("  %-13s %-22s -> %s\n", items[i].what, ("\"" + before[i] + "\"").c_str(),
                ("\"" + text(items[i]) + "\"").c_str());
}

// The entries of a translation file of layout F that still wait for a
// translator, each as describe shows it.
template <class F, class Describe>
void listUnfound(const char* name, Describe describe) {
  F f;
  f.setName(name);
  if (!rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone)) {
    std::printf("Cannot read %s: %s\n", name, rt::ERROR().c_str());
    return;
  }
  std::printf("Entries of %s still to translate:\n", name);
  rt::SET(f.KSOURCE);
  while (rt::NEXT(f))
    if (f.rec.REPLACEMENT.blank()) std::printf("  %s\n", describe(f.rec).c_str());
  rt::CLOSE(f);
}

long entries(const lm::LMSTRCT& trn) { return trn.REPLACEMENTQ ? trn.REPLACEMENTQ->RECORDS() : 0L; }
long entries(const lm::LMTYPCT& trn) { return trn.REPLQ ? trn.REPLQ->RECORDS() : 0L; }

// The hook procedures a program hands its translator: each forwards to the
// translator's translating operation of its kind, omitted arguments omitted.
struct ProgramHooks {
  long message, fileDialog;
  explicit ProgramHooks(lm::LMSTRCT& trn)
      : message(rt::messageHook([&trn](std::string_view text, std::optional<std::string_view> caption,
                                       std::optional<std::string_view> icon, std::optional<rt::ButtonSet> buttons,
                                       long deflt, long style) {
          return trn.TMESSAGE(text, caption, icon, buttons, deflt, style);
        })),
        fileDialog(rt::fileDialogHook([&trn](std::optional<std::string_view> title, rt::AnyRef file,
                                             std::optional<std::string_view> extensions, long flag) {
          return trn.TFILEDIALOG(title, file, extensions, flag) != 0;
        })) {}
  ~ProgramHooks() {
    rt::releaseHook(message);
    rt::releaseHook(fileDialog);
  }
};

std::string inQuotes(const std::optional<std::string>& t) { return t ? "\"" + *t + "\"" : "(omitted)"; }

// Answers through the responder in force (the user on a desktop, else the
// headless one) and keeps what each box showed.
class Recorder : public rt::Responder {
 public:
  explicit Recorder(std::shared_ptr<rt::Responder> answering) : answering_(std::move(answering)) {}
  rt::DialogAnswer answer(const rt::DialogRequest& r) override {
    calls_.push_back(r);
    return answering_->answer(r);
  }
  const std::vector<rt::DialogRequest>& calls() const { return calls_; }

 private:
  std::shared_ptr<rt::Responder> answering_;
  std::vector<rt::DialogRequest> calls_;
};

// Asked when the window closes, through the runtime's own MESSAGE and
// FILEDIALOG: the hooks translate them. Headless, the answers are Yes and the
// file name offered.
void askBeforeClosing(const Recorder& box) {
  const std::string question = "Save the changes?", caption = "Customer Details";
  const std::string mask = "Text Files|*.TXT|All Files|*.*";
  std::string file = "customers.txt";
  std::printf("Boxes shown through the hooks, texts as passed and as shown:\n");
  if (rt::MESSAGE(question, caption, rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES) ==
      rt::BUTTON_YES) {
    rt::FILEDIALOG(std::nullopt, file, mask, rt::FILE_Save);
  }
  auto shown = box.calls();
  const rt::DialogRequest* msg = shown.size() > 0 ? &shown[0] : nullptr;
  const rt::DialogRequest* dlg = shown.size() > 1 ? &shown[1] : nullptr;
  auto row = [](const char* what, const std::string& before, const std::string& after) {
    std::printf("  %-13s %-34s -> %s\n", what, before.c_str(), after.c_str());
  };
  if (msg) {
    row("message", inQuotes(question), inQuotes(msg->text));
    row("caption", inQuotes(caption), inQuotes(msg->caption));
  }
  if (dlg) {
    row("dialog title", inQuotes(std::nullopt), inQuotes(dlg->title));
    row("file types", inQuotes(mask), inQuotes(dlg->extensions));
    std::printf("  chosen file   \"%s\"\n", file.c_str());
  }
}

bool desktopShown() {
#ifdef LM_EXAMPLE_DESKTOP
  return qtui::desktopChosen();
#else
  return false;
#endif
}

// The window, translated by the engine trn from its translation file.
template <class Engine>
void run(Engine& trn, const char* file, lm::ULONG flags) {
  trn.INIT(file, std::nullopt, flags);
  std::printf("Loaded %ld translations from %s\n", entries(trn), file);
  // Message boxes and file dialogs of the whole program come up translated.
  ProgramHooks hooks(trn);
  trn.INITHOOKS(hooks.message, 0, 0, 0, hooks.fileDialog, 0, 0);
  trn.SETHOOKS(0);
  const bool desktop = desktopShown();
  auto previous = rt::responder();
  auto box = std::make_shared<Recorder>(desktop ? previous : std::make_shared<rt::HeadlessResponder>());
  rt::setResponder(box);

  rt::String<30> name;
  long born = 0;
  rt::Queue<OrderRec> orders(&OrderRec::Number, &OrderRec::Placed, &OrderRec::Amount);
  orders.Number = "A-1001";
  orders.Placed = 81000;
  orders.Amount = "120.00";
  orders.ADD();
  rt::Window w(rt::WINDOW("Customer Details").at(0, 0, 240, 150).center().controls({
      rt::PROMPT(NamePrompt, "&Name:").at(8, 8),
      rt::ENTRY(NameEntry, "@s30").at(80, 8, 120).use(name),
      rt::PROMPT(BornPrompt, "Date of &birth:").at(8, 24),
      rt::ENTRY(BornEntry, "@D2").at(80, 24, 60).use(born),
      rt::LIST(OrderList).at(8, 42, 224, 80).from(orders).format("60L(2)|M~Order~@s20@50R(2)|M~Date~@d2@48R(2)|M~Amount~@s12@"),
      rt::BUTTON(OkButton, "&OK").at(140, 130, 44, 14),
      rt::BUTTON(CancelButton, "Cancel").at(188, 130, 44, 14),
  }));
  w.OPEN();
  while (w.ACCEPT()) {
    if (rt::EVENT() == rt::EVENT_OpenWindow) {
      std::printf("Window texts before and after translation:\n");
      translateWindow(trn, w);
      // Headless, nobody is there to press a button: the window closes itself.
      if (!desktop) rt::POST(rt::EVENT_CloseWindow);
    } else if (rt::EVENT() == rt::EVENT_Accepted && (rt::FIELD() == OkButton || rt::FIELD() == CancelButton)) {
      rt::POST(rt::EVENT_CloseWindow);
    } else if (rt::EVENT() == rt::EVENT_CloseWindow) {
      askBeforeClosing(*box);
    }
  }
  w.CLOSE();
  rt::setResponder(previous);

  trn.KILL();  // takes the hooks out and writes the texts that were not found into the file
}

}  // namespace

// With "--typed" the window is translated by the typed engine from a typed
// language file, each text looked up by its entry type.
// A typed entry as the lists below show it.
std::string describeTyped(const lm::LMTyp::Record& r) {
  std::string letter = r.LUHOTKEY.blank() ? "" : ", letter " + r.LUHOTKEY.clip();
  return "\"" + r.SOURCE.clip() + "\" (" + r.TYPE.clip() + letter + ")";
}

// The entries of an imported language file, each with its type and
// accelerator letter; then the replacements of the typed text list filled in
// for the entries it has that have none yet: a translation already in the
// file is the person's and stays. Gives false when the file cannot be read.
bool listAndFill(const std::string& file, lm::LMTYPCT& trn) {
  lm::LMTyp::File f;
  f.setName(file);
  if (!rt::OPEN(f)) {
    std::printf("Cannot open %s: %s\n", file.c_str(), rt::ERROR().c_str());
    return false;
  }
  std::printf("Entries of %s (text, type, accelerator letter):\n", file.c_str());
  rt::SET(f.KSOURCE);
  long n = 0;
  for (; rt::NEXT(f); ++n) std::printf("  %s\n", describeTyped(f.rec).c_str());
  std::printf("  %ld entries\n", n);
  long filled = 0, kept = 0;
  for (const auto& fields : readList(LM_EXAMPLE_TYPED_LIST)) {
    if (fields.size() < 3 || fields[2].empty()) continue;
    rt::String<255> source = fields[1], replacement = fields[2];
    rt::String<1> sourceLetter, replacementLetter;
    if (fields[0] == "Text" || fields[0] == "Menu" || fields[0] == "MenuItem") {
      trn.GETHOTKEY(source, sourceLetter);
      trn.GETHOTKEY(replacement, replacementLetter);
    }
    rt::CLEAR(f);
    f.rec.TYPE = fields[0];
    f.rec.SOURCE = source;
    if (!rt::GET(f, f.KSOURCE)) continue;
    if (!f.rec.REPLACEMENT.blank()) {
      ++kept;
      continue;
    }
    f.rec.REPLACEMENT = replacement;
    f.rec.REPHOTKEY = replacementLetter;
    if (rt::PUT(f)) {
      std::printf("  filled %-9s \"%s\" -> \"%s\"\n", fields[0].c_str(), fields[1].c_str(), fields[2].c_str());
      ++filled;
    }
  }
  std::printf("Filled %ld replacements from %s; kept %ld the file had already\n", filled, LM_EXAMPLE_TYPED_LIST,
              kept);
  rt::CLOSE(f);
  return true;
}

int program(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--ltf") {
    // The file is named by the caller, from the caller's folder.
    std::string file = std::filesystem::absolute(argv[2]).string();
    lm::LMTYPCT trn;
    if (!listAndFill(file, trn)) return 1;
    run(trn, file.c_str(), lm::flag::Load | lm::flag::HotKey);
    listUnfound<lm::LMTyp::File>(file.c_str(), describeTyped);
    return 0;
  }
  bool typed = argc > 1 && std::string_view(argv[1]) == "--typed";
  // Work beside the program, so that its files stay out of the caller's folder.
  std::error_code ec;
  auto home = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  if (!ec) rt::SETPATH(home.string());
  if (typed) {
    lm::LMTYPCT trn;
    if (!rt::EXISTS(kTypedFile) && !buildTypedFile(LM_EXAMPLE_TYPED_LIST, trn)) return 1;
    run(trn, kTypedFile, lm::flag::Load | lm::flag::Export | lm::flag::HotKey);
    listUnfound<lm::LMTyp::File>(kTypedFile, describeTyped);
  } else {
    if (!rt::EXISTS(kFile) && !buildFile(LM_EXAMPLE_LIST)) return 1;
    lm::LMSTRCT trn;
    run(trn, kFile, lm::flag::Load | lm::flag::Export);
    listUnfound<lm::LMStr::File>(kFile, [](const lm::LMStr::Record& r) { return "\"" + r.SOURCE.clip() + "\""; });
  }
  return 0;
}

constexpr const char* kUsage =
    "usage: translate_window            the window translated by the string translator\n"
    "       translate_window --typed    the same by the typed translator\n"
    "       translate_window --ltf FILE the entries of the language file FILE listed, those without a\n"
    "                                   replacement filled from the example's French list, and the\n"
    "                                   window translated from it\n"
    "       translate_window --help     this text\n"
    "Without --ltf the program keeps its files in its own folder.\n";

int main(int argc, char** argv) {
  // What the program cannot use is answered before anything is written.
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool usable =
      argc == 1 || (argc == 2 && first == "--typed") || (argc == 3 && first == "--ltf" && argv[2][0] != '\0');
  if (!usable) {
    std::fputs(kUsage, stderr);
    return 2;
  }
#ifdef LM_EXAMPLE_DESKTOP
  return qtui::runProgram(argc, argv, {lm::translationLibrary()}, [argc, argv] { return program(argc, argv); });
#else
  return rt::runProgram(argc, argv, {lm::translationLibrary()}, [argc, argv] { return program(argc, argv); });
#endif
}
