// Record files and the runtime's names in a folder others may write: a link
// another user planted there is not followed by a save, a copy, a CREATE or
// an OPEN, nor taken by the case-insensitive lookup for a name differing in
// case; one the kernel would follow with its protection on is followed.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/file_replace.h"
#include "platform/rt/path.h"
#include "platform/rt/record_layouts.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct LangFile : rt::FileOf<TypeRec> {
  explicit LangFile(const std::string& name) : FileOf("LANGFILE", rt::Driver::TopSpeed, rt::Create) { setName(name); }
  rt::Key LOOKUPKEY{*this, "LTF:LOOKUPKEY", {rec.Lookup, rec.EntryType}};
};

uid_t nobody() {
  const struct passwd* pw = ::getpwnam("nobody");
  return pw ? pw->pw_uid : 65534;
}

// A file of these lookups, opened (made) and added to: 0 or the error.
long fill(const std::string& name, std::initializer_list<const char*> lookups) {
  LangFile f(name);
  if (!rt::OPEN(f, 0x42)) return rt::ERRORCODE();
  for (const char* l : lookups) {
    rt::CLEAR(f);
    f.rec.Lookup = l;
    if (!rt::ADD(f)) return rt::ERRORCODE();
  }
  return 0;
}
long records(const std::string& name) {
  LangFile f(name);
  return rt::OPEN(f, 0x40) ? rt::RECORDS(f) : -rt::ERRORCODE();
}
// A save of a whole new file with one record, as LMTA's: 0 or the error.
long save(const std::string& name) {
  rt::Replacement r;
  if (!r.begin(name, 5000)) return rt::ERRORCODE();
  {
    LangFile f(r.builtName());
    if (!rt::CREATE(f) || !rt::OPEN(f, 0x42)) return rt::ERRORCODE();
    rt::CLEAR(f);
    f.rec.Lookup = "saved";
    if (!rt::ADD(f)) return rt::ERRORCODE();
  }
  return r.commit(5000) ? 0 : rt::ERRORCODE();
}

class SharedRecords : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "another user's link is planted by root";
    fs::create_directory(dir + "/private");
    ::chmod((dir + "/private").c_str(), 0700);
    secret = dir + "/private/secret.ltf";
    ASSERT_EQ(fill(secret, {"a", "b"}), 0) << rt::ERROR();
    ::chmod(secret.c_str(), 0600);
    shared = dir + "/shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    ASSERT_EQ(fill("source.ltf", {"x"}), 0) << rt::ERROR();  // in the current folder, the test's
  }
  static void link(const std::string& to, const std::string& at, uid_t owner) {
    fs::create_symlink(to, at);
    ASSERT_EQ(::lchown(at.c_str(), owner, static_cast<gid_t>(-1)), 0);
  }
  std::string secret, shared;
};

const std::pair<const char*, std::function<long(const std::string&)>> kWriters[] = {
    {"save", [](const std::string& p) { return save(p); }},
    {"copy", [](const std::string& p) { return rt::copyDataFile("source.ltf", p) ? 0L : rt::ERRORCODE(); }},
    {"CREATE",
     [](const std::string& p) {
       LangFile f(p);
       return rt::CREATE(f) ? 0L : rt::ERRORCODE();
     }},
    {"OPEN and ADD", [](const std::string& p) { return fill(p, {"c"}); }},
};

TEST_F(SharedRecords, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  link(secret, shared + "/app.ltf", nobody());
  link(dir + "/private/new.ltf", shared + "/new.ltf", nobody());
  link(dir + "/private", shared + "/sub", nobody());
  for (const char* name : {"app.ltf", "new.ltf", "sub/made.ltf"}) {
    const std::string p = shared + "/" + name;
    for (const auto& [writer, write] : kWriters) {
      SCOPED_TRACE(std::string(writer) + " " + name);
      EXPECT_EQ(write(p), rt::err::NoAccess);
      EXPECT_NE(rt::ERROR().find("planted in a shared folder"), std::string::npos) << rt::ERROR();
    }
  }
  EXPECT_EQ(records(secret), 2);
  EXPECT_EQ((std::set<std::string>{"secret.ltf"}), [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir + "/private")) names.insert(e.path().filename().string());
    return names;
  }());
}

// The runtime's file verbs follow the same rule: COPY does not write through
// the link, REMOVE and RENAME reach nothing through a planted folder link.
TEST_F(SharedRecords, TheFileVerbsFollowNoPlantedLink) {
  link(secret, shared + "/app.ltf", nobody());
  link(dir + "/private", shared + "/sub", nobody());
  EXPECT_FALSE(rt::COPY("source.ltf", shared + "/app.ltf"));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  EXPECT_FALSE(rt::REMOVE(shared + "/sub/secret.ltf"));
  EXPECT_FALSE(rt::RENAME(shared + "/sub/secret.ltf", shared + "/taken.ltf"));
  EXPECT_FALSE(rt::RENAME("source.ltf", shared + "/sub/other.ltf"));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  EXPECT_EQ(records(secret), 2);
  // A link at the name is removed as it is, the file it names kept.
  EXPECT_TRUE(rt::REMOVE(shared + "/app.ltf")) << rt::ERROR();
  EXPECT_EQ(records(secret), 2);
}

TEST_F(SharedRecords, RootsOwnLinkInASharedFolderIsFollowedAndKept) {
  link(secret, shared + "/app.ltf", 0);
  ASSERT_EQ(save(shared + "/app.ltf"), 0) << rt::ERROR();
  EXPECT_TRUE(fs::is_symlink(shared + "/app.ltf"));
  EXPECT_EQ(records(secret), 1);
  EXPECT_EQ(fill(shared + "/app.ltf", {"c"}), 0) << rt::ERROR();
  EXPECT_EQ(records(secret), 2);
}

// The runtime's lookup resolves a name it does not find with its exact case
// case-insensitively; a link another user planted is no match, so a name
// differing from it in case stays a new name.
TEST_F(SharedRecords, TheCaseInsensitiveLookupTakesNoPlantedLink) {
  fs::create_directory(dir + "/private/d");
  link(secret, shared + "/OUT.TRN", nobody());
  link(dir + "/private/d", shared + "/SUB", nobody());
  EXPECT_EQ(rt::diskPath(shared + "/out.trn"), shared + "/out.trn");
  EXPECT_EQ(rt::diskPath(shared + "/sub/made.trn"), shared + "/sub/made.trn");
  EXPECT_TRUE(rt::writeAtomically(rt::diskPath(shared + "/out.trn"), "text", "out.trn")) << rt::ERROR();
  EXPECT_FALSE(rt::writeAtomically(rt::diskPath(shared + "/sub/made.trn"), "text", "made.trn"));
  EXPECT_EQ(records(secret), 2);
  EXPECT_TRUE(fs::is_empty(dir + "/private/d"));
  EXPECT_FALSE(fs::is_symlink(shared + "/out.trn"));

  // Root's own link, or another's in a folder that is not shared, is taken.
  fs::create_directory(dir + "/own");
  link(secret, dir + "/own/OUT.LTF", nobody());
  link(secret, shared + "/ROOT.LTF", 0);
  EXPECT_EQ(rt::diskPath(dir + "/own/out.ltf"), dir + "/own/OUT.LTF");
  EXPECT_EQ(rt::diskPath(shared + "/root.ltf"), shared + "/ROOT.LTF");
}

}  // namespace
