#pragma once
// UT:OPENPICFILE, the dialog that collects what translating the picture
// entries of a language file needs: the file, the source locale, the currency
// locale, an optional source currency symbol and the picture flag bits
// (translation/lmpicct.h). It remembers them in LMSM.INI (lmsmIni() of
// preferences.h), section [LMSM]:
//
//   Setup=TRUE                 written at every confirmation
//   Flags=1090                 decimal; bit 20h has no box and is kept as read
//   SourceCurrencySymbol=DM
//   Primary  (Hex)=407         two blanks before the parenthesis
//   Currency (Hex)=407
//
//   rt::String<255> file; rt::ULONG locale = 0, currency = 0, flags = 0; rt::String<6> symbol;
//   if (UT_OPENPICFILE(file, locale, currency, symbol, flags, 0)) ...   // G_LANGFILE names the file
//
// With noFile 0 the dialog is about G_LANGFILE and leaves the thread's
// LANGFILE open for its caller. When the caller has LANGFILE open already
// (a browse of it), the dialog never closes or renames that file: a file
// picked with "..." is only checked, given back in langFile, and G_LANGFILE
// names the caller's file again once the dialog has closed. The current
// folder is the same after the file dialogs as before them. With noFile 1
// the file controls are hidden and no file is asked for or opened.
//
// Gives 1 when the user confirmed (the arguments and LMSM.ini are written
// then), 0 otherwise (nothing written). A second dialog while one is open
// anywhere in the process is refused.

#include "platform/rt/anyref.h"
#include "platform/rt/types.h"

namespace lm {

rt::BYTE UT_OPENPICFILE(rt::AnyRef langFile, rt::ULONG& locale, rt::ULONG& currencyLocale, rt::AnyRef currencySymbol,
                        rt::ULONG& flags, rt::BYTE noFile);

// The picture parameters the dialog last confirmed, as LMSM.ini [LMSM] holds
// them (the identifiers read whole, up to 8 hexadecimal digits); false when
// the dialog was never confirmed ("Setup" is not "TRUE").
bool savedPictureParameters(rt::ULONG& locale, rt::ULONG& currencyLocale, rt::AnyRef currencySymbol,
                            rt::ULONG& flags);

}  // namespace lm
