// The string translator's font replacements: one for windows and application
// frames (WINFONTG), one for reports (RPTFONTG). TRANSLATE applies them to
// every control it walks; they are kept in an INI file under "LM Win Fonts"
// and "LM Rpt Fonts", and the user may choose them through the font dialog.

#include <string>

#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/string.h"
#include "platform/rt/window.h"
#include "translation/lmstrct.h"

namespace lm {

namespace {

constexpr const char* kWinSection = "LM Win Fonts";
constexpr const char* kRptSection = "LM Rpt Fonts";

enum : BYTE { WindowFont = 0, ReportFont = 1, BothFonts = 2 };

long number(std::string_view section, std::string_view key, std::string_view inifile) {
  return rt::toLong(rt::GETINI(section, key, std::nullopt, inifile));
}

// A missing key reads as blank or 0, so a missing section reads as a
// replacement that is off.
VXFONTGT readGroup(std::string_view section, std::string_view inifile) {
  VXFONTGT g;
  g.TYPEFACE = rt::GETINI(section, "FontName", std::nullopt, inifile);
  g.SIZE = static_cast<BYTE>(number(section, "FontSize", inifile));
  g.STYLE = number(section, "FontStyle", inifile);
  g.COLOR = number(section, "FontColor", inifile);
  g.CHARSET = number(section, "FontCharSet", inifile);
  g.FLAG = static_cast<BYTE>(number(section, "FontFlag", inifile));
  return g;
}

void writeGroup(const VXFONTGT& g, std::string_view section, std::string_view inifile) {
  rt::PUTINI(section, "FontName", g.TYPEFACE.clip(), inifile);
  rt::PUTINI(section, "FontSize", std::to_string(g.SIZE), inifile);
  rt::PUTINI(section, "FontStyle", std::to_string(long(g.STYLE)), inifile);
  rt::PUTINI(section, "FontColor", std::to_string(long(g.COLOR)), inifile);
  rt::PUTINI(section, "FontCharSet", std::to_string(long(g.CHARSET)), inifile);
  rt::PUTINI(section, "FontFlag", std::to_string(g.FLAG), inifile);
}

}  // namespace

void LMSTRCT::ASSIGNFONT(rt::Window* w, long feq) {
  if (!w) w = rt::TARGET();
  if (!w) return;
  const VXFONTGT* g = nullptr;
  switch (w->getLong(0, rt::PROP_Type)) {
    case rt::CREATE_application:
    case rt::CREATE_window: g = &WINFONTG; break;
    case rt::CREATE_report: g = &RPTFONTG; break;
    default: return;
  }
  if (!g->FLAG) return;
  if (!g->TYPEFACE.blank()) w->set(feq, rt::PROP_FontName, g->TYPEFACE.clip());
  if (g->SIZE) w->set(feq, rt::PROP_FontSize, long(g->SIZE));
  if (g->COLOR) w->set(feq, rt::PROP_FontColor, long(g->COLOR));
  if (g->STYLE) w->set(feq, rt::PROP_FontStyle, long(g->STYLE));
  if (g->CHARSET) w->set(feq, rt::PROP_FontCharSet, long(g->CHARSET));
}

void LMSTRCT::SETFONTS(const VXFONTGT& g, BYTE which) {
  if (which == WindowFont || which == BothFonts) {
    WINFONTG = g;
    WINFONTG.FLAG = 1;
  }
  if (which == ReportFont || which == BothFonts) {
    RPTFONTG = g;
    RPTFONTG.FLAG = 1;
  }
}

// A selector other than 0, 1 or 2 writes nothing, as it reads and sets nothing.
void LMSTRCT::PUTFONTS(std::string_view inifile, BYTE which) {
  if (which == WindowFont || which == BothFonts) writeGroup(WINFONTG, kWinSection, inifile);
  if (which == ReportFont || which == BothFonts) writeGroup(RPTFONTG, kRptSection, inifile);
}

void LMSTRCT::GETFONTS(std::string_view inifile, BYTE which) {
  if (which == WindowFont || which == BothFonts) WINFONTG = readGroup(kWinSection, inifile);
  if (which == ReportFont || which == BothFonts) RPTFONTG = readGroup(kRptSection, inifile);
}

void LMSTRCT::SETDEFAULTFONTS(std::string_view inifile, BYTE which, BYTE on) {
  if (which == WindowFont || which == BothFonts) WINFONTG.FLAG = on;
  if (which == ReportFont || which == BothFonts) RPTFONTG.FLAG = on;
  PUTFONTS(inifile, which);
}

BYTE LMSTRCT::SELECTFONT(std::string_view inifile, BYTE which) {
  static constexpr const char* kTitles[] = {"Select Window Font", "Select Report Font",
                                            "Select Window and Report Font"};
  if (which > BothFonts) return 0;
  std::string title = TRANSLATESTRING(kTitles[which]);
  GETFONTS(inifile, which);
  VXFONTGT g = which == ReportFont ? RPTFONTG : WINFONTG;
  long size = g.SIZE, color = g.COLOR, style = g.STYLE, charset = g.CHARSET;
  // Through the runtime, so that a font dialog hook of the program shows it.
  if (!rt::FONTDIALOGA(title, g.TYPEFACE, &size, &color, &style, &charset, which)) return 0;
  g.SIZE = static_cast<BYTE>(size);
  g.COLOR = color;
  g.STYLE = style;
  g.CHARSET = charset;
  SETFONTS(g, which);
  PUTFONTS(inifile, which);
  return 1;
}

}  // namespace lm
