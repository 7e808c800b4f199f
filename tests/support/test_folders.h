#pragma once
// Every test of a program runs in a fresh temporary folder of its own, its
// current folder while it runs, with LM_HOME inside it; the folders go when
// the program ends. A test that writes a file by a relative name, or a thread
// that writes after its test has ended, then never reaches the folder the
// program was started in (the checkout, when run from there) nor the user's
// own folders. TempFolderTest makes a folder of its own inside it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class TestFolders : public testing::EmptyTestEventListener {
 public:
  // Installs the folders for every test RUN_ALL_TESTS runs.
  static void install() { testing::UnitTest::GetInstance()->listeners().Append(new TestFolders); }

 private:
  void OnTestProgramStart(const testing::UnitTest&) override {
    startedIn_ = std::filesystem::current_path();
    if (const char* home = std::getenv("LM_HOME")) oldHome_ = home;
    root_ = makeFolder(std::filesystem::temp_directory_path() / "lmtestsXXXXXX");
    enter(root_);
  }
  void OnTestStart(const testing::TestInfo&) override { enter(test_ = makeFolder(root_ / "testXXXXXX")); }
  void OnTestEnd(const testing::TestInfo&) override {
    enter(root_);
    std::error_code ec;
    std::filesystem::remove_all(test_, ec);
  }
  void OnTestProgramEnd(const testing::UnitTest&) override {
    std::filesystem::current_path(startedIn_);
    if (oldHome_)
      ::setenv("LM_HOME", oldHome_->c_str(), 1);
    else
      ::unsetenv("LM_HOME");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  static std::filesystem::path makeFolder(const std::filesystem::path& pattern) {
    std::string name = pattern.string();
    if (!::mkdtemp(name.data())) {
      std::perror(name.c_str());
      std::abort();
    }
    return name;
  }
  static void enter(const std::filesystem::path& folder) {
    std::filesystem::current_path(folder);
    ::setenv("LM_HOME", (folder / "home").c_str(), 1);
  }

  std::filesystem::path startedIn_, root_, test_;
  std::optional<std::string> oldHome_;
};
