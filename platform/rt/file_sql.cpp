#include "platform/rt/file_sql.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <set>

#include <sys/stat.h>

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

std::string SqlSchema::tableSql(bool encryptedDisk, bool legacy) const {
  std::string sql = "CREATE TABLE records(rid INTEGER PRIMARY KEY";
  if (encryptedDisk) return sql + ",data BLOB)";
  for (const auto& c : cols_)
    sql += "," + quoted(c.name) +
           (isNumeric(c.field->type) ? " INTEGER" : legacy ? std::string(" TEXT") : std::string(" TEXT COLLATE ") + c.coll);
  return sql + ")";
}

std::string SqlSchema::indexHead(int key) const {
  return std::string("CREATE ") + ((file_.keys()[key]->attrs() & Dup) ? "" : "UNIQUE ") + "INDEX ";
}

std::string SqlSchema::indexTail(int key, bool legacy) const {
  const Key* k = file_.keys()[key];
  std::string idx = " ON records(";
  bool first = true;
  for (const auto& c : k->components()) {
    std::string expr = componentExpr(key, c);
    // Before columns carried a collation, every text component named its own.
    if (legacy && !isNumeric(file_.layout().fields[c.field].type))
      expr = quoted(columnOf(c.field).name) + ((k->attrs() & NoCase) ? " COLLATE RTNOCASE" : " COLLATE RTPAD");
    idx += (first ? "" : ",") + expr + (c.descending ? " DESC" : "");
    first = false;
  }
  idx += ")";
  std::string opt = optPredicate(key);
  if (!opt.empty()) idx += " WHERE " + opt;
  return idx;
}

std::vector<std::string> SqlSchema::create(bool encryptedDisk) const {
  std::vector<std::string> out{tableSql(encryptedDisk, false)};
  if (encryptedDisk) return out;
  for (const Key* k : file_.keys())
    out.push_back(indexHead(k->index()) +
                  quoted("key_" + columnName(Field{k->label(), FieldType::Group, 0, 0, 1, k->name(), -1}) + "_" +
                         std::to_string(k->index() + 1)) +
                  indexTail(k->index(), false));
  return out;
}

namespace {

constexpr const char* kNotOurs = "not a file of this program's: ";
constexpr const char* kMetaSql = "CREATE TABLE rt_meta(name TEXT PRIMARY KEY, value BLOB)";

// One row of the schema: its type, name, table and SQL (blank when none).
struct SchemaRow {
  std::string type, name, table, sql;
  bool hasSql = false;
};
bool schemaRows(sqlite3* db, std::vector<SchemaRow>& rows) {
  Stmt st = prepare(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
  if (!st) return false;
  int rc;
  auto text = [&](int col) {
    auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), col));
    return std::string(t ? t : "");
  };
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
    rows.push_back({text(0), text(1), text(2), text(3), sqlite3_column_type(st.get(), 3) != SQLITE_NULL});
  return rc == SQLITE_DONE;
}

}  // namespace

std::string foreignSchema(sqlite3* db) {
  std::vector<SchemaRow> rows;
  // A schema that does not read is the reads' own failure to report.
  if (!schemaRows(db, rows)) return {};
  // Texts are bound and read as bytes of UTF-8: a file that keeps them in
  // UTF-16 would hand back each character of a text as two bytes, and store
  // a byte that is no UTF-8 as another character.
  if (Stmt enc = prepare(db, "PRAGMA encoding"); enc && sqlite3_step(enc.get()) == SQLITE_ROW) {
    auto* t = reinterpret_cast<const char*>(sqlite3_column_text(enc.get(), 0));
    const std::string encoding = t ? t : "";
    if (encoding != "UTF-8")
      return std::string(kNotOurs) + "its texts are kept in " + encoding + ", where this program keeps them in UTF-8";
  }
  // What would run first: a trigger, then a view.
  for (const SchemaRow& r : rows)
    if (r.type == "trigger") return std::string(kNotOurs) + "it holds a trigger";
  for (const SchemaRow& r : rows)
    if (r.type == "view")
      return std::string(kNotOurs) + (r.name == "records" ? "its records are a view" : "it holds a view");
  for (const SchemaRow& r : rows) {
    if (r.type == "trigger" || r.type == "view") continue;
    if (r.type == "table") {
      // ANALYZE's statistics are SQLite's own, read by its planner alone.
      if (r.name == "records" || r.name == "rt_meta" || r.name == "sqlite_stat1" || r.name == "sqlite_stat4") continue;
      return std::string(kNotOurs) + "it holds a table this program does not make";
    }
    if (r.type == "index") {
      if (r.table == "records") continue;  // matched against the keys once the declaration is known
      if (r.table == "rt_meta" && r.name == "sqlite_autoindex_rt_meta_1" && !r.hasSql) continue;
      return std::string(kNotOurs) + "it holds an index this program does not make";
    }
    return std::string(kNotOurs) + "its schema holds something this program does not make";
  }
  for (const SchemaRow& r : rows)
    if (r.name == "rt_meta" && r.type == "table" && r.sql != kMetaSql)
      return std::string(kNotOurs) + "its table of file settings is not as this program makes it";
  return {};
}

