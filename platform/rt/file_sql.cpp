#include "platform/rt/file_sql.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <set>

#include "platform/rt/file_codec.h"

namespace rt {

Stmt prepare(sqlite3* db, const std::string& sql, unsigned flags) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), flags, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    st = nullptr;
  }
  return Stmt(st);
}

namespace {
int padCollation(void*, int na, const void* a, int nb, const void* b) {
  return compareBlankPadded({static_cast<const char*>(a), static_cast<std::size_t>(na)},
                            {static_cast<const char*>(b), static_cast<std::size_t>(nb)});
}
int nocaseCollation(void*, int na, const void* a, int nb, const void* b) {
  return compareNoCase({static_cast<const char*>(a), static_cast<std::size_t>(na)},
                       {static_cast<const char*>(b), static_cast<std::size_t>(nb)});
}
}  // namespace

void addCollations(sqlite3* db) {
  sqlite3_create_collation(db, "RTPAD", SQLITE_UTF8, nullptr, padCollation);
  sqlite3_create_collation(db, "RTNOCASE", SQLITE_UTF8, nullptr, nocaseCollation);
}

std::string quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

namespace {

std::string columnName(const Field& f) {
  std::string n;
  for (char c : f.name.empty() ? f.label : f.name)
    n += (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : '_';
  return n.empty() ? std::string("field") : n;
}

std::vector<Column> leafColumns(const Layout& l) {
  std::vector<Column> cols;
  std::set<std::string> used;
  for (const auto& f : l.fields) {
    if (f.type == FieldType::Group) continue;
    for (std::size_t e = 0; e < f.dim; ++e) {
      std::string base = columnName(f) + (f.dim > 1 ? "_" + std::to_string(e + 1) : "");
      std::string name = base;
      for (int n = 2; used.count(UPPER(name)) || UPPER(name) == "RID"; ++n) name = base + "_" + std::to_string(n);
      used.insert(UPPER(name));
      cols.push_back({&f, f.offset + e * f.size, name});
    }
  }
  return cols;
}

char typeLetter(FieldType t) {
  switch (t) {
    case FieldType::U8: return 'B';
    case FieldType::I16: return 'S';
    case FieldType::U16: return 'U';
    case FieldType::I32: return 'L';
    case FieldType::U32: return 'G';
    case FieldType::Text: return 'T';
    case FieldType::CText: return 'C';
    case FieldType::Group: return 'R';
  }
  return '?';
}

}  // namespace

SqlSchema::SqlSchema(const File& f) : file_(f), cols_(leafColumns(f.layout())) {}

void SqlSchema::assignCollations() {
  for (auto& c : cols_) {
    if (isNumeric(c.field->type)) continue;
    c.coll = "RTPAD";
    bool found = false;
    for (const Key* k : file_.keys()) {
      for (const auto& kc : k->components())
        if (&file_.layout().fields[kc.field] == c.field) {
          c.coll = (k->attrs() & NoCase) ? "RTNOCASE" : "RTPAD";
          found = true;
          break;
        }
      if (found) break;
    }
  }
}

const Column& SqlSchema::columnOf(int field) const {
  const Field* f = &file_.layout().fields[field];
  for (const auto& c : cols_)
    if (c.field == f) return c;
  return cols_.front();
}

std::string SqlSchema::selectList() const {
  std::string s = "rid";
  for (const auto& c : cols_) s += "," + quoted(c.name);
  return s;
}

std::string SqlSchema::componentExpr(int key, const Key::Component& c) const {
  const Column& col = columnOf(c.field);
  if (!*col.coll) return quoted(col.name);
  bool nocase = key >= 0 && (file_.keys()[key]->attrs() & NoCase);
  const char* want = nocase ? "RTNOCASE" : "RTPAD";
  return quoted(col.name) + (std::strcmp(want, col.coll) == 0 ? "" : std::string(" COLLATE ") + want);
}

std::string SqlSchema::optPredicate(int key) const {
  if (key < 0 || !(file_.keys()[key]->attrs() & Opt)) return {};
  std::string s = "(";
  bool first = true;
  for (const auto& c : file_.keys()[key]->components()) {
    const Field& f = file_.layout().fields[c.field];
    std::string col = quoted(columnOf(c.field).name);
    s += first ? "" : " OR ";
    first = false;
    if (isNumeric(f.type)) s += col + "<>0";
    else if (f.type == FieldType::CText) s += "rtrim(" + col + ")<>''";
    else s += col + "<>''";
  }
  return s + ")";
}

std::string SqlSchema::keyEquals(int key, int upto) const {
  std::string s;
  const auto& parts = file_.keys()[key]->components();
  for (int n = 0; n < upto; ++n)
    s += (n ? " AND " : "") + componentExpr(key, parts[n]) + "=?" + std::to_string(n + 1);
  std::string opt = optPredicate(key);
  if (!opt.empty()) s += (s.empty() ? "" : " AND ") + opt;
  return s;
}

std::string SqlSchema::layoutSignature() const {
  const Layout& l = file_.layout();
  std::string s;
  for (const auto& f : l.fields)
    if (f.type != FieldType::Group) s += typeLetter(f.type) + std::to_string(f.size) + "x" + std::to_string(f.dim) + ";";
  return s;
}

std::string SqlSchema::keySignature() const {
  const File& f = file_;
  std::string s;
  for (const Key* k : f.keys()) {
    s += (k->attrs() & Dup) ? 'D' : 'U';
    if (k->attrs() & Opt) s += 'O';
    if (k->attrs() & NoCase) s += 'N';
    s += '(';
    for (const auto& c : k->components()) {
      int leafNo = 0;
      for (int i = 0; i < c.field; ++i)
        if (f.layout().fields[i].type != FieldType::Group) ++leafNo;
      s += std::to_string(leafNo) + (c.descending ? "d" : "") + ",";
    }
    s += ");";
  }
  return s;
}

std::vector<std::string> SqlSchema::create(bool encryptedDisk) const {
  std::vector<std::string> out;
  std::string sql = "CREATE TABLE records(rid INTEGER PRIMARY KEY";
  if (encryptedDisk) {
    out.push_back(sql + ",data BLOB)");
    return out;
  }
  for (const auto& c : cols_)
    sql += "," + quoted(c.name) + (isNumeric(c.field->type) ? " INTEGER" : std::string(" TEXT COLLATE ") + c.coll);
  out.push_back(sql + ")");
  for (const Key* k : file_.keys()) {
    std::string idx = std::string("CREATE ") + ((k->attrs() & Dup) ? "" : "UNIQUE ") + "INDEX " +
                      quoted("key_" + columnName(Field{k->label(), FieldType::Group, 0, 0, 1, k->name(), -1}) + "_" +
                             std::to_string(k->index() + 1)) +
                      " ON records(";
    bool first = true;
    for (const auto& c : k->components()) {
      idx += (first ? "" : ",") + componentExpr(k->index(), c) + (c.descending ? " DESC" : "");
      first = false;
    }
    idx += ")";
    std::string opt = optPredicate(k->index());
    if (!opt.empty()) idx += " WHERE " + opt;
    out.push_back(idx);
  }
  return out;
}


std::string SqlSchema::insert(bool replace) const {
  std::string sql = std::string(replace ? "INSERT OR REPLACE" : "INSERT") + " INTO records(" + selectList() +
                    ") VALUES(?" + std::to_string(cols_.size() + 1);
  for (std::size_t i = 0; i < cols_.size(); ++i) sql += ",?" + std::to_string(i + 1);
  return sql + ")";
}

std::string SqlSchema::append() const {
  std::string sql = "INSERT INTO records(" + selectList().substr(4) + ") VALUES(?1";
  for (std::size_t i = 1; i < cols_.size(); ++i) sql += ",?" + std::to_string(i + 1);
  return sql + ")";
}

std::string SqlSchema::byRid() const { return "SELECT " + selectList() + " FROM records WHERE rid=?1"; }

std::string SqlSchema::byKey(int key) const {
  const Key& k = *file_.keys()[key];
  std::string sql = "SELECT " + selectList() + " FROM records WHERE " +
                    keyEquals(key, static_cast<int>(k.components().size()));
  if (!(k.attrs() & Dup)) return sql;
  std::string order;
  for (const auto& c : k.components()) order += componentExpr(key, c) + (c.descending ? " DESC," : ",");
  return sql + " ORDER BY " + order + "rid LIMIT 1";
}

std::string SqlSchema::count(int key) const {
  std::string opt = optPredicate(key);
  return "SELECT count(*) FROM records" + (opt.empty() ? "" : " WHERE " + opt);
}

std::string SqlSchema::otherWithKey(int key) const {
  int n = static_cast<int>(file_.keys()[key]->components().size());
  return "SELECT 1 FROM records WHERE " + keyEquals(key, n) + " AND rid<>?" + std::to_string(n + 1) + " LIMIT 1";
}

std::string SqlSchema::update() const {
  std::string sql = "UPDATE records SET ";
  for (std::size_t i = 0; i < cols_.size(); ++i)
    sql += (i ? "," : "") + quoted(cols_[i].name) + "=?" + std::to_string(i + 1);
  return sql + " WHERE rid=?" + std::to_string(cols_.size() + 1);
}

SqlSchema::Walk SqlSchema::walk(const Seq& s, int dir) const {
  Walk w;
  // Order terms: the parts, then the pointer; the seek compares the anchor's values with them.
  std::vector<std::pair<std::string, bool>> terms;  // expression, ascending in this walk
  for (const auto& c : s.parts) terms.push_back({componentExpr(s.key, c), c.descending == (dir < 0)});
  bool withRid = s.parts.empty() || s.anchor == Seq::Record;
  std::string order;
  for (const auto& [e, asc] : terms) order += (order.empty() ? "" : ",") + e + (asc ? "" : " DESC");
  order += std::string(order.empty() ? "" : ",") + "rid" + (dir > 0 ? "" : " DESC");
  std::string where = optPredicate(s.key);
  if (s.anchor != Seq::Fresh) {
    auto seekTerms = terms;
    if (withRid) seekTerms.push_back({"rid", dir > 0});
    if (s.anchor == Seq::Value && s.valueParts > 0 && s.valueParts < static_cast<int>(seekTerms.size()))
      seekTerms.resize(static_cast<std::size_t>(s.valueParts));
    if (s.anchor == Seq::Value && s.parts.empty()) seekTerms.clear();
    bool inclusive = s.anchor == Seq::Value || s.inclusive;
    bool same = true;
    for (const auto& t : seekTerms) same = same && t.second == seekTerms[0].second;
    std::string seek;
    if (seekTerms.empty()) {
    } else if (same) {
      std::string l, r;
      for (std::size_t i = 0; i < seekTerms.size(); ++i) {
        l += (i ? "," : "") + seekTerms[i].first;
        r += (i ? ",?" : "?") + std::to_string(i + 1);
      }
      seek = "(" + l + ")" + (seekTerms[0].second ? ">" : "<") + (inclusive ? "=" : "") + "(" + r + ")";
    } else {
      // Mixed directions: spelt out term by term.
      for (std::size_t k = 0; k < seekTerms.size(); ++k) {
        std::string t;
        for (std::size_t j = 0; j < k; ++j) t += seekTerms[j].first + "=?" + std::to_string(j + 1) + " AND ";
        t += seekTerms[k].first + (seekTerms[k].second ? ">?" : "<?") + std::to_string(k + 1);
        seek += (seek.empty() ? "(" : " OR (") + t + ")";
      }
      if (inclusive) {
        std::string t;
        for (std::size_t j = 0; j < seekTerms.size(); ++j)
          t += (j ? " AND " : "") + seekTerms[j].first + "=?" + std::to_string(j + 1);
        seek += " OR (" + t + ")";
      }
      seek = "(" + seek + ")";
    }
    // SQLite seeks on a vector of plain columns only; with a COLLATE in it, a
    // scalar bound on the first term gives the seek.
    bool collated = !same;
    for (const auto& t : seekTerms) collated = collated || t.first.find(" COLLATE ") != std::string::npos;
    if (!seekTerms.empty() && collated)
      seek = seekTerms[0].first + (seekTerms[0].second ? ">=?1" : "<=?1") + " AND " + seek;
    if (!seek.empty()) where += (where.empty() ? "" : " AND ") + seek;
  }
  w.sql = "SELECT " + selectList() + " FROM records" + (where.empty() ? "" : " WHERE " + where) +
          " ORDER BY " + order;
  if (s.anchor != Seq::Fresh && !(s.anchor == Seq::Value && s.parts.empty())) {
    w.parts = s.anchor == Seq::Value && s.valueParts > 0 ? std::min(s.valueParts, static_cast<int>(s.parts.size()))
                                                         : static_cast<int>(s.parts.size());
    w.rid = withRid;
  }
  return w;
}

}  // namespace rt
