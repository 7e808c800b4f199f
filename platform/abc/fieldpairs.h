#pragma once
// Pairs of variables copied one way or the other at once: a form's fields
// and their saved values, a lookup's fields and the looked-up record's.

#include <deque>
#include <string>
#include <vector>

#include "platform/rt/anyref.h"

namespace abc {

class FieldPairsClass {
 public:
  struct Pair {
    rt::AnyRef Left, Right;
  };
  std::vector<Pair> List;

  virtual ~FieldPairsClass() = default;
  virtual void Init() { Kill(); }
  virtual void Kill() {
    List.clear();
    copies_.clear();
  }
  virtual void AddPair(rt::AnyRef left, rt::AnyRef right) { List.push_back({left, right}); }
  // The right side is a copy the class keeps, taken now.
  virtual void AddItem(rt::AnyRef left) {
    copies_.push_back(left.get());
    List.push_back({left, rt::AnyRef(copies_.back())});
  }
  virtual void AssignLeftToRight() {
    for (auto& p : List) p.Right.set(p.Left.get());
  }
  virtual void AssignRightToLeft() {
    for (auto& p : List) p.Left.set(p.Right.get());
  }
  virtual void ClearLeft() {
    for (auto& p : List) p.Left.set({});
  }
  virtual void ClearRight() {
    for (auto& p : List) p.Right.set({});
  }

 private:
  std::deque<std::string> copies_;  // stable addresses for the right sides AddItem makes
};

}  // namespace abc
