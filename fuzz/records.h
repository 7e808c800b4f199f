#pragma once
// What the record-file targets share: one record layout with a field of each
// type, a file of it for each driver (keys on the TopSpeed one), and a pass
// that reads a damaged file every way the verbs allow and then writes to it.
// Whatever the bytes, every verb must come back with a result and its error
// code, and a walk in file order must meet as many records as RECORDS counts.

#include <string>
#include <vector>

#include "fuzz/support.h"
#include "platform/rt/error.h"
#include "platform/rt/file.h"

namespace fuzz {

struct Rec {
  rt::String<12> Name;
  rt::Long Count;
  rt::Short Small;
  rt::Byte Flag;
  rt::CString<8> Code;
  rt::ULong Big;
  rt::UShort Mid;
  template <class D>
  void describe(D& d) {
    d("Name", Name)("Count", Count)("Small", Small)("Flag", Flag)("Code", Code)("Big", Big)("Mid", Mid);
  }
};

struct KeyedFile : rt::FileOf<Rec> {
  KeyedFile() : FileOf("FUZZ", rt::Driver::TopSpeed, rt::Create) {}
  rt::Key KNAME{*this, "FUZ:KNAME", {rec.Name}, rt::Dup | rt::NoCase};
  rt::Key KCOUNT{*this, "FUZ:KCOUNT", {rec.Count, rt::Descending(rec.Small)}, rt::Dup | rt::Opt};
  rt::Key KCODE{*this, "FUZ:KCODE", {rec.Code}, rt::Primary};
};

struct PlainFile : rt::FileOf<Rec> {
  explicit PlainFile(rt::Driver d) : FileOf("FUZZ", d, rt::Create) {}
};

// At most this many records are walked in one order, so that a big file
// stays a fast input.
constexpr long kWalk = 64;

inline long walk(rt::File& f, bool forward) {
  long n = 0;
  while (n < kWalk && (forward ? rt::NEXT(f) : rt::PREVIOUS(f))) {
    check(rt::ERRORCODE() == 0, "a record was read with an error set");
    ++n;
  }
  return n;
}

inline void readEveryWay(rt::File& f, Rec* rec, const std::vector<rt::Key*>& keys) {
  long records = rt::RECORDS(f);
  // A count the database could not make (a damaged index) is reported as an error, not a count.
  bool counted = rt::ERRORCODE() == 0;
  rt::SET(f);
  long walked = walk(f, true);
  // A walk that reached the end (not one that met a damaged record) has seen every record.
  if (counted && walked < kWalk && rt::ERRORCODE() == rt::err::BadRec)
    check(walked == records, "a walk in file order meets another number of records than RECORDS");
  std::string position = rt::POSITION(f);
  rt::RESET(f, position);
  walk(f, true);
  rt::SET(f);
  walk(f, false);
  for (long pointer : {1L, 2L, static_cast<long>(rec->Count), static_cast<long>(rec->Big)}) rt::GET(f, pointer);
  for (rt::Key* k : keys) {
    rt::RECORDS(*k);
    rt::SET(*k);
    walk(f, true);
    rt::SET(*k, *k);
    walk(f, false);
    rt::GET(f, *k);
    rt::DUPLICATE(*k);
  }
  rt::BYTES(f);
}

inline void writeSome(rt::File& f, Rec* rec) {
  rt::CLEAR(f);
  rec->Name = "fuzz";
  rec->Count = 7;
  rec->Code = "F1";
  if (rt::ADD(f)) {
    long pointer = rt::POINTER(f);
    rec->Small = 3;
    rt::PUT(f);
    if (rt::GET(f, pointer)) rt::DELETE(f);
  }
  rt::SET(f);
  if (rt::NEXT(f)) {
    rec->Mid = 9;
    rt::PUT(f);
  }
}

// The input as the file `name`, opened read-only, read, closed, opened for
// writing, written and closed again.
template <class F>
void exercise(F& f, std::string_view name, std::string_view bytes, const std::vector<rt::Key*>& keys) {
  writeFile(std::string(name), bytes);
  f.setName(std::string(name));
  if (rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone)) {
    readEveryWay(f, &f.rec, keys);
    rt::CLOSE(f);
  }
  if (rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyNone)) {
    writeSome(f, &f.rec);
    rt::CLOSE(f);
  }
}

}  // namespace fuzz
