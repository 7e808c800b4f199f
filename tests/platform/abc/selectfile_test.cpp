/*
 * Checks that SelectFileClass hands its title, default folder and file, masks and flags to the
 * scripted file dialog. It should return the chosen file, or a blank when the answer is left at
 * its defaults. The folder and the file are joined with a single separator in the folder's own
 * style. It also checks that FieldPairsClass copies between paired fields and that AddItem keeps
 * its own right-side copy.
 */
#include <gtest/gtest.h>

#include "platform/abc/fieldpairs.h"
#include "platform/abc/selectfile.h"
#include "platform/rt/driver.h"

namespace {

TEST(SelectFileClass, AsksWithItsSettingsAndGivesBlankWhenCancelled) {
  rt::TestDriver d;
  abc::SelectFileClass s;
  s.Init();
  s.WindowTitle = "Open Source File";
  s.DefaultDirectory = "C:\\SRC";
  s.DefaultFile = "app.clw";
  // Masks are joined in the order they are added, as "CLW|*.clw|All|*.*".
  s.AddMask("CLW", "*.clw");
  s.AddMask("All", "*.*");
  rt::DialogAnswer chosen;
  chosen.result = 1;
  chosen.file = "C:\\SRC\\other.clw";
  d.dialogs().script(chosen);
  // Ask(true) adds FILE_KeepDir to the flag; plain Ask passes FILE_LongName only.
  EXPECT_EQ(s.Ask(true), "C:\\SRC\\other.clw");
  rt::DialogAnswer cancelled;
  d.dialogs().script(cancelled);
  EXPECT_EQ(s.Ask(), "");
  auto calls = d.dialogs().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].title.value_or(""), "Open Source File");
  EXPECT_EQ(calls[0].file, "C:\\SRC\\app.clw");
  EXPECT_EQ(calls[0].extensions.value_or(""), "CLW|*.clw|All|*.*");
  EXPECT_EQ(calls[0].flag, rt::FILE_LongName | rt::FILE_KeepDir);
  EXPECT_EQ(calls[1].flag, rt::FILE_LongName);
}

// A folder as this disk names it is offered with its own separator.
TEST(SelectFileClass, OffersTheFileInTheFoldersOwnForm) {
  rt::TestDriver d;
  abc::SelectFileClass s;
  s.Init();
  s.DefaultFile = "*.ltf";
  // The first two folders differ only by a trailing separator, and both give one separator before
  // the file.
  for (auto [folder, offered] : {std::pair{"/home/me", "/home/me/*.ltf"}, {"/home/me/", "/home/me/*.ltf"},
                                 {"C:\\SRC\\", "C:\\SRC\\*.ltf"}}) {
    s.DefaultDirectory = folder;
    d.dialogs().script(rt::DialogAnswer{});
    s.Ask();
    EXPECT_EQ(d.dialogs().calls().back().file, offered) << folder;
  }
}

TEST(FieldPairsClass, CopiesBothWaysAndKeepsItsOwnCopies) {
  rt::String<10> a("one");
  long n = 5;
  std::string b;
  abc::FieldPairsClass p;
  p.Init();
  p.AddPair(a, b);
  p.AddItem(n);  // right side: a copy of 5
  p.AssignLeftToRight();
  // The right side gets `a` as a String<10> holds it, padded with spaces to ten characters.
  EXPECT_EQ(b, "one       ");
  n = 9;
  p.AssignRightToLeft();  // the kept copy puts 5 back
  EXPECT_EQ(n, 5);
  EXPECT_EQ(a.clip(), "one");
  // After ClearRight, copying right to left blanks `a` and sets `n` to zero.
  p.ClearRight();
  p.AssignRightToLeft();
  EXPECT_EQ(a.clip(), "");
  EXPECT_EQ(n, 0);
}

}  // namespace
