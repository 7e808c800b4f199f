#pragma once
// LMSTRCT, the string translator: the root translation engine.
//
// It loads a translation file into an in-memory table of source texts and
// replacements, answers TRANSLATESTRING lookups from it, remembers the texts it
// was asked for and did not find, and writes those back into a file when it
// is shut down (KILL), so that a translator can fill them in.
//
//   lm::LMSTRCT trn;
//   trn.INIT("C:\\APP\\french.STR", std::nullopt, 3);   // load, and collect unfound texts
//   std::string t = trn.TRANSLATESTRING("&Open");
//   trn.KILL();                                          // unfound texts go into the file
//
// Flags (INIT, SETFLAGS): 1h load the file at INIT, 2h collect unfound texts
// and export them at KILL, 10h switched off (every text passes unchanged).
//
// The typed engine and the picture-bound engines derive from this class and
// fill the virtual slots below; their order is the engines' shared table.
// Where the runtime's operations share a name but C++ would mix the forms up,
// the second form carries a suffix: INIT_VIEW, SETFILE_VIEW,
// SETEXPORTFILE_FILE, EXPORTTOFILE_QUEUE. A class that overrides one form of
// INIT or SETFILE should bring the others in with a using-declaration.
//
// Threads: one engine may serve every thread of a program. The lock
// CRITSECT (recursive) is held by the load, the export, the set-up, the
// additions and KILL. A lookup takes no lock while it searches: it reads the
// translation table as last published (see lmtables.h), which a load, an
// addition, FREE or KILL replaces as a whole. Only a text that is not found
// takes the lock, for the picture test and the collection of unfound texts.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/anyref.h"
#include "platform/rt/types.h"
#include "platform/rt/view.h"
#include "platform/rt/message.h"
#include "platform/rt/queue.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "translation/bound.h"
#include "translation/lmtables.h"

namespace lm {

using rt::BYTE;
using rt::ULONG;

namespace flag {
inline constexpr ULONG Load = 0x01;
inline constexpr ULONG Export = 0x02;
inline constexpr ULONG HotKey = 0x04;  // the typed engine's accelerator convention
inline constexpr ULONG Off = 0x10;
}  // namespace flag

// A font replacement (134 bytes): FLAG 1 = on; blank or 0 keeps the control's own.
struct VXFONTGT {
  BYTE FLAG = 0;
  rt::String<120> TYPEFACE;
  BYTE SIZE = 0;
  rt::Long COLOR;
  rt::ULong STYLE;
  rt::Long CHARSET;
};
static_assert(sizeof(VXFONTGT) == 134);

// A control type and the properties of it that carry translatable text, ascending.
struct ControlEntry {
  long TYPE = 0;
  std::vector<long> PROPQ;
};
using ControlsQueue = std::vector<ControlEntry>;

class LMSTRCT {
 protected:
  // What lookups read: the translation table as REPLACEMENTQ last published
  // it, or none. Declared before the fields: the queue publishes into it
  // until it goes.
  Published<StringTable> replacements_;

 public:
  LMSTRCT();
  virtual ~LMSTRCT();
  LMSTRCT(const LMSTRCT&) = delete;
  LMSTRCT& operator=(const LMSTRCT&) = delete;

  // ---- fields ----
  std::unique_ptr<rt::CriticalSection> CRITSECT;  // the engine's lock
  BYTE LASTERRORCODE = 0;                          // declared, not set by the engine
  std::atomic<BYTE> EXPORTFLAG{0};                 // collect unfound texts and export them
  std::atomic<BYTE> LOADFLAG{0};                   // load the file during INIT
  std::atomic<BYTE> OFFFLAG{0};                    // switched off: texts pass unchanged
  Bound<rt::File> FILE;                            // the translation file
  Bound<rt::File> EXPORTFILE;                      // the file that receives unfound texts
  Bound<rt::View> VIEW;                            // the view over FILE that LOAD reads
  Bound<rt::String<255>> SOURCE;                   // FILE's source field
  Bound<rt::String<255>> EXPORTSOURCE;             // EXPORTFILE's source field
  Bound<rt::String<255>> REPLACEMENT;              // FILE's replacement field
  TextRef OWNER;                                   // owner (password) of the translation file
  TextRef FULLPATH;                                // full name of the translation file
  TextRef EXPORTFULLPATH;                          // full name of the export file
  TextRef EXPORTOWNER;                             // owner of the export file
  std::atomic<BYTE> INITIALIZED{0};                // tables built
  std::unique_ptr<ControlsQueue> CONTROLSQ;        // control types and their properties
  std::unique_ptr<ReplacementQueue> REPLACEMENTQ;  // the translation table
  std::unique_ptr<NotFoundQueue> NOTFOUNDQ;        // texts not found
  long MESSAGEHOOK = 0, STOPHOOK = 0, HALTHOOK = 0, COLORDIALOGHOOK = 0, FILEDIALOGHOOK = 0, FONTDIALOGHOOK = 0,
       PRINTERDIALOGHOOK = 0;  // the program's hook procedures
  long DEFAULTMESSAGEHOOK = 0, DEFAULTSTOPHOOK = 0, DEFAULTHALTHOOK = 0, DEFAULTCOLORDIALOGHOOK = 0,
       DEFAULTFILEDIALOGHOOK = 0, DEFAULTFONTDIALOGHOOK = 0,
       DEFAULTPRINTERDIALOGHOOK = 0;  // the runtime's hooks before the engine's
  BYTE SAVED = 0;                     // declared, not used
  BYTE CREATETEXTOFF = 0;
  BYTE BUTTONCREATETEXTOFF = 0;
  VXFONTGT WINFONTG;  // window font replacement
  VXFONTGT RPTFONTG;  // report font replacement
  std::unique_ptr<std::vector<long>> TEXTPROPQ;  // properties CREATETEXT carries over

