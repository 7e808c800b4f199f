#pragma once
// VIEW: a walk through a file in a key's or a field list's order, with a
// projection, a range on the order's leading components and a filter.
//
//   rt::View v(FILELIST);
//   v.order(FILELIST.KFILEIDNAME).rangeCurrent(1);
//   rt::OPEN(v); FILELIST.rec.PROID = 2; rt::SET(v);
//   while (rt::NEXT(v)) ...

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/file.h"

namespace rt {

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

  File& file() const { return file_; }
  bool isOpen() const { return open_; }

 private:
  friend class ViewOps;
  friend bool OPEN(View&);
  friend void CLOSE(View&);
  friend void SET(View&);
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
  struct Walk;
  std::unique_ptr<Walk> walk_;
};

bool OPEN(View& v);
void CLOSE(View& v);
void SET(View& v);
bool NEXT(View& v);
bool PREVIOUS(View& v);
std::string POSITION(View& v);
void RESET(View& v, std::string_view position);
bool DELETE(View& v);
// The number of records the view would give (range and filter applied).
long RECORDS(View& v);

}  // namespace rt
