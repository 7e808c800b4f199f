/*
 * Gives each fixture that derives from it a fresh folder, made by mkdtemp under the system's
 * temporary folder, makes that folder current and points LM_HOME at its home subfolder. TearDown
 * puts back the old current folder first and then every variable changed through setEnv, and only
 * then deletes the folder with all it holds.
 */
#pragma once
// A fresh folder per test, current while the test runs, with LM_HOME pointing
// into it so that nothing reaches the user's own folders. Environment
// variables set through setEnv are put back afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

class TempFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lmtestXXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    setEnv("LM_HOME", dir + "/home");
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd_);
    for (const auto& [name, value] : savedEnv_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::filesystem::remove_all(dir);
  }
  void setEnv(const std::string& name, const std::optional<std::string>& value) {
    // Only the first call for a name records a value, so TearDown restores the one from before the
    // test, or unsets the name if it was unset then.
    if (!savedEnv_.count(name)) {
      const char* v = std::getenv(name.c_str());
      savedEnv_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  static void writeFile(const std::string& path, const std::string& bytes) {
    auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, and no folder is made for it.
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened reads as an empty string.
    s << in.rdbuf();
    return s.str();
  }

  std::string dir;

 private:
  std::filesystem::path oldCwd_;
  std::map<std::string, std::optional<std::string>> savedEnv_;
};
