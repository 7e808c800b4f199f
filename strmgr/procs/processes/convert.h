#pragma once
// The translation-file wizard and the dispatcher that runs what it chose.
//
//   PRO_CONVERT();                                   // the wizard: choice, files, options
//   if (GLOBALRESPONSE == abc::RequestCompleted) PRO_EXEC(G_CONVERT);
//
// PRO_CONVERT converts nothing: it leaves the conversion (1 to 9) in
// G_CONVERT and its files and options in the settings the converters read
// (G_LANGFILE, G_STRINGS, G_SOU, G_DCT, G_TARGETPATH, G_GROUPNAME, G_TRNTYPE,
// G_LANGUAGE). Cancelled or closed, it puts back every setting its file
// selections changed, and G_CONVERT stays as it was.
//
// PRO_EXEC(code) starts the converter for the code on a thread of its own
// and returns at once; a code outside 1 to 9 starts nothing. The converter
// takes the settings as they are at the call. Gives the new thread's number,
// 0 when nothing was started.
//
//   code  conversion          converter started
//   1     TYP to STR          PRO_TypTo("", "2")
//   2     TYP to TRN          PRO_TypTo(G_GROUPNAME, "3")
//   3     STR to TYP          PRO_StrTo("", "1")
//   4     STR to TRN          PRO_StrTo(G_GROUPNAME, "3")
//   5     TRN to TYP          PRO_GRPTO("", G_TRNTYPE, "1")
//   6     TRN to STR          PRO_GRPTO("", G_TRNTYPE, "2")
//   7     TRN to TRN          PRO_GRPTO(G_TARGETPATH, G_TRNTYPE, "3")   translated through G_DCT, G_LANGUAGE
//   8     merge TYP files     PRO_TypTo(G_TARGETPATH, "1")
//   9     merge STR files     PRO_StrTo(G_TARGETPATH, "2")

namespace lm {

void PRO_CONVERT();
long PRO_EXEC(long code);

}  // namespace lm