  // ---- virtual operations, in the engines' order ----
  virtual void FREE();
  virtual void INIT();
  virtual void LOADTEXTPROPQ(std::string_view list);
  virtual void SETFLAGS(ULONG flags);
  // Opens or creates the file and logs the outcome; 0 on success, 1 on failure.
  virtual BYTE OPEN(rt::File& f);
  virtual void SETFILE_VIEW(Bound<rt::View> view, Bound<rt::File> file, Bound<rt::String<255>> source,
                            Bound<rt::String<255>> replacement, std::optional<std::string> name,
                            std::optional<std::string> owner);
  virtual void SETDEFAULTPATH();
  virtual void LOAD();
  virtual void INITVIEW();
  virtual void TAKEVIEWRECORD();
  virtual void SORTREPLQ();
  virtual BYTE ADDTRANSLATION(std::string_view source, std::string_view replacement);
  virtual BYTE ADDREPLACEMENTQ();
  virtual void EXPORTTOFILE();
  virtual void EXPORTTOFILE_QUEUE(rt::QueueBase& q);
  virtual void ASSIGNEXPORTRECORD();
  virtual void TRANSLATE(rt::Window* w);
  virtual std::string TRANSLATETITLE(rt::Window* w);
  virtual std::string TRANSLATESTRING(std::string_view text);
  virtual BYTE ISPICTURE(std::string_view text);
  virtual std::string TRANSLATEPICTURE(std::string_view pic);
  virtual void TRANSLATECONTROL(rt::Window* w, long feq);
  virtual void TRANSLATECONTROLS(rt::Window* w, long first, long last);
  virtual std::string TRANSLATEFORMAT(std::string_view fmt);
  virtual std::string TRANSLATEFROM(std::string_view from);
  virtual std::string TRANSLATEHEADER(std::string_view header);
  virtual std::string TRANSLATEFMTPICTURE(std::string_view pic);
  virtual void TRANSLATEPROPERTY(rt::Window* w, long feq, long property);
  virtual void TRANSLATEPROPERTIES(rt::Window* w, long feq);
  virtual std::string MERGE(std::string_view text, std::optional<std::string> p1 = std::nullopt,
                            std::optional<std::string> p2 = std::nullopt, std::optional<std::string> p3 = std::nullopt,
                            std::optional<std::string> p4 = std::nullopt);
  virtual std::string TRANSLATEMASK(std::string_view mask);
  virtual void ASSIGNFONT(rt::Window* w, long feq);
  virtual void SETFONTS(const VXFONTGT& g, BYTE which);
  virtual void PUTFONTS(std::string_view inifile, BYTE which);
  virtual void GETFONTS(std::string_view inifile, BYTE which);
  virtual void SETDEFAULTFONTS(std::string_view inifile, BYTE which, BYTE on);
  virtual void BUILD();

