// The statements a walk runs, read without a database.

#include <gtest/gtest.h>

#include "platform/rt/file.h"
#include "platform/rt/file_sql.h"

namespace {

// ID, NAME and CODE are described in this order, which is the column order the walk's SELECT lists
// after rid.
struct Rec {
  rt::Long ID;
  rt::String<10> NAME;
  rt::String<4> CODE;
  template <class D>
  void describe(D& d) { d("ID", ID)("NAME", NAME)("CODE", CODE); }
};
struct Decl : rt::FileOf<Rec> {
  Decl() : FileOf("WALK", rt::Driver::TopSpeed) {}
  rt::Key BYNAME{*this, "W:BYNAME", {rec.NAME, rec.ID}};
  // BYCODE is Opt, so every walk on it carries the CODE<>'' predicate, even a fresh walk with no
  // anchor.
  rt::Key BYCODE{*this, "W:BYCODE", {rec.CODE}, rt::Dup | rt::Opt | rt::NoCase};
  // MIXED has a descending part, so a walk from a record cannot use one row comparison and spells
  // it out as an OR over key prefixes.
  rt::Key MIXED{*this, "W:MIXED", {rec.NAME, rt::Descending(rec.ID)}, rt::Dup};
};

// A sequence in a key's order (or in file order without one); `key` -1 orders
// by the key's fields as a view's field list does, without the key.
rt::Seq seqOn(const rt::Key* k, rt::Seq::Anchor anchor, bool inclusive = false, bool byKey = true) {
  rt::Seq s;
  if (k) {
    s.parts = k->components();
    // -1 keeps the key's fields as ordering parts but drops the key itself; the last case shows
    // the walk then comparing through COLLATE RTPAD.
    s.key = byKey ? k->index() : -1;
  }
  s.anchor = anchor;
  s.inclusive = inclusive;
  return s;
}

TEST(WalkSql, EachSequenceReadsInItsOrderFromItsAnchor) {
  Decl d;
  rt::SqlSchema sql(d);
  // Collations are assigned before any walk is built, as every expected statement assumes.
  sql.assignCollations();
  const std::string select = "SELECT rid,\"ID\",\"NAME\",\"CODE\" FROM records";
  struct Case {
    const char* what;
    rt::Seq seq;
    int dir;
    std::string where, order;
    // parts counts the key values bound as ?1 onward; rid says whether a record's rid is bound
    // after them, which the cases set only for Record anchors.
    int parts;
    bool rid;
  } cases[] = {
      {"file order", seqOn(nullptr, rt::Seq::Fresh), 1, "", "rid", 0, false},
      {"file order backwards", seqOn(nullptr, rt::Seq::Fresh), -1, "", "rid DESC", 0, false},
      {"file order from a record", seqOn(nullptr, rt::Seq::Record, true), 1, "(rid)>=(?1)", "rid", 0, true},
      {"key from a value", seqOn(&d.BYNAME, rt::Seq::Value), 1, "(\"NAME\",\"ID\")>=(?1,?2)",
       "\"NAME\",\"ID\",rid", 2, false},
      {"key after a record, backwards", seqOn(&d.BYNAME, rt::Seq::Record), -1, "(\"NAME\",\"ID\",rid)<(?1,?2,?3)",
       "\"NAME\" DESC,\"ID\" DESC,rid DESC", 2, true},
      {"OPT key: its predicate on every walk", seqOn(&d.BYCODE, rt::Seq::Fresh), 1, "(\"CODE\"<>'')",
       "\"CODE\",rid", 0, false},
      {"mixed directions", seqOn(&d.MIXED, rt::Seq::Record), 1,
       "\"NAME\">=?1 AND ((\"NAME\">?1) OR (\"NAME\"=?1 AND \"ID\"<?2) OR (\"NAME\"=?1 AND \"ID\"=?2 AND rid>?3))",
       "\"NAME\",\"ID\" DESC,rid", 2, true},
      {"a field compared other than its column", seqOn(&d.BYCODE, rt::Seq::Value, false, false), 1,
       "\"CODE\" COLLATE RTPAD>=?1 AND (\"CODE\" COLLATE RTPAD)>=(?1)", "\"CODE\" COLLATE RTPAD,rid", 1, false},
  };
  for (const auto& c : cases) {
    auto w = sql.walk(c.seq, c.dir);
    // rid closes every ORDER BY, so rows equal in the key still come back in one fixed order.
    EXPECT_EQ(w.sql, select + (c.where.empty() ? "" : " WHERE " + c.where) + " ORDER BY " + c.order) << c.what;
    EXPECT_EQ(w.parts, c.parts) << c.what;
    EXPECT_EQ(w.rid, c.rid) << c.what;
  }
}

}  // namespace
