#include <gtest/gtest.h>

#include <filesystem>

#include "idetools/environment_d.h"
#include "idetools/vxcl/envvar.h"
#include "platform/win/registry.h"
#include "vxcl_fixture.h"

namespace {

constexpr const char* kKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

struct Value {
  win::DWORD type = win::REG_NONE;
  std::string data;
};

Value readValue(const char* name) {
  Value v;
  win::HKEY key;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, kKey, 0, win::KEY_QUERY_VALUE, &key) != 0) return v;
  win::DWORD size = 0;
  if (win::RegQueryValueExA(key, name, nullptr, &v.type, nullptr, &size) == 0) {
    v.data.resize(size);
    win::RegQueryValueExA(key, name, nullptr, &v.type, reinterpret_cast<unsigned char*>(v.data.data()), &size);
  }
  win::RegCloseKey(key);
  return v;
}

void writeValue(const char* name, win::DWORD type, const std::string& data) {
  win::HKEY key;
  ASSERT_EQ(win::RegCreateKeyA(win::HKEY_LOCAL_MACHINE, kKey, &key), 0);
  win::RegSetValueExA(key, name, 0, type, reinterpret_cast<const unsigned char*>(data.c_str()),
                      static_cast<win::DWORD>(data.size() + 1));
  win::RegCloseKey(key);
}

TEST_F(VxclTest, EnvKeepsALongExpandableValueWholeAndAddsAnItemOnce) {
  std::string path = "%SystemRoot%\\system32";
  while (path.size() < 6000) path += ";C:\\Tools\\Folder" + std::to_string(path.size());
  writeValue("Path", win::REG_EXPAND_SZ, path);
  EXPECT_EQ(vxcl({"ENV", "PATH", "C:\\Vx Lib"}), 0);
  Value v = readValue("Path");
  EXPECT_EQ(v.type, win::REG_EXPAND_SZ);
  EXPECT_EQ(v.data, path + ";C:\\Vx Lib" + std::string(1, '\0'));
  // The same item in another case, or an item that only starts like one, is no news.
  EXPECT_EQ(vxcl({"ENVIRONMENT", "path", "c:\\vx lib"}), 0);
  EXPECT_EQ(readValue("Path").data, v.data);
  EXPECT_EQ(vxcl({"ENV", "PATH", "C:\\Tools"}), 0);
  EXPECT_EQ(readValue("Path").data, path + ";C:\\Vx Lib;C:\\Tools" + std::string(1, '\0'));
  // New sessions here see it through the per-user environment file.
  EXPECT_EQ(readFile(vxcl::environmentFile()),
            "PATH=${PATH:+${PATH}:}" + dir + "/c/Vx Lib:" + dir + "/c/Tools\n");
}

TEST_F(VxclTest, EnvMakesNewVariablesAsTextAndRefusesABlankName) {
  EXPECT_EQ(vxcl({"ENV", "VXLEVEL", "5"}), 0);
  Value v = readValue("VXLEVEL");
  EXPECT_EQ(v.type, win::REG_SZ);
  EXPECT_EQ(v.data, std::string("5", 2));
  EXPECT_EQ(vxcl({"ENV", "VXHOME", "%ProgramFiles%\\Vx"}), 0);
  EXPECT_EQ(readValue("VXHOME").type, win::REG_EXPAND_SZ);
  EXPECT_EQ(vxcl({"ENV", "", "C:\\X"}), 2);
  EXPECT_EQ(readValue("").type, win::REG_NONE);
  EXPECT_EQ(captions(), (std::vector<std::string>{"Environment Variable"}));
}

