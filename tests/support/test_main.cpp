#include <gtest/gtest.h>

#include "platform/rt/command.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  rt::setCommandLine(argc, argv);
  return RUN_ALL_TESTS();
}
