/*
 * Checks the registry calls of this platform layer against Windows behaviour: values keep their
 * type and exact bytes across handles, key and value names match in any case, and missing keys,
 * bad paths, short buffers and closed handles give the Windows error codes. Stores that cannot be
 * read or written leave the store file unchanged, and writes from several threads all reach the
 * file. The Registry fixture's set and query helpers wrap the byte-level calls. Each test runs in
 * a TempFolderTest folder, whose store file registryFile() names.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/win/registry.h"
#include "platform/win/system.h"
#include "platform/win/userfolder.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

namespace {

using namespace win;

class Registry : public TempFolderTest {
 protected:
  // Passes exactly the string's bytes, so a trailing NUL counts in the size: std::string("old\0",
  // 4) stores 4 bytes, while "abc" stores 3 with no NUL.
  static DWORD set(HKEY k, const char* name, DWORD type, const std::string& bytes) {
    return static_cast<DWORD>(RegSetValueExA(k, name, 0, type, reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<DWORD>(bytes.size())));
  }
  // (result, type, bytes)
  static std::tuple<DWORD, DWORD, std::string> query(HKEY k, const char* name) {
    // Two calls: the first, with a null buffer, only fills size; the second reads into a string of
    // exactly that size. If the first fails, the code comes back with no bytes and whatever type
    // stands, 99 if the call left it unset.
    DWORD type = 99, size = 0;
    DWORD rc = static_cast<DWORD>(RegQueryValueExA(k, name, nullptr, &type, nullptr, &size));
    if (rc != ERROR_SUCCESS) return {rc, type, {}};
    std::string data(size, '?');
    rc = static_cast<DWORD>(
        RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<unsigned char*>(data.data()), &size));
    return {rc, type, data};
  }
};

TEST_F(Registry, ValuesKeepTheirTypeAndBytesAcrossOpens) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Vemranox\\Test", &k), 0);
  // A zero byte in the middle and a set high bit check that DWORD data round-trips as raw bytes.
  const std::string dword("\x01\x02\x00\x80", 4);
  EXPECT_EQ(set(k, "Path", REG_SZ, std::string("C:\\a;b\0", 7)), 0u);
  EXPECT_EQ(set(k, "Expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9)), 0u);
  EXPECT_EQ(set(k, "Count", REG_DWORD, dword), 0u);
  EXPECT_EQ(set(k, "NoNul", REG_SZ, "abc"), 0u);        // kept without a NUL
  EXPECT_EQ(set(k, "", REG_SZ, std::string("dflt\0", 5)), 0u);  // the default value
  EXPECT_EQ(set(k, "Quote", REG_SZ, std::string("a\"b\\c\n\0", 7)), 0u);
  ASSERT_EQ(RegCloseKey(k), 0);

  // Another handle, another case: the same key.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\vemranox\\test", 0, KEY_READ, &k), 0);
  EXPECT_EQ(query(k, "path"), std::make_tuple(0u, REG_SZ, std::string("C:\\a;b\0", 7)));
  EXPECT_EQ(query(k, "Expand"), std::make_tuple(0u, REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9)));
  EXPECT_EQ(query(k, "Count"), std::make_tuple(0u, REG_DWORD, dword));
  EXPECT_EQ(query(k, "NoNul"), std::make_tuple(0u, REG_SZ, std::string("abc")));
  // A null name reads the default value, which was written under the empty name "".
  EXPECT_EQ(query(k, nullptr), std::make_tuple(0u, REG_SZ, std::string("dflt\0", 5)));
  EXPECT_EQ(query(k, "Quote"), std::make_tuple(0u, REG_SZ, std::string("a\"b\\c\n\0", 7)));
  EXPECT_EQ(std::get<0>(query(k, "Missing")), ERROR_FILE_NOT_FOUND);

  // Replacing a value may change its type.
  EXPECT_EQ(set(k, "Path", REG_EXPAND_SZ, std::string("x\0", 2)), 0u);
  EXPECT_EQ(query(k, "Path"), std::make_tuple(0u, REG_EXPAND_SZ, std::string("x\0", 2)));
  EXPECT_EQ(RegCloseKey(k), 0);
  // The handle is already closed, so a second close fails instead of succeeding silently.
  EXPECT_EQ(RegCloseKey(k), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
}

TEST_F(Registry, WindowsResultsForSizesKeysAndHandles) {
  HKEY k;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", 0, KEY_READ, &k),
            static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "\\SOFTWARE", 0, KEY_READ, &k),
            static_cast<LSTATUS>(ERROR_BAD_PATHNAME));
  // The trailing backslash is accepted, and both A and A\B are created in one call.
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A\\B\\", &k), 0);
  EXPECT_EQ(set(k, "V", REG_SZ, std::string("hello\0", 6)), 0u);
  // A short buffer: ERROR_MORE_DATA and the size needed, the buffer untouched.
  char buf[4] = {'x', 'x', 'x', 'x'};
  DWORD size = sizeof buf, type = 0;
  EXPECT_EQ(RegQueryValueExA(k, "V", nullptr, &type, reinterpret_cast<unsigned char*>(buf), &size),
            static_cast<LSTATUS>(ERROR_MORE_DATA));
  // Six is "hello" plus its NUL, reported even though only 4 bytes fit.
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::string(buf, 4), "xxxx");
  RegCloseKey(k);
  // Every level was created; a sub-key opens relative to an open key.
  HKEY a, b;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\a", 0, KEY_READ, &a), 0);
  ASSERT_EQ(RegOpenKeyExA(a, "b", 0, KEY_READ, &b), 0);
  EXPECT_EQ(std::get<2>(query(b, "V")), std::string("hello\0", 6));
  RegCloseKey(a);
  RegCloseKey(b);
  // b was closed just above, so even a size-only query on it fails.
  EXPECT_EQ(RegQueryValueExA(b, "V", nullptr, nullptr, nullptr, &size), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
  // The two roots are separate key trees.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\A", 0, KEY_READ, &k),
            static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Registry, NewStoreHasShortShellFoldersAndAnUnreadableOneIsNotOverwritten) {
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kShellFoldersKey, 0, KEY_READ, &k), 0);
  auto [rc, type, docs] = query(k, "Common Documents");
  EXPECT_EQ(rc, 0u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(docs.substr(0, 3), "C:\\");
  // The value minus its NUL, plus the 15 characters of the suffix, must fit in 52. For example, a
  // 20-byte value gives 19 + 15 = 34.
  EXPECT_LE(docs.size() - 1 + std::strlen("\\Vemranox\\VXEnv"), 52u);
  RegCloseKey(k);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_READ, &k), 0);
  EXPECT_EQ(std::get<0>(query(k, "AppData")), 0u);
  RegCloseKey(k);

  // The registry refuses to load this text. Creating a key or setting a value then fails with
  // ERROR_BADDB, and the file stays byte for byte as written, while the key it could parse still
  // opens.
  const std::string bad = "LM registry 1\n[HKEY_CURRENT_USER\\X]\n\"v\"=dword:12\n";
  writeFile(registryFile(), bad);
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Y", &k), static_cast<LSTATUS>(ERROR_BADDB));
  EXPECT_EQ(readFile(registryFile()), bad);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "X", 0, KEY_READ, &k), 0);  // what could be read is read
  EXPECT_EQ(set(k, "w", REG_SZ, std::string("1\0", 2)), static_cast<DWORD>(ERROR_BADDB));
  EXPECT_EQ(readFile(registryFile()), bad);
  RegCloseKey(k);
}

// A change that cannot be written says why, and the store stays as it was:
// a read-only store (for root too) is no permission, a full disk is a full
// disk. 1009 is left to a store that cannot be read (above).
TEST_F(Registry, AChangeThatCannotBeWrittenSaysWhy) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Kept", &k), 0);
  ASSERT_EQ(set(k, "v", REG_SZ, std::string("old\0", 4)), 0u);
  const std::string before = readFile(registryFile());
  // With only the owner's read bit left, the write is refused with ERROR_ACCESS_DENIED, and the
  // earlier text must survive untouched.
  std::filesystem::permissions(registryFile(), std::filesystem::perms::owner_read);
  EXPECT_EQ(set(k, "v", REG_SZ, std::string("new\0", 4)), ERROR_ACCESS_DENIED);
  EXPECT_EQ(readFile(registryFile()), before);
  RegCloseKey(k);

  // A 64k disk mounted over the user folder. Without root it cannot be mounted, and the rest of
  // the test is skipped.
  SmallDisk disk(userFolder(), "64k");
  if (!disk.mounted()) GTEST_SKIP() << "a small disk needs root to be mounted";
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Kept", &k), 0);
  const std::string fresh = readFile(registryFile());
  disk.fill(0);
  // 8192 bytes plus a NUL cannot fit once the disk is filled. The store must still read as it did
  // before the attempt.
  EXPECT_EQ(set(k, "v", REG_SZ, std::string(8192, 'x') + '\0'), ERROR_DISK_FULL);
  EXPECT_EQ(readFile(registryFile()), fresh);
  RegCloseKey(k);
}

TEST_F(Registry, WritersOnSeveralThreadsLoseNothing) {
  std::vector<std::thread> threads;
  // Four threads each write 10 distinct names (v0_0 to v3_9) under one key, so the parsed file
  // must hold 4 × 10 = 40 values if no write overwrote another's.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      HKEY k;
      ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Race", &k), 0);
      for (int i = 0; i < 10; ++i) {
        std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
        DWORD n = static_cast<DWORD>(i);
        RegSetValueExA(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const unsigned char*>(&n), 4);
      }
      RegCloseKey(k);
    });
  for (auto& th : threads) th.join();
  RegistryText text = parseRegistry(readFile(registryFile()));
  ASSERT_TRUE(text.ok);
  std::size_t values = 0;
  for (const auto& k : text.keys)
    if (k.path == "HKEY_CURRENT_USER\\Software\\Race") values = k.values.size();
  EXPECT_EQ(values, 40u);
}

TEST_F(Registry, SystemServices) {
  char windows[512];
  // The Windows folder maps to the test folder's home. A 2-byte buffer is too small, so the call
  // returns the size needed, n + 1 for the NUL.
  UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  EXPECT_EQ(std::string(windows, n), dir + "/home");
  EXPECT_EQ(GetWindowsDirectoryA(windows, 2), n + 1);
  // A clear high bit marks the NT family, and the low byte gives major version 6.
  EXPECT_EQ(GetVersion() & 0x80000000u, 0u);  // the NT family
  EXPECT_EQ(GetVersion() & 0xFF, 6u);
  BOOL drag = 1;
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &drag, 0));
  EXPECT_EQ(drag, 0);
  // The set call reports success, but the following get shows the setting still 0.
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, 1, nullptr, SPIF_SENDCHANGE | SPIF_UPDATEINIFILE));
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &drag, 0));
  EXPECT_EQ(drag, 0);  // nothing was kept
}

}  // namespace
