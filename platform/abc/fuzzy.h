#pragma once
// The fuzzy matcher's set-up: options only (nothing here matches yet).

#include <map>

namespace abc {

class FuzzyClass {
 public:
  enum { Option_NoCase = 1, Option_WordOnly = 2 };
  void Init() { options_.clear(); }
  void Kill() { options_.clear(); }
  void SetOption(long option, long value) { options_[option] = value; }
  long Option(long option) const {
    auto it = options_.find(option);
    return it == options_.end() ? 0 : it->second;
  }

 private:
  std::map<long, long> options_;
};

}  // namespace abc
