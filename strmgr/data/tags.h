#pragma once
// Record tagging: marks on records of any table, named by the table's number
// and the record's pointer or position, in four families:
//
//   pointer tags in TAGFILE_      NEWTAG_     GETTAG_     SETTAG_     ...  (per user)
//   position tags in TAGFILEPOS_  NEWTAGPOS_  GETTAGPOS_  SETTAGPOS_  ...  (per user)
//   pointer tags in memory        NEWTAG_PTRM GETTAG_PTRM SETTAG_PTRM ...  (process-wide)
//   position tags in memory       NEWTAG_POSM GETTAG_POSM SETTAG_POSM ...  (process-wide)
//
// Table number 0 means no table: every verb does nothing for it. The files
// store the table number in 16 bits, so the file verbs refuse any number
// outside -32768..32767 the same way rather than fold it onto another table.
// The file walks follow each tag's sort value; the memory walks follow the
// values themselves.
//
// The file verbs work on the calling thread's instance of the file and select
// by the current user (USRTAG_), so they never touch another user's tags.

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/types.h"

namespace lm {

// Binds the caller's user-number variable (it must outlive every later tag call).
void USRTAG_(rt::LONG* user);
// The bound variable's value, 0 when nothing is bound.
rt::LONG ST__GETTAGUSR();

// ---- pointer tags in TAGFILE_ ----
void NEWTAG_(long tbl, std::optional<rt::BYTE> stream = std::nullopt);
rt::BYTE GETTAG_(long tbl, long ptr);
// 1 when the tag was created, 0 when it existed (its sort value is replaced) or nothing was done.
rt::BYTE SETTAG_(long tbl, long ptr, std::optional<std::string_view> val = std::nullopt);
void CLRTAG_(long tbl, long ptr);
void RVSTAG_(long tbl, long ptr, std::optional<std::string_view> val = std::nullopt);
long CNTTAG_(long tbl);
// The walks: 0 when there is no (further) tag. They neither open nor close
// the file: the caller keeps it open across a walk (STREAMTAG_ ... FLUSHTAG_).
long FSTTAG_(long tbl);
long NXTTAG_(long tbl);
long PRVTAG_(long tbl);
long LSTTAG_(long tbl);
// A batch: the outermost pair opens, locks and streams the file, then flushes,
// unlocks and closes it. Counted per thread.
void STREAMTAG_();
void FLUSHTAG_();

// ---- position tags in TAGFILEPOS_ (a blank position is no record) ----
void NEWTAGPOS_(long tbl, std::optional<rt::BYTE> stream = std::nullopt);
rt::BYTE GETTAGPOS_(long tbl, std::string_view pos);
rt::BYTE SETTAGPOS_(long tbl, std::string_view pos, std::optional<std::string_view> val = std::nullopt);
void CLRTAGPOS_(long tbl, std::string_view pos);
void RVSTAGPOS_(long tbl, std::string_view pos, std::optional<std::string_view> val = std::nullopt);
long CNTTAGPOS_(long tbl);
std::string FSTTAGPOS_(long tbl);
std::string NXTTAGPOS_(long tbl);
std::string PRVTAGPOS_(long tbl);
std::string LSTTAGPOS_(long tbl);
void STREAMTAGPOS_();
void FLUSHTAGPOS_();

// ---- pointer tags in memory ----
void NEWTAG_PTRM(long tbl);
rt::BYTE GETTAG_PTRM(long tbl, long ptr);
rt::BYTE SETTAG_PTRM(long tbl, long ptr);
void CLRTAG_PTRM(long tbl, long ptr);
void RVSTAG_PTRM(long tbl, long ptr);
long CNTTAG_PTRM(long tbl);
long FSTTAG_PTRM(long tbl);
long NXTTAG_PTRM(long tbl);
long PRVTAG_PTRM(long tbl);
long LSTTAG_PTRM(long tbl);
void SHUTDOWNTAG_PTRM();

// ---- position tags in memory ----
void NEWTAG_POSM(long tbl);
rt::BYTE GETTAG_POSM(long tbl, std::string_view pos);
rt::BYTE SETTAG_POSM(long tbl, std::string_view pos);
void CLRTAG_POSM(long tbl, std::string_view pos);
void RVSTAG_POSM(long tbl, std::string_view pos);
long CNTTAG_POSM(long tbl);
std::string FSTTAG_POSM(long tbl);
std::string NXTTAG_POSM(long tbl);
std::string PRVTAG_POSM(long tbl);
std::string LSTTAG_POSM(long tbl);
void SHUTDOWNTAG_POSM();

}  // namespace lm
