// zevrin: the command runner (see zevrin.h).
//
//   zevrin WORD [P1 [P2 [P3 [P4]]]]
//   zevrin INI [file [remove]]
//   zevrin --help | --version | WORD --help
//
// On the desktop when there is a display; headless otherwise (LM_BACKEND=headless),
// where each box is answered with its default button and its text goes to
// the standard error.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "idetools/zevrin/zevrin.h"
#include "platform/rt/message.h"
#include "platform/win/chars.h"
#ifdef LM_ZEVRIN_X11
#include "platform/win/x11window.h"
#endif
#ifdef LM_ZEVRIN_DESKTOP
#include "platform/qt/desktop.h"
#else
#include "platform/rt/program.h"
#endif

namespace {

class StandardErrorResponder : public rt::Responder {
 public:
  rt::DialogAnswer answer(const rt::DialogRequest& r) override {
    if (r.kind == rt::DialogKind::Message || r.kind == rt::DialogKind::Stop) {
      // Only the box's own line breaks ('|') start a line: one a name brought in is written escaped.
      std::string text = win::escapeForLine(r.text);
      for (char& c : text)
        if (c == '|') c = '\n';
      std::fprintf(stderr, "zevrin: %s%s%s\n", win::escapeForLine(r.caption.value_or("")).c_str(),
                   r.caption ? ": " : "", text.c_str());
    }
    return rt::defaultAnswer(r);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto asks = [&](std::size_t i, const char* a, const char* b) { return args.size() > i && (args[i] == a || args[i] == b); };
  if (asks(0, "--help", "-h")) {
    std::printf("%s", zevrin::usageText().c_str());
    return 0;
  }
  if (asks(0, "--version", "-V")) {
    std::printf("zevrin 2.12\n");
    return 0;
  }
  if (asks(1, "--help", "-h") && !zevrin::usageText(args[0]).empty()) {
    std::printf("%s", zevrin::usageText(args[0]).c_str());
    return 0;
  }
#ifdef LM_ZEVRIN_X11
  win::addWindowProvider(win::x11WindowProvider(), win::kX11WindowRank);
#endif
  auto program = [args] {
    zevrin::Run run;
    return run.RunZevrinCommands(args);
  };
#ifdef LM_ZEVRIN_DESKTOP
  if (!qtui::desktopChosen()) rt::setResponder(std::make_shared<StandardErrorResponder>());
  return qtui::runProgram(argc, argv, {}, program);
#else
  rt::setResponder(std::make_shared<StandardErrorResponder>());
  return rt::runProgram(argc, argv, {}, program);
#endif
}
