#pragma once
// VIEW: a walk through a file in a key's or a field list's order, with a
// projection, a range on the order's leading components and a filter.
//
//   rt::View v(FILELIST);
//   v.order(FILELIST.KFILEIDNAME).rangeCurrent(1);
//   rt::OPEN(v); FILELIST.rec.PROID = 2; rt::SET(v);
//   while (rt::NEXT(v)) ...
//
// Filter and order may also be given as text, as the runtime's properties:
//
//   v.set(rt::PROP_Filter, "UPPER(COD:COD) <> 'XX'");   // compiled by the expression
//   v.set(rt::PROP_Order, "-COD:COD");                  // evaluator over the bound names
//   FILE.rec.COD = "de"; rt::OPEN(v); rt::SET(v, FILE.KCODE);  // from the key value in the buffer
//
// A text filter holds together with a filter function; names in it are those
// BIND made. A filter text that is no expression sets error 800 and the view
// gives no record until it is changed. The SQL filter and order are kept for
// a driver that reads them (the TopSpeed driver does not).

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/file.h"

namespace rt {

class Expression;

class View {
 public:
  explicit View(File& primary);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The fields read into the buffer (all when none are named).
  template <class... T>
  View& project(T&... fields) { (projectAt(&fields), ...); return *this; }
  // The order: a key, or a field list (ascending unless Descending()).
  View& order(Key& k);
  View& order(std::initializer_list<KeyPart> parts);
  // Range on the first n components of the order: fixed to the buffer's values at SET,
  // or between two record images.
  View& rangeCurrent(int components);
  View& rangeBetween(int components, std::string low, std::string high);
  View& filter(std::function<bool()> pred);
  // VIEW{PROP:Filter}, {PROP:Order}, {PROP:SQLFilter}, {PROP:SQLOrder}.
  // Setting the filter or the order takes effect at the next OPEN or SET.
  void set(long prop, std::string_view value);
  std::string get(long prop) const;

  File& file() const { return file_; }
  bool isOpen() const { return open_; }

 private:
  friend class ViewOps;
  friend bool OPEN(View&);
  friend void CLOSE(View&);
  friend void SET(View&);
  friend void SET(View&, Key&);
  friend std::string POSITION(View&);
  friend void RESET(View&, std::string_view);
  friend bool DELETE(View&);
  friend long RECORDS(View&);
  void projectAt(const void* at);
  File& file_;
  bool open_ = false;
  std::vector<int> project_;
  std::vector<Key::Component> order_;
  int orderKey_ = -1;
  int rangeCount_ = 0;
  bool rangeFromBuffer_ = false;
  std::string rangeLow_, rangeHigh_;
  std::function<bool()> filter_;
  std::string filterText_, orderText_, sqlFilter_, sqlOrder_;
  std::shared_ptr<Expression> textFilter_;
  bool badFilter_ = false;
  struct Walk;
  std::unique_ptr<Walk> walk_;
};

bool OPEN(View& v);
void CLOSE(View& v);
void SET(View& v);
// SET(view, key): the walk starts at the key's value in the record buffer
// (the view's order is that key's).
void SET(View& v, Key& start);
bool NEXT(View& v);
bool PREVIOUS(View& v);
std::string POSITION(View& v);
void RESET(View& v, std::string_view position);
bool DELETE(View& v);
// The number of records the view would give (range and filter applied).
long RECORDS(View& v);

}  // namespace rt