TEST_F(VxclTest, EnvThatCannotWriteTheEnvironmentFileChangesNothing) {
  // A file where the environment file's folder should be stands in for a full disk.
  const std::string folder = std::filesystem::path(vxcl::environmentFile()).parent_path().string();
  writeFile(folder, "");
  EXPECT_EQ(vxcl({"ENV", "VXNEW", "C:\\X"}), 1);
  EXPECT_EQ(readValue("VXNEW").type, win::REG_NONE);
  EXPECT_EQ(captions(), (std::vector<std::string>{"Environment Variable"}));
  // A damaged registry store refuses the value: the environment file is put back (here: never made).
  std::filesystem::remove(folder);
  const std::string damaged = std::string("LM registry 1\n[HKEY_LOCAL_MACHINE\\") + kKey + "]\n\"PATH\"=zz:\"\x01garbage\n";
  writeFile(dir + "/home/registry.reg", damaged);
  EXPECT_EQ(vxcl({"ENV", "VXNEW", "C:\\X"}), 1);
  EXPECT_EQ(readFile(dir + "/home/registry.reg"), damaged);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// A line an earlier version wrote in Windows-1252 would make a new session
// drop the whole file: the next change writes it in UTF-8.
TEST_F(VxclTest, EnvWritesAWindows1252LineOfTheFileInUtf8) {
  writeFile(vxcl::environmentFile(), "DOCS=${DOCS:+${DOCS}:}/x/Caf\xE9\nTOOLS_HOME=/opt/tools\n");
  EXPECT_EQ(vxcl({"ENV", "MYPATH", "C:\\Bin"}), 0);
  EXPECT_EQ(readFile(vxcl::environmentFile()), "DOCS=${DOCS:+${DOCS}:}/x/Caf\xC3\xA9\nTOOLS_HOME=/opt/tools\n"
                                               "MYPATH=${MYPATH:+${MYPATH}:}" + dir + "/c/Bin\n");
}

TEST_F(VxclTest, EnvOnTheOlderFamilyAppendsASetLineToAutoExec) {
  setEnv("LM_WIN9X", "1");
  const std::string start =
      "@ECHO OFF\r\nREM SET PATH=C:\\VX\r\nSET PATHEXT=C:\\VX\r\nset path=c:\\dos;%PATH%\r\n";
  writeFile(dir + "/c/AutoExec.Bat", start);
  EXPECT_EQ(vxcl({"ENV", "Path", "C:\\Vx"}), 0);
  const std::string added = start + "SET PATH=C:\\VX;%PATH%\r\n";
  EXPECT_EQ(readFile(dir + "/c/AutoExec.Bat"), added);
  EXPECT_EQ(vxcl({"ENV", "PATH", "C:\\DOS"}), 0);
  EXPECT_EQ(vxcl({"ENV", "PATH", "c:\\vx"}), 0);
  EXPECT_EQ(readFile(dir + "/c/AutoExec.Bat"), added);
  EXPECT_EQ(readValue("PATH").type, win::REG_NONE) << "the registry is not the older family's";
}

// The registry keeps each value as given; the environment file holds it so
// that a new session gets the same; a name no session can take, or a line
// break, is refused with its reason and leaves both as they were.
TEST_F(VxclTest, EnvWritesWhatANewSessionReadsAsGivenAndRefusesWhatItCannotHold) {
  for (const EnvCase& c : kEnvCases) {
    SCOPED_TRACE(c.name);
    const std::size_t shown = boxes->calls().size();
    EXPECT_EQ(vxcl({"ENV", c.name, c.value}), c.status);
    if (c.status == 0) {
      EXPECT_EQ(readValue(c.name).data, std::string(c.value) + '\0');
      EXPECT_EQ(boxes->calls().size(), shown);
    } else {
      EXPECT_EQ(readValue(c.name).type, win::REG_NONE);
      ASSERT_EQ(boxes->calls().size(), shown + 1);
      EXPECT_NE(boxes->calls().back().text.find(c.reason), std::string::npos) << boxes->calls().back().text;
    }
  }
  expectEnvironmentLines(vxcl::environmentFile(), dir + "/c", dir + "/home");
}

}  // namespace
