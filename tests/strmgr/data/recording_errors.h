// An error manager for tests: keeps the texts it would show and answers OK.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/abc/errors.h"
#include "platform/rt/equates.h"

struct RecordingErrors : abc::ErrorClass {
  std::vector<std::string> shown;
  RecordingErrors() { Init(); }
  long MessageBox(long, std::string_view text, std::optional<std::string_view>, std::optional<std::string_view>, long,
                  long, long) override {
    shown.emplace_back(text);
    return rt::BUTTON_OK;
  }
};
