/*
 * Runs every test, each in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include "support/test_folders.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TestFolders::install();
  return RUN_ALL_TESTS();
}
