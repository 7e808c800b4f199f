// A record file replaced whole (a CREATE over it, a replacement's commit)
// is a new file at its name: another hard link keeps naming the old one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/record_layouts.h"
#include "platform/win/newfile.h"
#include "support/temp_folder.h"

namespace {

struct LinkedTypeFile : rt::FileOf<TypeRec> {
  explicit LinkedTypeFile(const std::string& name) : FileOf("LANGFILE", rt::Driver::TopSpeed, rt::Create) {
    setName(name);
  }
  rt::Key LOOKUPKEY{*this, "LTF:LOOKUPKEY", {rec.Lookup, rec.EntryType}};
};

using FileLinks = TempFolderTest;

TEST_F(FileLinks, AReplacedFileWithOtherHardLinksIsNoted) {
  win::takeOtherLinksKept();
  const std::string path = dir + "/app.tps", other = dir + "/other.tps";
  LinkedTypeFile f(path);
  ASSERT_TRUE(rt::OPEN(f)) << rt::ERROR();
  f.rec.Lookup = "Hello";
  ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
  rt::CLOSE(f);
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);

  ASSERT_TRUE(rt::CREATE(f)) << rt::ERROR();
  const std::vector<std::string> noted = win::takeOtherLinksKept();
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(std::filesystem::canonical(noted[0]), std::filesystem::canonical(path));
  LinkedTypeFile kept(other);
  ASSERT_TRUE(rt::OPEN(kept)) << rt::ERROR();
  EXPECT_EQ(rt::RECORDS(kept), 1) << "the other name keeps the old records";
  rt::CLOSE(kept);
  ASSERT_TRUE(rt::OPEN(f)) << rt::ERROR();
  EXPECT_EQ(rt::RECORDS(f), 0);
  rt::CLOSE(f);

  // Now the file's only name, and a file made new has none.
  ASSERT_TRUE(rt::CREATE(f)) << rt::ERROR();
  LinkedTypeFile made(dir + "/new.tps");
  ASSERT_TRUE(rt::CREATE(made)) << rt::ERROR();
  EXPECT_TRUE(win::takeOtherLinksKept().empty());
}

}  // namespace
