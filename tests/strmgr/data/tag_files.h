#pragma once
// The tag files in a fresh folder, read and written as one user, with the
// library's error manager recording what it would show.

#include "strmgr/data/datamanagers.h"
#include "strmgr/data/recording_errors.h"
#include "strmgr/data/tags.h"
#include "support/temp_folder.h"

class TagFilesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    lm::DllErrorsRef = &errors;
    lm::InitDataFiles();
    lm::USRTAG_(&user);
  }
  void TearDown() override {
    lm::USRTAG_(nullptr);
    lm::KillDataFiles();
    lm::DllErrorsRef = nullptr;
    lm::SHUTDOWNTAG_PTRM();
    lm::SHUTDOWNTAG_POSM();
    TempFolderTest::TearDown();
  }
  rt::LONG user = 1;
  RecordingErrors errors;
};
