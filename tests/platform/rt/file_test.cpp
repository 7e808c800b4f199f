/*
 * Exercises the record layer on real files, each test in its own temporary folder: record layouts
 * and their byte offsets, key order and uniqueness, CLEAR, pointers and positions, open errors and
 * share modes, locks across processes, streams and transactions, encryption, the ASCII and DOS
 * text drivers, views, callbacks and per-thread files. Each test declares its files as FileOf
 * subclasses whose record struct describes its fields, names them with setName inside the
 * fixture's folder, and drives them through the rt:: free functions, reading failures back through
 * ERRORCODE, ERROR and FILEERROR. Tests that need a second holder fork a child and use pipes to
 * order the two processes' steps.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/file_text.h"
#include "platform/rt/record_layouts.h"
#include "platform/rt/threaded.h"
#include "platform/rt/view.h"
#include "platform/rt/thread.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// ---- layouts used by the system ----

struct TypeFile : rt::FileOf<TypeRec> {
  // The TopSpeed file most tests use; its key orders by Lookup then EntryType and has no Dup, so
  // the same Lookup may come back only with another EntryType.
  TypeFile() : FileOf("LANGFILE", rt::Driver::TopSpeed, rt::Create | rt::Reclaim | rt::Thread) {}
  rt::Key LOOKUPKEY{*this, "LTF:LOOKUPKEY", {rec.Lookup, rec.EntryType}};
};

struct StrRec {
  rt::String<255> Source;
  rt::String<255> Replacement;
  template <class D>
  void describe(D& d) { d("Source", Source)("Replacement", Replacement); }
};
struct StrFile : rt::FileOf<StrRec> {
  StrFile() : FileOf("STRINGS", rt::Driver::TopSpeed, rt::Create | rt::Thread | rt::Owner) {}
  // An Opt unique key: records with a blank Source are left out of it, so several of them may
  // share that blank.
  rt::Key KSOURCE{*this, "STR:KSOURCE", {rec.Source}, rt::Opt | rt::Primary};
};

struct FileListRec {
  rt::Long PROID;
  rt::String<64> FILENAME;
  rt::String<60> DESCRIPTION;
  rt::Byte TAG;
  rt::Byte SOURCEFILE;
  template <class D>
  void describe(D& d) {
    d("PROID", PROID)("FILENAME", FILENAME)("DESCRIPTION", DESCRIPTION)("TAG", TAG)("SOURCEFILE", SOURCEFILE);
  }
};
struct FileListFile : rt::FileOf<FileListRec> {
  FileListFile() : FileOf("FILELIST", rt::Driver::TopSpeed, rt::Create | rt::Thread) {}
  rt::Key KPROID{*this, "FIL:KPROID", {rec.PROID}, rt::Dup | rt::NoCase};
  // KPROID holds every record; KFILEIDNAME is also Opt, and OptKeysLeaveBlankValuesOut finds it
  // leaving out only the record whose PROID is zero and FILENAME blank.
  rt::Key KFILEIDNAME{*this, "FIL:KFILEIDNAME", {rec.PROID, rec.FILENAME}, rt::Dup | rt::Opt | rt::NoCase};
};

struct CodesRec {
  rt::ULong CODID;
  rt::String<3> COD;
  rt::Byte TAG;
  rt::String<25> DESCRIPTIONS;
  template <class D>
  void describe(D& d) { d("CODID", CODID)("COD", COD)("TAG", TAG)("DESCRIPTIONS", DESCRIPTIONS); }
};
struct CodesFile : rt::FileOf<CodesRec> {
  CodesFile() : FileOf("CODES", rt::Driver::TopSpeed, rt::Create | rt::Thread) {}
  // AUTONUMBER on this key gives one past the highest stored CODID, which
  // NoCaseUniqueKeysCompareThroughTheCodePageUpperCase checks.
  rt::Key KCODID{*this, "COD:KCODID", {rec.CODID}, rt::Opt | rt::NoCase | rt::Primary | rt::AutoNumber};
  rt::Key KCODE{*this, "COD:KCODE", {rec.COD}, rt::Opt | rt::NoCase};
};

struct DictFile : rt::FileOf<DictRec> {
  // Encrypted with an owner: every holder must set the same owner with setOwner before OPEN, and
  // the tests look for no text in clear on disk.
  DictFile() : FileOf("DICTFILE", rt::Driver::TopSpeed, rt::Owner | rt::Encrypt | rt::Create | rt::Reclaim) {}
  rt::Key LOOKUPKEY{*this, "DCT:LOOKUPKEY", {rec.LANGUAGE, rec.LOOKUP}, rt::Opt};
};

struct EnvRec {
  rt::Long EnvID;
  rt::CString<9> LCID;
  rt::String<13> FullMonthName[12];
  struct {
    rt::String<20> OkButton;
    rt::String<20> YesButton;
  } ButtonGroup;
  // The array and the group are flattened by layoutOf into fields with an offset, a dim and a
  // group index.
  template <class D>
  void describe(D& d) {
    d("EnvID", EnvID)("LCID", LCID)("FullMonthName", FullMonthName);
    d.group("ButtonGroup", ButtonGroup, [&] { d("OkButton", ButtonGroup.OkButton)("YesButton", ButtonGroup.YesButton); });
  }
};
struct EnvFile : rt::FileOf<EnvRec> {
  EnvFile() : FileOf("Env", rt::Driver::TopSpeed, rt::Create) {}
  rt::Key KEnvID{*this, "ENV:KEnvID", {rec.EnvID}, rt::Opt | rt::NoCase | rt::Primary | rt::AutoNumber};
};

struct LineRec {
  rt::String<10> STR;
  template <class D>
  void describe(D& d) { d("STR", STR); }
};
struct LineFile : rt::FileOf<LineRec> {
  // The driver is chosen per object, ASCII by default; the DOS driver reads and writes fixed
  // records of the record's length.
  explicit LineFile(rt::Driver d = rt::Driver::ASCII) : FileOf("SOURCEFILE", d, rt::Create) {}
};

class Files : public ::testing::Test {
 protected:
  // Each test gets its own folder from mkdtemp, removed with everything in it by TearDown.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "lm_files_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  // The whole file as bytes, to check what actually reached disk.
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  template <class F>
  void addType(F& f, std::string_view lookup, std::string_view type = "STRING") {
    rt::CLEAR(f);
    f.rec.Lookup = lookup;
    f.rec.EntryType = type;
    ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
  }
  std::string dir;
};

// Walks the whole key forward or backward and collects clipped Lookup/EntryType pairs; a walk's
// end shows as BadRec from the last NEXT or PREVIOUS, checked here for every caller.
std::vector<std::string> walkLookups(TypeFile& f, int dir = 1) {
  std::vector<std::string> out;
  rt::SET(f.LOOKUPKEY);
  while (dir > 0 ? rt::NEXT(f) : rt::PREVIOUS(f)) out.push_back(f.rec.Lookup.clip() + "/" + f.rec.EntryType.clip());
  EXPECT_EQ(rt::ERRORCODE(), rt::err::BadRec);
  return out;
}

TEST_F(Files, LayoutsHaveTheRuntimeWidthsAndOffsets) {
  EXPECT_EQ(rt::layoutOf<TypeRec>().length, 520u);
  // Widths from the shown records: CodesRec is 4 + 3 + 1 + 25 = 33 bytes and FileListRec 4 + 64 +
  // 60 + 1 + 1 = 130.
  EXPECT_EQ(rt::layoutOf<CodesRec>().length, 33u);
  EXPECT_EQ(rt::layoutOf<FileListRec>().length, 130u);
  EXPECT_EQ(rt::layoutOf<DictRec>().length, 519u);
  const auto& env = rt::layoutOf<EnvRec>();
  // EnvID 4, LCID 9, twelve months of 13 bytes = 156, then two 20-byte buttons = 40: 209 bytes in
  // all.
  EXPECT_EQ(env.length, 4 + 9 + 13 * 12 + 40u);
  const auto& months = env.fields[env.find("ENV:FullMonthName")];
  // The array starts after EnvID and LCID, at 4 + 9 = 13; find takes the label with its file
  // prefix here and without one for YesButton.
  EXPECT_EQ(months.offset, 13u);
  EXPECT_EQ(months.dim, 12u);
  int yes = env.find("YesButton");
  // YesButton follows the months and OkButton, at 13 + 156 + 20 = 189, and its group index points
  // at the ButtonGroup field.
  EXPECT_EQ(env.fields[yes].offset, 13 + 156 + 20u);
  EXPECT_EQ(env.fields[env.fields[yes].group].label, "ButtonGroup");
}

// Layouts whose description misses or repeats bytes of the record.
struct MissingLast {
  // NAME, bytes 4 to 13, is left out of describe.
  rt::Long ID;
  rt::String<10> NAME;
  template <class D>
  void describe(D& d) { d("ID", ID); }
};
struct MissingMiddle {
  rt::Long ID;
  // FLAG's single byte at offset 4 is the gap between the two described fields.
  rt::Byte FLAG;
  rt::String<10> NAME;
  template <class D>
  void describe(D& d) { d("ID", ID)("NAME", NAME); }
};
struct Repeated {
  rt::Long ID;
  rt::Long OTHER;
  // ID is described twice, the second time under the label OTHER, so its bytes overlap.
  template <class D>
  void describe(D& d) { d("ID", ID)("OTHER", ID)("OTHER", OTHER); }
};
struct MissingInGroup {
  rt::Long ID;
  struct {
    rt::String<4> A;
    rt::String<4> B;
  } G;
  template <class D>
  void describe(D& d) {
    d("ID", ID);
    // B, bytes 8 to 11, is left out of the group.
    d.group("G", G, [&] { d("A", G.A); });
  }
};
template <class Rec>
struct Declared : rt::FileOf<Rec> {
  // Constructing a file over a layout is that layout's first use, where a refusal is thrown as
  // std::logic_error.
  Declared() : rt::FileOf<Rec>("BAD", rt::Driver::TopSpeed, rt::Create) {}
};

TEST_F(Files, ALayoutMustDescribeEveryByteOnceAndIsRefusedAtFirstUseOtherwise) {
  // Gives the logic_error's text, or an empty string when construction went through.
  auto refusal = [](auto make) -> std::string {
    try {
      make();
    } catch (const std::logic_error& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_NE(refusal([] { Declared<MissingLast> f; }).find("bytes 4 to 13 are not described"), std::string::npos);
  EXPECT_NE(refusal([] { Declared<MissingMiddle> f; }).find("bytes 4 to 4 are not described"), std::string::npos);
  EXPECT_NE(refusal([] { Declared<Repeated> f; }).find("overlaps"), std::string::npos);
  EXPECT_NE(refusal([] { Declared<MissingInGroup> f; }).find("bytes 8 to 11"), std::string::npos);
  // Refused again on the next use, not accepted once the first refusal has passed.
  EXPECT_THROW(rt::layoutOf<MissingLast>(), std::logic_error);
  // A correct layout is still accepted after the refusals.
  EXPECT_NO_THROW(rt::layoutOf<EnvRec>());
}

TEST_F(Files, KeyOrderIsBlankPaddedByteOrderAndUniqueKeysRefuseDuplicates) {
  TypeFile f;
  f.setName(path("app.ltf"));
  ASSERT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
  // Five Lookups of type STRING, one holding a zero byte that counts in its length.
  for (std::string_view s : {std::string_view("b"), std::string_view("al"), std::string_view("AL"), std::string_view("AL\0", 3), std::string_view("a")}) addType(f, s);
  addType(f, "AL", "WINDOW");  // same text, another entry type
  rt::CLEAR(f);
  f.rec.Lookup = "AL   ";  // trailing blanks do not make another value
  f.rec.EntryType = "STRING";
  // DUPLICATE reports the clash that ADD then refuses with DupKey, so the file keeps six records.
  EXPECT_TRUE(rt::DUPLICATE(f));
  EXPECT_FALSE(rt::ADD(f));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::DupKey);
  // Byte order, blank-padded: "AL\0" sorts before "AL", capitals before small letters.
  std::string nul("AL\0/STRING", 10);
  std::vector<std::string> expected{nul, "AL/STRING", "AL/WINDOW", "a/STRING", "al/STRING", "b/STRING"};
  EXPECT_EQ(walkLookups(f), expected);
  std::reverse(expected.begin(), expected.end());
  // Walking backward from SET gives the same list reversed.
  EXPECT_EQ(walkLookups(f, -1), expected);
  EXPECT_EQ(rt::RECORDS(f), 6);
  rt::CLOSE(f);
}

TEST_F(Files, NoCaseUniqueKeysCompareThroughTheCodePageUpperCase) {
  CodesFile f;
  f.setName(path("Codes.tps"));
  ASSERT_TRUE(rt::OPEN(f));
  // KCODE is NoCase and unique, so each second case repeats the first in other case and is
  // refused; the last pair repeats the check with bytes above 127.
  struct { const char* cod; bool ok; } cases[] = {{"abc", true}, {"ABC", false}, {"\xe9t\xe9", true}, {"\xc9T\xc9", false}};
  for (auto& c : cases) {
    rt::CLEAR(f);
    f.rec.COD = c.cod;
    // Each record gets its CODID before ADD, whether or not the ADD then goes through.
    ASSERT_TRUE(rt::AUTONUMBER(f.KCODID));
    // KCODE is not DUP here, so it is unique without regard to case.
    EXPECT_EQ(rt::ADD(f), c.ok) << c.cod;
  }
  EXPECT_EQ(rt::RECORDS(f), 2);
  rt::CLEAR(f);
  f.rec.COD = "ABC";
  // GET through the NoCase key with ABC finds the stored abc, the first record, with CODID 1.
  ASSERT_TRUE(rt::GET(f, f.KCODE));
  EXPECT_EQ(f.rec.COD.clip(), "abc");
  EXPECT_EQ(long(f.rec.CODID), 1);
  rt::CLEAR(f);
  ASSERT_TRUE(rt::AUTONUMBER(f.KCODID));
  // One past the highest stored CODID: abc took 1 and the third case 2, so 3, whatever numbers the
  // refused adds were handed.
  EXPECT_EQ(long(f.rec.CODID), 3);
}

TEST_F(Files, OptKeysLeaveBlankValuesOut) {
  StrFile s;
  s.setName(path("app.STR"));
  ASSERT_TRUE(rt::OPEN(s));
  // Two blanks among four Sources: the file holds four records, the unique key only x and y.
  for (auto src : {"x", "", "", "y"}) {
    rt::CLEAR(s);
    s.rec.Source = src;
    ASSERT_TRUE(rt::ADD(s)) << src;  // blanks are not in the unique key
  }
  EXPECT_EQ(rt::RECORDS(s), 4);
  EXPECT_EQ(rt::RECORDS(s.KSOURCE), 2);
  rt::CLEAR(s);
  // A blank value is not in the key, so GET by it finds nothing.
  EXPECT_FALSE(rt::GET(s, s.KSOURCE));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoRec);
  // Walking the key sees the same two records.
  rt::SET(s.KSOURCE);
  int n = 0;
  while (rt::NEXT(s)) ++n;
  EXPECT_EQ(n, 2);

  FileListFile fl;
  fl.setName(path("Filelist.tps"));
  ASSERT_TRUE(rt::OPEN(fl));
  rt::CLEAR(fl);
  // Every KFILEIDNAME field of this record is blank or zero, so only KPROID holds it; the next
  // record, with a FILENAME, is in both keys.
  ASSERT_TRUE(rt::ADD(fl));  // PROID 0, FILENAME blank
  fl.rec.FILENAME = "a.clw";
  ASSERT_TRUE(rt::ADD(fl));
  EXPECT_EQ(rt::RECORDS(fl.KPROID), 2);
  EXPECT_EQ(rt::RECORDS(fl.KFILEIDNAME), 1);
}

// CLEAR alternating with the lowest and highest values and with assignments:
// every plain CLEAR leaves the same bytes, whatever the buffer held before.
TEST_F(Files, ClearAlwaysLeavesBlanksAndZeroes) {
  EnvFile f;
  // The record buffer's raw bytes.
  auto bytes = [&] { return std::string(reinterpret_cast<const char*>(&f.rec), sizeof f.rec); };
  std::string blank(sizeof f.rec, ' ');
  std::memset(blank.data(), 0, 4 + 9);  // EnvID, then LCID: zero-terminated
  rt::CLEAR(f);
  EXPECT_EQ(bytes(), blank);
  // CLEAR with 1 and -1 fills with the highest and lowest values, INT_MAX and INT_MIN for the
  // Long; after each, and after 0, a plain CLEAR must give the blank bytes again.
  for (int how : {1, -1, 0}) {
    f.rec.EnvID = 7;
    f.rec.LCID = "fr";
    f.rec.FullMonthName[11] = "Decembre";
    f.rec.ButtonGroup.YesButton = "Oui";
    rt::CLEAR(f, how);
    if (how) {
      EXPECT_EQ(long(f.rec.EnvID), how > 0 ? INT_MAX : INT_MIN);
    }
    rt::CLEAR(f);
    EXPECT_EQ(bytes(), blank) << how;
  }
}

TEST_F(Files, PointersPositionsAndTheCurrentRecord) {
  TypeFile f;
  f.setName(path("pos.ltf"));
  ASSERT_TRUE(rt::OPEN(f));
  for (auto s : {"a", "b", "c", "d"}) addType(f, s);
  f.rec.Lookup = "b";
  // GET through the key reads b; its pointer and key position are kept to come back to it.
  ASSERT_TRUE(rt::GET(f, f.LOOKUPKEY));
  long ptr = rt::POINTER(f);
  std::string pos = rt::POSITION(f.LOOKUPKEY);
  rt::String<256> stored = pos;  // positions survive a STRING field
  rt::CLEAR(f);
  ASSERT_TRUE(rt::GET(f, ptr));
  EXPECT_EQ(f.rec.Lookup.clip(), "b");
  rt::RESET(f.LOOKUPKEY, stored);
  ASSERT_TRUE(rt::NEXT(f));
  EXPECT_EQ(f.rec.Lookup.clip(), "b");  // RESET reads the record at the position again
  ASSERT_TRUE(rt::NEXT(f));
  EXPECT_EQ(f.rec.Lookup.clip(), "c");
  // Changing the key moves the record in key order.
  f.rec.Lookup = "z";
  // PUT with a changed Lookup rewrites the record under its new key; REGET through the file's
  // position reads it back.
  ASSERT_TRUE(rt::PUT(f));
  ASSERT_TRUE(rt::REGET(f, rt::POSITION(f)));
  EXPECT_EQ(f.rec.Lookup.clip(), "z");
  ASSERT_TRUE(rt::DELETE(f));
  // After DELETE there is no current record, so PUT fails with BadRec.
  EXPECT_FALSE(rt::PUT(f));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::BadRec);
  // SET from a key value: NEXT starts at the first key not below it.
  rt::CLEAR(f);
  f.rec.Lookup = "bb";
  // The records are now a, b and d, since c became z and was deleted: from bb, NEXT gives d and
  // PREVIOUS gives b.
  rt::SET(f.LOOKUPKEY, f.LOOKUPKEY);
  ASSERT_TRUE(rt::NEXT(f));
  EXPECT_EQ(f.rec.Lookup.clip(), "d");
  f.rec.Lookup = "bb";
  rt::SET(f.LOOKUPKEY, f.LOOKUPKEY);
  ASSERT_TRUE(rt::PREVIOUS(f));
  EXPECT_EQ(f.rec.Lookup.clip(), "b");
}

// A position may come back from a stored field in any state.
TEST_F(Files, DamagedPositionsAreRefusedOrReadAsFarAsTheyGo) {
  TypeFile f;
  f.setName(path("badpos.ltf"));
  ASSERT_TRUE(rt::OPEN(f));
  // A Lookup holding a percent sign, which the correct position at the end carries as it is.
  addType(f, "a%ZZ");
  struct Case {
    const char* pos;
    bool regets;
  } cases[] = {{"", false}, {"junk", false}, {"P|", false}, {"P|x", false}, {"P|99999999999999999999", false},
               {"P|1|a%ZZ|%4", true}, {"P|1|%", true}};
  for (const auto& c : cases) {
    // RESET must not throw on any string, and REGET's result for each is the one given in regets.
    EXPECT_NO_THROW(rt::RESET(f.LOOKUPKEY, c.pos)) << c.pos;
    EXPECT_EQ(rt::REGET(f.LOOKUPKEY, c.pos), c.regets) << c.pos;
  }
  // A whole, correct position after all the damaged ones still leads NEXT to the record.
  rt::RESET(f.LOOKUPKEY, "P|1|a%ZZ|STRING");
  ASSERT_TRUE(rt::NEXT(f));
  EXPECT_EQ(f.rec.Lookup.clip(), "a%ZZ");
}

TEST_F(Files, OpenErrors) {
  std::string p = path("data.tps");
  TypeFile f;
  f.setName(p);
  ASSERT_TRUE(rt::OPEN(f));
  // A second OPEN of an object already open is refused with IsOpen.
  EXPECT_FALSE(rt::OPEN(f));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::IsOpen);
  addType(f, "a");
  rt::CLOSE(f);
  EXPECT_FALSE(rt::NEXT(f));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NotOpen);

  // Another declaration that does not match the file.
  StrFile other;
  other.setName(p);
  // StrFile's declaration does not match the file TypeFile made at this name, so it is refused as
  // InvalidFile.
  EXPECT_FALSE(rt::OPEN(other));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::InvalidFile);

  // Not a database, and a truncated one: refused and left as they are.
  std::string text = path("text.tps");
  std::ofstream(text) << "just some text\n";
  TypeFile g;
  g.setName(text);
  EXPECT_FALSE(rt::OPEN(g));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile);
  // The refused file is left unchanged.
  EXPECT_EQ(slurp(text), "just some text\n");
  std::string whole = slurp(p);
  std::string cut = path("cut.tps");
  // The first half of the good file's bytes makes the truncated copy.
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
  g.setName(cut);
  EXPECT_FALSE(rt::OPEN(g));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile);

  // Without CREATE a missing file is not made.
  struct Plain : rt::FileOf<LineRec> {
    Plain() : FileOf("CTL", rt::Driver::TopSpeed) {}
  } plain;
  plain.setName(path("missing"));
  // Plain has no Create flag, so the missing file gives NoFile; CREATE makes it all the same, with
  // .tps added to the name.
  EXPECT_FALSE(rt::OPEN(plain));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoFile);
  EXPECT_TRUE(rt::CREATE(plain));
  EXPECT_TRUE(fs::exists(path("missing.tps")));  // the default extension

  // Read-only access refuses writes; EMPTY needs exclusive use.
  ASSERT_TRUE(rt::OPEN(f, 0x40));
  EXPECT_FALSE(rt::ADD(f));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  rt::CLOSE(f);
  ASSERT_TRUE(rt::OPEN(f, 0x42));
  EXPECT_FALSE(rt::EMPTY(f));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::ExclRec);
  // EMPTY goes through once the holder has taken the file with LOCK.
  ASSERT_TRUE(rt::LOCK(f, 1));
  EXPECT_TRUE(rt::EMPTY(f));
  EXPECT_EQ(rt::RECORDS(f), 0);
}

TEST_F(Files, ShareModesBetweenHolders) {
  // Each case: the first holder's mode, the second's, and whether the second OPEN succeeds; a
  // refused one reports NoAccess.
  struct Case { int first, second; bool ok; } cases[] = {
      {0x42, 0x42, true},  {0x22, 0x42, false}, {0x22, 0x40, true}, {0x40, 0x22, true},
      {0x42, 0x22, false}, {0x12, 0x40, false}, {0x40, 0x12, false}, {0x20, 0x20, true},
  };
  for (const auto& c : cases) {
    TypeFile a, b;
    a.setName(path("share.ltf"));
    b.setName(path("share.ltf"));
    ASSERT_TRUE(rt::OPEN(a, c.first));
    EXPECT_EQ(rt::OPEN(b, c.second), c.ok) << std::hex << c.first << " then " << c.second;
    if (!c.ok) {
      EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
    }
  }
}

TEST_F(Files, ShareModesAndLocksAcrossProcesses) {
  TypeFile f;
  f.setName(path("proc.ltf"));
  ASSERT_TRUE(rt::OPEN(f, 0x42));
  // ready carries the child's result to the parent; done keeps the child, and so its LOCK, alive
  // until the parent has finished checking.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  if (child == 0) {
    TypeFile g;
    g.setName(path("proc.ltf"));
    // The OPEN with 0x22 must fail while the parent holds the file with 0x42, as in the share
    // table; the child then opens with 0x42 and takes LOCK.
    bool ok = rt::OPEN(g, 0x22) == false && rt::OPEN(g, 0x42) && rt::LOCK(g, 1);
    char c = ok ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');  // the child could not deny writes to us, but shared and locked the file
  // With the child's LOCK held, the parent's LOCK, ADD and LOGOUT are each refused with IsLocked.
  EXPECT_FALSE(rt::LOCK(f, 0));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::IsLocked);
  rt::CLEAR(f);
  EXPECT_FALSE(rt::ADD(f));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::IsLocked);
  // A transaction is refused the locked file as a single write is, after its wait.
  EXPECT_FALSE(rt::LOGOUT(1, {&f}));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::IsLocked);
  // ADD is still refused after the failed LOGOUT has returned.
  EXPECT_FALSE(rt::ADD(f));
  (void)!write(done[1], "x", 1);
  waitpid(child, nullptr, 0);
  // Once the child has exited its LOCK is gone, and the parent takes its own.
  EXPECT_TRUE(rt::LOCK(f, 1));
  EXPECT_TRUE(rt::ADD(f));
  EXPECT_TRUE(rt::LOGOUT(1, {&f}));  // our own LOCK does not stand in the way
  EXPECT_TRUE(rt::COMMIT());
}

TEST_F(Files, AKilledStreamLeavesAllOrNothing) {
  std::string p = path("stream.ltf");
  {
    TypeFile f;
    f.setName(p);
    ASSERT_TRUE(rt::OPEN(f));
    addType(f, "before");
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child ADDs without end in a stream and signals after 20001 of them; SIGKILL then ends it
  // mid-stream, with no FLUSH.
  pid_t child = fork();
  if (child == 0) {
    TypeFile f;
    f.setName(p);
    rt::OPEN(f);
    rt::STREAM(f);
    for (int i = 0;; ++i) {
      rt::CLEAR(f);
      f.rec.Lookup = "text " + std::to_string(i);
      rt::ADD(f);
      if (i == 20000) (void)!write(ready[1], "x", 1);
    }
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  TypeFile f;
  f.setName(p);
  ASSERT_TRUE(rt::OPEN(f)) << rt::ERROR();
  // Only the record added before the stream is left.
  EXPECT_EQ(rt::RECORDS(f), 1);
  // A finished batch is all there; a rolled-back transaction leaves nothing.
  ASSERT_TRUE(rt::STREAM(f));
  for (int i = 0; i < 100; ++i) addType(f, "s" + std::to_string(i));
  // FLUSH ends the stream and keeps all 100 of its records.
  ASSERT_TRUE(rt::FLUSH(f));
  CodesFile codes;
  codes.setName(path("Codes.tps"));
  ASSERT_TRUE(rt::OPEN(codes));
  // One LOGOUT spans both files; after ROLLBACK neither keeps its add, leaving 1 + 100 = 101
  // records and no codes.
  ASSERT_TRUE(rt::LOGOUT(1, {&f, &codes}));
  addType(f, "gone");
  rt::CLEAR(codes);
  codes.rec.CODID = 7;
  ASSERT_TRUE(rt::ADD(codes));
  ASSERT_TRUE(rt::ROLLBACK());
  EXPECT_EQ(rt::RECORDS(f), 101);
  EXPECT_EQ(rt::RECORDS(codes), 0);
  // ROLLBACK has ended the transaction, so COMMIT has none to end.
  EXPECT_FALSE(rt::COMMIT());
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoLogout);
}

TEST_F(Files, ALogoutOverARunTimeListTakesAnyNumberOfFiles) {
  // Ten files named at run time go into one LOGOUT: the rolled-back round leaves nothing, the
  // committed one leaves one record in each.
  std::vector<std::unique_ptr<TypeFile>> files;
  std::vector<rt::File*> list;
  for (int i = 0; i < 10; ++i) {
    files.push_back(std::make_unique<TypeFile>());
    files.back()->setName(path("many" + std::to_string(i) + ".ltf"));
    ASSERT_TRUE(rt::OPEN(*files.back()));
    list.push_back(files.back().get());
  }
  ASSERT_TRUE(rt::LOGOUT(1, list));
  for (auto& f : files) addType(*f, "rolled back");
  ASSERT_TRUE(rt::ROLLBACK());
  ASSERT_TRUE(rt::LOGOUT(1, list));
  for (auto& f : files) addType(*f, "kept");
  ASSERT_TRUE(rt::COMMIT());
  for (auto& f : files) EXPECT_EQ(rt::RECORDS(*f), 1);
}

TEST_F(Files, EncryptedFilesKeepNoTextInClearAndNeedTheirOwner) {
  std::string p = path("DictFile.ldf");
  DictFile a, b;
  a.setName(p);
  b.setName(p);
  // Both holders set the same owner string, without which the encrypted file does not open.
  a.setOwner("QZR5839K");
  b.setOwner("QZR5839K");
  ASSERT_TRUE(rt::OPEN(a, 0x42)) << rt::ERROR();
  ASSERT_TRUE(rt::OPEN(b, 0x42)) << rt::ERROR();
  auto add = [](DictFile& f, const char* lang, const char* text) {
    rt::CLEAR(f);
    f.rec.LANGUAGE = lang;
    f.rec.LOOKUP = text;
    f.rec.REPLACEMENT = std::string("Secret ") + text;
    return rt::ADD(f);
  };
  // Two holders write in turn; each sees the other's records and keys.
  EXPECT_TRUE(add(a, "fra", "Zebrafish"));
  EXPECT_TRUE(add(b, "fra", "Quagmire"));
  // The key has no NoCase, so an exact repeat is DupKey while the same word in other case goes in.
  EXPECT_FALSE(add(a, "fra", "Quagmire"));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::DupKey);
  EXPECT_TRUE(add(a, "fra", "quagmire"));
  EXPECT_EQ(rt::RECORDS(b), 3);
  rt::SET(b.LOOKUPKEY);
  // First in key order among fra: capital Quagmire sorts before Zebrafish and quagmire, in byte
  // order.
  ASSERT_TRUE(rt::NEXT(b));
  EXPECT_EQ(b.rec.LOOKUP.clip(), "Quagmire");
  // Mid-transaction: the log on disk holds no text either.
  ASSERT_TRUE(rt::STREAM(a));
  EXPECT_TRUE(add(a, "deu", "Xylophone"));
  // With a stream open, the main file and its -wal file are read whole; no plain word from any
  // record may appear in either.
  for (const char* suffix : {"", "-wal"}) {
    std::string bytes = slurp(p + suffix);
    for (const char* t : {"Zebrafish", "Quagmire", "Xylophone", "Secret"})
      EXPECT_EQ(bytes.find(t), std::string::npos) << t << " in " << p << suffix;
  }
  ASSERT_TRUE(rt::FLUSH(a));
  rt::CLOSE(a);
  rt::CLOSE(b);

  DictFile wrong;
  wrong.setName(p);
  // An owner differing only in case is refused with NoAccess.
  wrong.setOwner("qzr5839k");
  EXPECT_FALSE(rt::OPEN(wrong));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  ASSERT_TRUE(rt::OPEN(a));
  // Reopened with the right owner, all four records are there.
  EXPECT_EQ(rt::RECORDS(a), 4);
}

// What a save that must not overwrite another holder's change relies on:
// inside a LOGOUT, the record read again by its pointer is the file's current
// one, plain or encrypted.
TEST_F(Files, ARecordReadAgainByPointerInsideALogoutIsTheCurrentOne) {
  // a adds a record, b changes it through its pointer and PUT; inside a LOGOUT over a, GET by that
  // pointer must show b's text. text picks the string field in each layout.
  auto check = [](auto& a, auto& b, auto text) {
    rt::CLEAR(a);
    text(a) = "first";
    ASSERT_TRUE(rt::ADD(a)) << rt::ERROR();
    long ptr = rt::POINTER(a);
    ASSERT_TRUE(rt::GET(b, ptr));
    text(b) = "changed by b";
    ASSERT_TRUE(rt::PUT(b));
    ASSERT_TRUE(rt::LOGOUT(1, {&a}));
    ASSERT_TRUE(rt::GET(a, ptr));
    EXPECT_EQ(text(a).clip(), "changed by b");
    ASSERT_TRUE(rt::COMMIT());
  };
  TypeFile a, b;
  a.setName(path("reread.ltf"));
  b.setName(path("reread.ltf"));
  ASSERT_TRUE(rt::OPEN(a, 0x42));
  ASSERT_TRUE(rt::OPEN(b, 0x42));
  check(a, b, [](TypeFile& f) -> rt::String<255>& { return f.rec.Lookup; });
  DictFile c, d;
  for (DictFile* f : {&c, &d}) {
    f->setName(path("reread.ldf"));
    f->setOwner("QZR5839K");
    ASSERT_TRUE(rt::OPEN(*f, 0x42));
  }
  check(c, d, [](DictFile& f) -> rt::String<255>& { return f.rec.LOOKUP; });
}

TEST_F(Files, AsciiLinesAreReadWithCrlfOrLfCutAndWrittenWithCrlf) {
  std::string p = path("source.clw");
  // 5 + 4 + 22 + 5 + 4 = 40 bytes: a CRLF line, LF lines, a line longer than the 10-byte record, a
  // line of bytes above 127, and a last line with no end.
  std::ofstream(p, std::ios::binary) << "abc\r\ndef\nthis line is too long\n\xe9t\xe9\r\nlast";
  LineFile f;
  f.setName(p);
  ASSERT_TRUE(rt::OPEN(f));
  EXPECT_EQ(rt::BYTES(f), 40);
  std::vector<std::string> lines;
  long total = 0;
  rt::SET(f);
  while (rt::NEXT(f)) {
    lines.push_back(f.rec.STR.str());
    // BYTES after each NEXT is that line's length with its line end, so the lines add up to the
    // file's 40.
    total += rt::BYTES(f);
  }
  // Each line is blank-padded to 10 and the long one cut to its first 10 characters.
  EXPECT_EQ(lines, (std::vector<std::string>{"abc       ", "def       ", "this line ", "\xe9t\xe9       ",
                                             "last      "}));
  EXPECT_EQ(total, 40);
  EXPECT_EQ(rt::RECORDS(f), 5);
  f.rec.STR = "new";
  // ADD appends after last, which had no line end, so the new text joins that line.
  ASSERT_TRUE(rt::ADD(f));
  rt::CLOSE(f);
  EXPECT_EQ(slurp(p).substr(36), "lastnew\r\n");  // written clipped, ended with CRLF

  LineFile d(rt::Driver::DOS);
  d.setName(path("raw.dat"));
  ASSERT_TRUE(rt::OPEN(d));
  // A DOS record is 10 raw bytes, line ends and zero bytes included, and is read back unchanged.
  d.rec.STR = std::string_view("0123\r\n\0\xff" "89", 10);
  ASSERT_TRUE(rt::ADD(d));
  d.rec.STR = "second";
  ASSERT_TRUE(rt::ADD(d));
  rt::SET(d);
  ASSERT_TRUE(rt::NEXT(d));
  EXPECT_EQ(d.rec.STR.str(), std::string("0123\r\n\0\xff" "89", 10));
  d.rec.STR = "first";
  // PUT rewrites the first record in place, leaving two fixed 10-byte records, blank-padded.
  ASSERT_TRUE(rt::PUT(d));
  rt::CLOSE(d);
  EXPECT_EQ(slurp(path("raw.dat")), "first     second    ");
}

// Only a regular file is read as text: a FIFO (which would keep the open
// waiting for a writer), a pipe handed over as /dev/fd/N, a device that
// never ends, and a folder are refused by OPEN, the open on its own thread
// so that a reader that waits fails the test instead of hanging it.
TEST_F(Files, TheTextDriversOpenOnlyRegularFiles) {
  ASSERT_EQ(::mkfifo(path("fifo.clw").c_str(), 0644), 0);
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  struct Case {
    std::string name;
    long code;
  } cases[] = {
      {path("fifo.clw"), rt::err::FileSystem},
      {"/dev/fd/" + std::to_string(pipe[0]), rt::err::FileSystem},
      {"/dev/zero", rt::err::FileSystem},
      {dir, rt::err::NoAccess},
  };
  for (const Case& c : cases) {
    for (rt::Driver d : {rt::Driver::ASCII, rt::Driver::DOS}) {
      SCOPED_TRACE(c.name + (d == rt::Driver::ASCII ? " ASCII" : " DOS"));
      // The promise carries the OPEN's result out of the reader thread, so the wait below is
      // bounded by kWaitLimit.
      std::promise<std::pair<bool, long>> opened;
      auto result = opened.get_future();
      std::thread reader([&] {
        LineFile f(d);
        f.setName(c.name);
        bool ok = rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone);
        long code = rt::ERRORCODE();
        std::string text = rt::FILEERROR();
        rt::CLOSE(f);
        // Every FileSystem refusal must give this FILEERROR text.
        if (code == rt::err::FileSystem) {
          EXPECT_EQ(text, "not a regular file");
        }
        opened.set_value({ok, code});
      });
      // If the reader is still in its open, opening the FIFO's write end without blocking lets
      // that open return, so the join below can end.
      if (result.wait_for(kWaitLimit) != std::future_status::ready) {
        ADD_FAILURE() << "the open waited";
        ::close(::open(path("fifo.clw").c_str(), O_WRONLY | O_NONBLOCK));  // lets it go on
      }
      reader.join();
      auto [ok, code] = result.get();
      EXPECT_FALSE(ok);
      EXPECT_EQ(code, c.code);
    }
  }
  ::close(pipe[0]);
  ::close(pipe[1]);
}

// A read-only text file (no write bit, whoever runs, root included) is
// neither appended to nor emptied, and says so; CREATE over a file that may
// be written puts a new empty file in its place, keeping its mode, instead
// of emptying the old one where a reader holds it; CREATE over a FIFO is
// refused without waiting for a reader.
TEST_F(Files, TheTextDriversKeepTheReadOnlyRuleAndCreateByReplacing) {
  for (rt::Driver d : {rt::Driver::ASCII, rt::Driver::DOS}) {
    SCOPED_TRACE(d == rt::Driver::ASCII ? "ASCII" : "DOS");
    const std::string locked = path("locked.txt"), open = path("open.txt"), fifo = path("fifo.txt");
    std::ofstream(locked, std::ios::binary) << "keep\r\n";
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    LineFile f(d);
    f.setName(locked);
    // With no write bits, a read-write OPEN and CREATE are both refused with NoAccess and a
    // read-only message, and the file is untouched; a read-only OPEN still works.
    EXPECT_FALSE(rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyNone));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
    EXPECT_NE(rt::ERROR().find("read-only"), std::string::npos) << rt::ERROR();
    EXPECT_FALSE(rt::CREATE(f));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
    EXPECT_NE(rt::ERROR().find("read-only"), std::string::npos) << rt::ERROR();
    EXPECT_EQ(slurp(locked), "keep\r\n");
    ASSERT_TRUE(rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone)) << rt::ERROR();
    rt::CLOSE(f);
    // Made read-only while it is open for writing: neither added to nor emptied.
    ASSERT_EQ(::chmod(locked.c_str(), 0644), 0);
    ASSERT_TRUE(rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyAll)) << rt::ERROR();
    // The write bits go after the OPEN, so ADD and EMPTY must find the file read-only at their own
    // time.
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    f.rec.STR = "added";
    EXPECT_FALSE(rt::ADD(f));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
    EXPECT_FALSE(rt::EMPTY(f));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
    rt::CLOSE(f);
    EXPECT_EQ(slurp(locked), "keep\r\n");

    std::ofstream(open, std::ios::binary) << "old\r\n";
    ASSERT_EQ(::chmod(open.c_str(), 0640), 0);
    // A reader holds the old file open before CREATE, to show that CREATE leaves it whole.
    int reader = ::open(open.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    f.setName(open);
    ASSERT_TRUE(rt::CREATE(f)) << rt::ERROR();
    struct stat st {};
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    // The new empty file keeps the old one's 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    char was[8] = {};
    EXPECT_EQ(::pread(reader, was, sizeof was, 0), 5);  // the old file, whole
    ::close(reader);

    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    f.setName(fifo);
    // CREATE over a FIFO is refused, and the FIFO stays in place.
    EXPECT_FALSE(rt::CREATE(f));
    struct stat fst {};
    ASSERT_EQ(::lstat(fifo.c_str(), &fst), 0);
    EXPECT_TRUE(S_ISFIFO(fst.st_mode));
    fs::remove(locked);
    fs::remove(open);
    fs::remove(fifo);
  }
}

// A read that fails is an error, not the end of the file: the process's
// own memory, a regular file whose first page cannot be read, stands for
// a disk that fails.
TEST_F(Files, AFailedReadIsAnErrorNotTheEnd) {
  int probe = ::open("/proc/self/mem", O_RDONLY);
  char byte;
  // The test needs a file that opens and then fails its reads, so it is skipped when
  // /proc/self/mem does not open or its first byte can be read.
  if (probe < 0 || ::pread(probe, &byte, 1, 0) >= 0) {
    if (probe >= 0) ::close(probe);
    GTEST_SKIP() << "no file here fails its reads";
  }
  ::close(probe);
  for (rt::Driver d : {rt::Driver::ASCII, rt::Driver::DOS}) {
    LineFile f(d);
    f.setName("/proc/self/mem");
    ASSERT_TRUE(rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone)) << rt::ERROR();
    rt::SET(f);
    // NEXT must report FileSystem, not the end of the file.
    EXPECT_FALSE(rt::NEXT(f));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::FileSystem) << rt::ERROR();
    rt::CLOSE(f);
  }
}

TEST_F(Files, AnAsciiLineIsCutOnlyWhenItsTextIsLongerThanTheRecordWhateverItsEnd) {
  // The record holds 10 characters; a line end is never part of the text.
  const std::vector<std::pair<std::string, bool>> lines = {
      {"0123456789\n", false}, {"0123456789A\n", true}, {"0123456789\r\n", false},
      {"0123456789A\r\n", true}, {"0123456789AB\r\n", true}, {"0123456789A", true}};
  // A 10-character line counts as cut only with an eleventh character, whether it ends in LF, CRLF
  // or nothing.
  std::string text;
  for (const auto& [line, cut] : lines) text += line;
  std::string p = path("cut.clw");
  std::ofstream(p, std::ios::binary) << text;
  LineFile f;
  f.setName(p);
  ASSERT_TRUE(rt::OPEN(f));
  rt::SET(f);
  for (const auto& [line, cut] : lines) {
    ASSERT_TRUE(rt::NEXT(f)) << line;
    // lastLineCut tells whether the NEXT just done dropped text; the record holds the first 10
    // characters either way.
    EXPECT_EQ(rt::lastLineCut(f), cut) << line;
    EXPECT_EQ(f.rec.STR.str(), "0123456789") << line;
  }
  rt::CLOSE(f);
}

TEST_F(Files, ViewsWalkInOrderWithRangeFilterAndDeleteWithoutSkipping) {
  FileListFile f;
  f.setName(path("Filelist.tps"));
  ASSERT_TRUE(rt::OPEN(f));
  for (int pro = 1; pro <= 3; ++pro)
    for (int n = 0; n < 5; ++n) {
      rt::CLEAR(f);
      // Three PROIDs of five files each, TAG set on the odd-numbered files.
      f.rec.PROID = pro;
      f.rec.FILENAME = "f" + std::to_string(n) + ".clw";
      f.rec.TAG = n % 2;
      ASSERT_TRUE(rt::ADD(f));
    }
  rt::View v(f);
  // rangeCurrent(1) limits the view to the first key field's value in the record when SET runs,
  // here PROID 2.
  v.order(f.KFILEIDNAME).rangeCurrent(1);
  ASSERT_TRUE(rt::OPEN(v));
  f.rec.PROID = 2;
  rt::SET(v);
  std::vector<std::string> seen;
  while (rt::NEXT(v)) {
    seen.push_back(f.rec.FILENAME.clip());
    // Deleting each record as it is read must not skip the next: all five of PROID 2 are seen, and
    // ten records remain.
    ASSERT_TRUE(rt::DELETE(v));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"f0.clw", "f1.clw", "f2.clw", "f3.clw", "f4.clw"}));
  EXPECT_EQ(rt::RECORDS(f), 10);

  rt::View tagged(f);
  // Descending FILENAME then PROID, TAG 1 only: f3 and f1 of PROIDs 1 and 3 remain, four records,
  // the first being f3.clw of PROID 1.
  tagged.order({rt::Descending(f.rec.FILENAME), f.rec.PROID}).filter([&] { return f.rec.TAG == 1; });
  tagged.project(f.rec.FILENAME, f.rec.TAG, f.rec.PROID);
  ASSERT_TRUE(rt::OPEN(tagged));
  EXPECT_EQ(rt::RECORDS(tagged), 4);
  rt::SET(tagged);
  // DESCRIPTION is not projected, so NEXT leaves the value set here.
  f.rec.DESCRIPTION = "kept";
  ASSERT_TRUE(rt::NEXT(tagged));
  EXPECT_EQ(f.rec.FILENAME.clip() + "/" + std::to_string(long(f.rec.PROID)), "f3.clw/1");
  EXPECT_EQ(f.rec.DESCRIPTION.clip(), "kept");  // not projected
  std::string pos = rt::POSITION(tagged);
  ASSERT_TRUE(rt::NEXT(tagged));
  // RESET to the saved position makes NEXT read the first record again, and nothing comes before
  // it.
  rt::RESET(tagged, pos);
  ASSERT_TRUE(rt::NEXT(tagged));
  EXPECT_EQ(f.rec.FILENAME.clip() + "/" + std::to_string(long(f.rec.PROID)), "f3.clw/1");
  ASSERT_TRUE(rt::PREVIOUS(tagged) == false);
}

struct Recorder : rt::FileCallback {
  std::vector<long> ops;
  bool refuseAdd = false;
  // Logs each operation's code before it runs and its negation after; with refuseAdd it refuses
  // ADD with code T1.
  bool FUNCTIONCALLED(long op, const rt::CallbackParams&, std::string& code, std::string& msg) override {
    ops.push_back(op);
    if (refuseAdd && op == rt::fileop::Add) {
      code = "T1";
      msg = "refused";
      return false;
    }
    return true;
  }
  bool FUNCTIONDONE(long op, const rt::CallbackParams&, std::string&, std::string&) override {
    ops.push_back(-op);
    return true;
  }
};

TEST_F(Files, CallbacksSurroundOperationsAndMayRefuseThem) {
  TypeFile f;
  f.setName(path("cb.ltf"));
  ASSERT_TRUE(rt::OPEN(f));
  Recorder r;
  rt::CALLBACK(f, &r);
  addType(f, "a");
  ASSERT_TRUE(rt::PUT(f));
  ASSERT_TRUE(rt::DELETE(f));
  // ADD, PUT and DELETE, each with its before and after call.
  EXPECT_EQ(r.ops, (std::vector<long>{1, -1, 30, -30, 11, -11}));
  r.refuseAdd = true;
  EXPECT_FALSE(rt::ADD(f));
  // The refusal surfaces as FileSystem with the callback's code as FILEERRORCODE, and no record is
  // added.
  EXPECT_EQ(rt::ERRORCODE(), rt::err::FileSystem);
  EXPECT_EQ(rt::FILEERRORCODE(), "T1");
  EXPECT_EQ(rt::RECORDS(f), 0);
  // Passing true takes the callback off, so later operations are not reported.
  rt::CALLBACK(f, &r, true);
  r.ops.clear();
  r.refuseAdd = false;
  addType(f, "b");
  EXPECT_TRUE(r.ops.empty());
}

// One TypeFile per thread, reached through -> and *.
rt::Threaded<TypeFile> LANGFILE;

TEST_F(Files, ThreadFilesHaveOneInstancePerThreadClosedAtItsEnd) {
  std::string p = path("thread.ltf");
  LANGFILE->setName(p);
  ASSERT_TRUE(rt::OPEN(*LANGFILE, 0x12));
  TypeFile* mine = &*LANGFILE;
  TypeFile* theirs = nullptr;
  bool theirOpen = true;
  // A started thread sees its own instance, distinct from the main thread's and not open.
  long t = rt::START([&](const std::vector<std::string>&) {
    theirs = &*LANGFILE;
    theirOpen = LANGFILE->isOpen();
    LANGFILE->setName(p);
  });
  ASSERT_TRUE(rt::joinThread(t));
  EXPECT_NE(theirs, mine);
  EXPECT_FALSE(theirOpen);
  rt::CLOSE(*LANGFILE);
  // A thread that ends with its instance open releases the file.
  t = rt::START([&](const std::vector<std::string>&) {
    LANGFILE->setName(p);
    rt::OPEN(*LANGFILE, 0x12);
  });
  ASSERT_TRUE(rt::joinThread(t));
  // The thread ended with its instance open in mode 0x12; this OPEN in the same mode succeeding
  // shows that its end released the file.
  EXPECT_TRUE(rt::OPEN(*LANGFILE, 0x12)) << rt::ERROR();
  rt::CLOSE(*LANGFILE);
}

}  // namespace
