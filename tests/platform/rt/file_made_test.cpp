// What the record layer says an OPEN made: the new file's own path and
// identity, so that a caller may take away exactly that file and nothing
// that was at the name already.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/record_layouts.h"
#include "support/temp_folder.h"

namespace {

struct MadeTypeFile : rt::FileOf<TypeRec> {
  explicit MadeTypeFile(const std::string& name) : FileOf("LANGFILE", rt::Driver::TopSpeed, rt::Create) {
    setName(name);
  }
  rt::Key LOOKUPKEY{*this, "LTF:LOOKUPKEY", {rec.Lookup, rec.EntryType}};
};

using FileMade = TempFolderTest;

TEST_F(FileMade, OnlyAnOpenThatMadeTheFileSaysSo) {
  // Named without an extension, through a link to a file not made yet: the
  // file made is the one the link names, with ".tps".
  std::filesystem::create_directory(dir + "/real");
  std::filesystem::create_symlink(dir + "/real/app.tps", dir + "/link.tps");
  MadeTypeFile f(dir + "/link");
  rt::MadeFile made;
  EXPECT_FALSE(rt::madeByLastOpen(f, made)) << "nothing opened yet";
  ASSERT_TRUE(rt::OPEN(f)) << rt::ERROR();
  ASSERT_TRUE(rt::madeByLastOpen(f, made));
  EXPECT_EQ(std::filesystem::canonical(made.disk), std::filesystem::canonical(dir + "/real/app.tps"));
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/real/app.tps").c_str(), &st), 0);
  EXPECT_EQ(made.device, static_cast<unsigned long long>(st.st_dev));
  EXPECT_EQ(made.inode, static_cast<unsigned long long>(st.st_ino));
  rt::CLOSE(f);

  // Opened again it was there; a CREATE replaces, and makes nothing new.
  ASSERT_TRUE(rt::OPEN(f)) << rt::ERROR();
  EXPECT_FALSE(rt::madeByLastOpen(f, made));
  rt::CLOSE(f);
  ASSERT_TRUE(rt::CREATE(f)) << rt::ERROR();
  EXPECT_FALSE(rt::madeByLastOpen(f, made));
  // Another file object's making is its own.
  MadeTypeFile other(dir + "/other.tps");
  ASSERT_TRUE(rt::OPEN(other)) << rt::ERROR();
  EXPECT_TRUE(rt::madeByLastOpen(other, made));
  EXPECT_FALSE(rt::madeByLastOpen(f, made));
  rt::CLOSE(other);
}

}  // namespace
