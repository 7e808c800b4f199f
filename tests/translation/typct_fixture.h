#pragma once
// A fresh folder for tests of the typed engines on language files of the
// Type layout, with a manual clock so that a load runs at once, and the
// file's records written and read back.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "support/temp_folder.h"
#include "translation/lmtyp.h"

// A record of the Type layout: source, its letter, replacement, its letter, type name.
struct Rec {
  std::string source, luhotkey, replacement, rephotkey, type;
  friend bool operator==(const Rec&, const Rec&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Rec& r) {
    return o << "{" << r.source << "|" << r.luhotkey << "|" << r.replacement << "|" << r.rephotkey << "|" << r.type
             << "}";
  }
};
using Recs = std::vector<Rec>;

class Typct : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    lm::LMTyp::FILENAME.clear();
    // A load reads on its window's timer: a manual clock lets it run at once.
    rt::setClock(std::make_shared<rt::ManualClock>(36000000));
  }
  void TearDown() override {
    rt::setClock(nullptr);
    TempFolderTest::TearDown();
  }

  static void writeTyp(const std::string& name, const Recs& records) {
    lm::LMTyp::File f;
    f.setName(name);
    ASSERT_TRUE(rt::CREATE(f)) << rt::ERROR();
    ASSERT_TRUE(rt::OPEN(f)) << rt::ERROR();
    for (const auto& r : records) {
      rt::CLEAR(f);
      f.rec.SOURCE = r.source;
      f.rec.LUHOTKEY = r.luhotkey;
      f.rec.REPLACEMENT = r.replacement;
      f.rec.REPHOTKEY = r.rephotkey;
      f.rec.TYPE = r.type;
      ASSERT_TRUE(rt::ADD(f)) << rt::ERROR() << " adding " << r;
    }
    rt::CLOSE(f);
  }
  // The file's records in key order, clipped.
  static Recs readTyp(const std::string& name) {
    lm::LMTyp::File f;
    f.setName(name);
    Recs out;
    if (!rt::OPEN(f, 0x40)) return out;
    rt::SET(f.KSOURCE);
    while (rt::NEXT(f))
      out.push_back({f.rec.SOURCE.clip(), f.rec.LUHOTKEY.clip(), f.rec.REPLACEMENT.clip(), f.rec.REPHOTKEY.clip(),
                     f.rec.TYPE.clip()});
    rt::CLOSE(f);
    return out;
  }
};
