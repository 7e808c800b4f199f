#include "common/dictfilter.h"

#include "common/filterwindow.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/listformat.h"
#include "platform/rt/message.h"
#include "platform/rt/picture.h"
#include "platform/rt/string.h"

namespace lm {

DictTextFilter::~DictTextFilter() {
  if (!bound_) return;
  for (const char* name : {"Loc:Filter", "Dct:Record", "Dct:Added", "Dct:Language"}) rt::UNBIND(name);
}

std::string DictTextFilter::tr(std::string_view text) const { return translator_.TranslateString(text); }

void DictTextFilter::bind(const DCT_RECORD& rec) {
  rt::BIND("Loc:Filter", text_);
  // The field texts, clipped and kept apart: the binary date and the blanks
  // that pad a field are never searched. The date as the list shows it ends
  // them; the expression adds it in the browse's own picture.
  rt::BIND("Dct:Record", [this, &rec] {
    std::string s;
    for (const std::string& f : {rec.LANGUAGE.clip(), rec.LOOKUP.clip(), rec.LUHOTKEY.clip(), rec.REPLACEMENT.clip(),
                          rec.REPHOTKEY.clip()})
      s += f + '\x01';
    if (!shownDatePicture_.empty()) s += rt::CLIP(rt::FORMAT(static_cast<long>(rec.ADDED), shownDatePicture_)) + '\x01';
    return rt::Value::ofText(s);
  });
  rt::BIND("Dct:Added", rec.ADDED);
  rt::BIND("Dct:Language", rec.LANGUAGE);
  bound_ = true;
}

void DictTextFilter::apply() {
  shownDatePicture_.clear();
  for (const rt::ListColumn& c : rt::parseListFormat(w_.get(list_, rt::PROP_Format)).columns)
    if (rt::UPPER(c.picture.substr(0, 2)) == "@D") {
      shownDatePicture_ = c.picture;
      break;
    }
  brw_.SetFilter(text_.empty() ? ""
                               : "INSTRING(UPPER(CLIP(Loc:Filter)),UPPER(Dct:Record&FORMAT(Dct:Added," + datePicture_ +
                                     ")),1,1)",
                 "VX Filter");
}

void DictTextFilter::switchTo(bool on) {
  if (!on) text_.clear();
  w_.set(button_, rt::PROP_Text, on ? tr("&Filter On") : tr("&Filter Off"));
  w_.set(button_, rt::PROP_Icon, on ? "~Filter.ico" : "~FilterOff.ico");
  apply();
  brw_.ResetSort(true);
}

void DictTextFilter::takeButton() {
  // The button's own text says whether a filter is on, in any language.
  if (rt::UPPER(w_.get(button_, rt::PROP_Text)) == rt::UPPER(tr("&Filter On"))) {
    switchTo(false);
    return;
  }
  std::string typed = text_;
  UT_FilterWindow(typed, ini_, &translator_);
  if (rt::CLIP(typed).empty()) return;
  text_ = rt::CLIP(typed).substr(0, 20);
  switchTo(true);
  if (brw_.NoRecords()) {
    rt::MESSAGE(tr("No Records match:") + " " + text_, tr("No Records"), rt::ICON_None, rt::BUTTON_OK);
    switchTo(false);
    w_.SELECT(list_);
  }
}

void KeepToLanguage(abc::BrowseClass& brw, bool on) {
  brw.SetFilter(on ? "UPPER(Dct:Language)=UPPER(Loc:Language)" : "", "Language");
}

}  // namespace lm
