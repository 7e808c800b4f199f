#pragma once
// The field-highlight component every procedure window of LMSMP carries. Once
// the window is up it gives required entry fields their own background,
// makes text-like controls transparent and replaces a few standard button
// texts; while the window runs it paints the focused field in a highlight
// colour and draws a box around whatever control has the focus.
//
//   VXSELECTCT select;               // one per procedure run
//   ...window opened and translated...
//   select.INIT("LMSM.INI");         // the colours of [vxSelect], defaults first
//   manager.AddItem(select);         // SetAlerts and TakeEvent come from the manager
//
// Button-text replacements live in each thread's VXSELREPLQ (LMSMF). Thread
// 1's list gets the built-in pairs when thread 1's component object is made;
// every later thread starts with a copy of it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/abc/ini.h"
#include "platform/abc/windowmanager.h"
#include "platform/rt/queue.h"
#include "platform/rt/types.h"
#include "platform/rt/window.h"
#include "strmgr/data/lmsmf.h"

namespace lm {

class VXSELECTCT : public abc::WindowComponent {
 public:
  VXSELECTCT();
  ~VXSELECTCT() override;
  VXSELECTCT(const VXSELECTCT&) = delete;
  VXSELECTCT& operator=(const VXSELECTCT&) = delete;

  struct TYPEQT {
    rt::USHORT TYPE = 0;
    rt::USHORT PROPERTY = 0;
  };
  struct DEFAULTQT {
    long FEQ = 0;
    rt::USHORT PROPERTY = 0;
    std::string VALUE;
  };

  rt::BYTE DEBUGON = 0;  // 1 when the command line holds "/VXSELECT"
  long LASTFIELD = 0;    // the highlighted field whose own colour must come back
  long LASTCOLOR = 0;    // that field's own background
  long CURRENTFIELD = 0;
  long BOXFEQ = 0;
  rt::BYTE INITIALIZED = 0;
  rt::LONG &SELECTEDBG, &REQUIREDBG, &REQUIREDSELECTEDBG, &REQUIREDDISABLEDBG, &BOXCOLOR, &BOXCOLORREQUIRED;
  std::vector<TYPEQT> TYPEQ;  // by TYPE
  rt::Queue<VXSELREPLQT>* REPLQ;
  std::vector<DEFAULTQT> DEFAULTQ;
  abc::IniClass INIMGR;
  std::string WALLPAPER;
  rt::BYTE TILED = 0;

  // ---- the window component ----
  void Kill() override {}
  void Reset(bool) override {}
  bool ResetRequired() override { return false; }
  void SetAlerts() override;
  long TakeEvent() override;
  void Update() override {}
  void UpdateWindow() override {}

  // Adds each pair of the block (USHORT count, then length-prefixed source
  // and replacement) when the running thread's list is empty.
  virtual void LOADREPLACEMENTS(std::string_view pairs);
  virtual void ASSIGNPROPERTIES(long feq);
  virtual void FREEREPLACEMENTS();
  virtual void DRAWBOX();
  virtual void RESTOREPROPERTIES();
  virtual void SETWALLPAPER(std::string_view picture, rt::BYTE tiled);
  virtual void SETUPWINDOW();
  virtual void TAKEFIELDSELECTED();

  // The colours: defaults, then [vxSelect] of the file.
  void INIT(std::string_view iniFile);
  // Thread 1's list gets the pair unless either is blank or the source is there already.
  void ADDREPL(std::string_view source, std::string_view replacement);

  // Run by the carrying library at the start of every thread (before its
  // component object is made) and at its end.
  static void threadStart();
  static void threadEnd();

  // The built-in replacements as LOADREPLACEMENTS reads them.
  static std::string builtInReplacements();

 private:
  // The window set up: the thread's target window.
  rt::Window* window() const;
};

}  // namespace lm