  // ---- set-up ----
  // The usual entry point: the String layout's file at `path` (the default
  // name when omitted), loaded and/or exported into as the flags say.
  void INIT(std::optional<std::string> path, std::optional<std::string> owner, ULONG flags);
  // INIT(VIEW, FILE, source, replacement, flags, path, owner): any file of the String layout.
  void INIT_VIEW(Bound<rt::View> view, Bound<rt::File> file, Bound<rt::String<255>> source,
                 Bound<rt::String<255>> replacement, ULONG flags, std::optional<std::string> path = std::nullopt,
                 std::optional<std::string> owner = std::nullopt);
  void KILL();
  // Points an initialised engine at another file (before FREE and LOAD).
  void SETFILE(std::optional<std::string> name, std::optional<std::string> owner = std::nullopt);
  void SETEXPORTFILE(std::optional<std::string> name, std::optional<std::string> owner = std::nullopt);
  // SETEXPORTFILE(FILE, source): the file and field that receive unfound texts.
  void SETEXPORTFILE_FILE(Bound<rt::File> file, Bound<rt::String<255>> source);

  // ---- window translation, hooks and fonts ----
  void LOADCONTROLSQ(std::string_view table);
  void INITHOOKS(long message, long stop, long halt, long colordialog, long filedialog, long fontdialog,
                 long printerdialog);
  void SETHOOKS(BYTE n);
  void UNSETHOOKS(BYTE n);
  void CREATETEXT(long feq, rt::AnyRef use, BYTE boxed);
  void BUTTONCREATETEXT(long feq);
  BYTE SELECTFONT(std::string_view inifile, BYTE which);

  // ---- message boxes and standard dialogs ----
  // The T-operations translate their texts and the twins below pass them
  // clipped; both lift their own hook for the runtime call and put it back
  // afterwards, so that a hook procedure forwarding to them is not called
  // again. An omitted dialog title is the default title ("Select A File", ...).
  long TMESSAGE(std::string_view text, std::optional<std::string_view> caption = std::nullopt,
                std::optional<std::string_view> icon = std::nullopt,
                std::optional<rt::ButtonSet> buttons = std::nullopt, long defaultButton = 0, long style = 0);
  void TSTOP(std::optional<std::string_view> text = std::nullopt);
  [[noreturn]] void THALT(long code, std::optional<std::string_view> text = std::nullopt);
  long TCOLORDIALOG(std::optional<std::string_view> title, long& color, long flag = 0);
  BYTE TFILEDIALOG(std::optional<std::string_view> title, rt::AnyRef file,
                   std::optional<std::string_view> extensions = std::nullopt, long flag = 0);
  BYTE TFONTDIALOG(std::optional<std::string_view> title, rt::AnyRef typeface, long* size = nullptr,
                   long* color = nullptr, long* style = nullptr, long* charset = nullptr, long flag = 0);
  BYTE TPRINTERDIALOG(std::optional<std::string_view> title = std::nullopt, long flag = 0);
  long MESSAGE(std::string_view text, std::optional<std::string_view> caption = std::nullopt,
               std::optional<std::string_view> icon = std::nullopt,
               std::optional<rt::ButtonSet> buttons = std::nullopt, long defaultButton = 0, long style = 0);
  void STOP(std::optional<std::string_view> text = std::nullopt);
  [[noreturn]] void HALT(long code, std::optional<std::string_view> text = std::nullopt);
  long COLORDIALOG(std::optional<std::string_view> title, long& color, long flag = 0);
  BYTE FILEDIALOG(std::optional<std::string_view> title, rt::AnyRef file,
                  std::optional<std::string_view> extensions = std::nullopt, long flag = 0);
  BYTE FONTDIALOG(std::optional<std::string_view> title, rt::AnyRef typeface, long* size = nullptr,
                  long* color = nullptr, long* style = nullptr, long* charset = nullptr, long flag = 0);
  BYTE PRINTERDIALOG(std::optional<std::string_view> title = std::nullopt, long flag = 0);

  // The built-in control/property table: rows of (USHORT type, USHORT property), little-endian.
  static std::string_view CONTROLTABLE();
  // Whether this engine's property translation reaches a control: every one
  // in an application frame, else those from 1 to 2999 (not the toolbar's,
  // from 3000 on, nor those created at run time).
  static bool reachesControl(const rt::Window& w, long feq);

 protected:
  // How a load paces itself: records per timer event (always a power of two),
  // the target time of an event in hundredths, the timer events so far, and
  // whether records are being read (additions then append; the table is
  // sorted once at the end), and which load it is, counted over the
  // engine's life. While reading, the record's fields as this thread sees
  // them, resolved once for the load.
  struct LoadPace {
    long batch = 1;
    long target = 100;
    long events = 0;
    bool reading = false;
    long load = 0;
    const rt::String<255>* source = nullptr;
    const rt::String<255>* replacement = nullptr;
  };
  LoadPace loadPace_;

 private:
  void writeOpenLog(const std::string& text);
};

}  // namespace lm