std::string SqlSchema::foreignTable(sqlite3* db, bool encryptedDisk) const {
  std::vector<SchemaRow> rows;
  if (!schemaRows(db, rows)) return {};
  const SchemaRow* table = nullptr;
  for (const SchemaRow& r : rows)
    if (r.type == "table" && r.name == "records") table = &r;
  bool legacy = false;
  if (!table || (table->sql != tableSql(encryptedDisk, false) &&
                 (encryptedDisk || !(legacy = table->sql == tableSql(false, true))))) {
    // A file that says its records are encrypted while its table is not as
    // an encrypted file's: not this program's, or the password is another file's.
    if (encryptedDisk)
      return "not a file of this program's, or not one this password opens: its records are not an encrypted file's";
    return std::string(kNotOurs) + "its records table is not as this program makes it";
  }
  const std::size_t keys = encryptedDisk ? 0 : file_.keys().size();
  std::vector<bool> found(keys, false);
  for (const SchemaRow& r : rows) {
    if (r.type != "index" || r.table != "records") continue;
    bool matched = false;
    for (std::size_t k = 0; k < keys && !matched; ++k) {
      const int key = static_cast<int>(k);
      if (!found[k] && r.sql == indexHead(key) + quoted(r.name) + indexTail(key, legacy)) found[k] = matched = true;
    }
    if (!matched) return std::string(kNotOurs) + "it holds an index this program does not make";
  }
  for (bool f : found)
    if (!f) return std::string(kNotOurs) + "a key's index is missing";
  return {};
}

// ---- a connection to a file from outside ----

namespace {

// The work of one statement, in SQLite's steps: this many per byte of the
// file (and its log) as it is, and never less than kLeastWork (some millions
// of records read). A statement that reads every record makes a few steps
// per byte; many times that is a statement that does not end.
constexpr long long kWorkPerByte = 16;
constexpr long long kLeastWork = 64LL << 20;
// SQLite asks the progress handler after this many steps.
constexpr int kTick = 4096;

long long sizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

struct Guard {
  std::string disk;
  long long ticks = 0;   // since the latest statement started
  long long budget = 0;  // in ticks
  bool wrote = false;    // a statement that writes the file was run
  // The bound for the file as it is now: it grows with the file (a new file
  // an import fills), so that no statement of ours on it is stopped.
  void measure() { budget = workBound(sizeOf(disk) + sizeOf(disk + "-wal")) / kTick; }
};

int statementStarts(unsigned, void* p, void* stmt, void* sql) {
  auto* g = static_cast<Guard*>(p);
  const char* text = static_cast<const char*>(sql);
  // A trigger's part of a running statement ("-- ...") is that statement's work.
  if (std::strncmp(text, "--", 2) == 0) return 0;
  g->ticks = 0;
  // VACUUM INTO writes another file only.
  if (!sqlite3_stmt_readonly(static_cast<sqlite3_stmt*>(stmt)) && std::strncmp(text, "VACUUM INTO", 11) != 0)
    g->wrote = true;
  return 0;
}

int progress(void* p) {
  auto* g = static_cast<Guard*>(p);
  if (++g->ticks <= g->budget) return 0;
  // Measured again only when reached: the file may have grown since.
  g->measure();
  return g->ticks > g->budget ? 1 : 0;
}

// Whether the connection ran a statement that writes the file (1 or 0).
void keepGuard(sqlite3_context* c, int, sqlite3_value**) {
  sqlite3_result_int(c, static_cast<Guard*>(sqlite3_user_data(c))->wrote ? 1 : 0);
}
void dropGuard(void* p) { delete static_cast<Guard*>(p); }

}  // namespace

long long workBound(long long bytes) { return std::max(kLeastWork, bytes * kWorkPerByte); }

void guardConnection(sqlite3* db, const std::string& disk) {
  if (!db) return;
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  auto* g = new Guard;
  g->disk = disk;
  g->measure();
  // The guard lives as long as the connection: a function that says whether
  // it wrote (guardedWrote), whose end SQLite calls as the connection closes.
  if (sqlite3_create_function_v2(db, "rt_guard", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, g, keepGuard, nullptr, nullptr,
                                 dropGuard) != SQLITE_OK)
    return;  // SQLite dropped it
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, statementStarts, g);
  sqlite3_progress_handler(db, kTick, progress, g);
}

bool guardedWrote(sqlite3* db) {
  if (!db) return false;
  // Asked of the function that keeps the guard: it gives the guard's word.
  Stmt st = prepare(db, "SELECT rt_guard()");
  return st && sqlite3_step(st.get()) == SQLITE_ROW && sqlite3_column_int(st.get(), 0) == 1;
}

std::string boundReached(sqlite3* db) {
  if (!db || sqlite3_errcode(db) != SQLITE_INTERRUPT) return {};
  return "a statement on the file did more work than the file's size allows: it was stopped";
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
