#pragma once
// The class library's date pickers made translatable: attach a translator
// (ADDITEM) and the month names, the day names and the window's texts pass
// through it before the dialog shows.
//
//   lm::VXCALENDARCLASS cal;          // the large calendar; VXCALENDARSMALLCLASS the small one
//   cal.ADDITEM(LMTrn);
//   long d = cal.ASK("Due date", rt::TODAY());
//
// Each calendar translates its own copies of the English names at each
// opening, so one calendar's translator never changes what another shows,
// and a name is never translated twice. Names are kept whole.

#include <array>
#include <string>
#include <string_view>

#include "platform/abc/calendar.h"
#include "platform/abc/translator.h"

namespace lm {

class VXCALENDARBASECLASS : public abc::CALENDARBASECLASS {
 public:
  abc::TranslatorClass* TRANSLATOR = nullptr;

  long ASK(std::string_view title, long date) override;
  // Each element through the translator, then the current window's texts;
  // nothing without a translator.
  virtual void TRANSLATE(std::array<std::string, 12>& months, std::array<std::string, 7>& days);
  virtual void ADDITEM(abc::TranslatorClass& translator) { TRANSLATOR = &translator; }

 protected:
  void TAKETEXTS() override;
};

// On window P23$SCREEN of module VXABUTIL (title "Calendar").
class VXCALENDARCLASS : public VXCALENDARBASECLASS {
 public:
  long ASK(std::string_view title, long date) override;
};

// On window P24$SCREEN of module VXABUTIL.
class VXCALENDARSMALLCLASS : public VXCALENDARBASECLASS {
 public:
  long ASK(std::string_view title, long date) override;
};

}  // namespace lm
