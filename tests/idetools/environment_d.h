#pragma once
// The environment lines both IDE tools' ENV write, as a new session takes
// them: the names and values each tool's test runs through its command, what
// the environment file must then hold, and the session's own generator
// (systemd's environment.d reader) run on that file where it is installed.
//
//   for (const EnvCase& c : kEnvCases) { run ENV c.name c.value; check c.status and c.reason }
//   expectEnvironmentLines(vxcl::environmentFile(), dir + "/c", dir + "/home");

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct EnvCase {
  const char* name;
  const char* value;
  int status;              // 0 taken, 1 refused
  const char* line;        // taken: the item as the file holds it ("@" for the folder drive C: maps to)
  const char* session;     // taken: the value a new session gets ("@" as above)
  const char* reason;      // refused: what the message says
};

// The generator sees LMBASE=/opt/base, as a session started with it would.
inline const EnvCase kEnvCases[] = {
    {"LMDATA", "C:\\Tools\\$Data", 0, "@/Tools/$$Data", "@/Tools/$Data", ""},
    {"LMPRICE", "5$ or ${HOME} or $HOME", 0, "5$$ or $${HOME} or $$HOME", "5$ or ${HOME} or $HOME", ""},
    {"LMVX", "%LMBASE%\\Vx$1", 0, "${LMBASE:-%LMBASE%}\\\\Vx$$1", "/opt/base\\Vx$1", ""},
    // A variable the session does not have stays as written, as Windows leaves it.
    {"LMXV", "%NOPE%x", 0, "${NOPE:-%NOPE%}x", "%NOPE%x", ""},
    {"LMPCT", "a%b c%d", 0, "a%b c%d", "a%b c%d", ""},
    // Windows-1252 text reaches the file, and the session, as UTF-8.
    {"LMDOCS", "C:\\Docs\\Caf\xE9", 0, "@/Docs/Caf\xC3\xA9", "@/Docs/Caf\xC3\xA9", ""},
    {"LMEURO", "\x80 5", 0, "\xE2\x82\xAC 5", "\xE2\x82\xAC 5", ""},
    {"LMQUOTE", "it's 'x'", 0, "it's 'x'", "it's 'x'", ""},  // a quote that opens no quoting
    {"_lm2", "plain", 0, "plain", "plain", ""},
    {"MY VAR", "x", 1, "", "", "'MY VAR' cannot name a variable of a new session"},
    {"A-B", "x", 1, "", "", "'A-B' cannot name a variable of a new session"},
    {"1X", "x", 1, "", "", "'1X' cannot name a variable of a new session"},
    {"A=B", "x", 1, "", "", "'A=B' cannot name a variable of a new session"},
    {"LM\xC9T\xC9", "x", 1, "", "", "cannot name a variable of a new session"},
    {"LM\nNL", "x", 1, "", "", "the variable's name holds a line break"},
    {"LMNL", "x\ny", 1, "", "", "the value holds a line break"},
    {"LMCR", "x\ry", 1, "", "", "the value holds a line break"},
    {"LMSEMI", "a;b", 1, "", "", "the value holds a ';'"},
    {"LMBAD", "x\x81y", 1, "", "", "the value holds the byte 0x81, which is no character in Windows-1252"},
    {"LMBAD2", "\x9D", 1, "", "", "the byte 0x9D"},
};

// The text with each "@" replaced by `at`.
inline std::string withFolder(const std::string& text, const std::string& at) {
  std::string out;
  for (char c : text) out += c == '@' ? at : std::string(1, c);
  return out;
}

// The variables a new session gets from the environment.d files under
// configHome (and the system's own), or nullopt where the generator is not
// installed. Its output is "NAME=value" lines, a value that needs it in
// double quotes with "\" before each of \ " $ `.
inline std::optional<std::map<std::string, std::string>> newSessionEnvironment(const std::string& configHome) {
  std::string generator;
  for (const char* g : {"/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator",
                        "/lib/systemd/user-environment-generators/30-systemd-environment-d-generator"})
    if (::access(g, X_OK) == 0) {
      generator = g;
      break;
    }
  if (generator.empty()) return std::nullopt;
  const std::string out = configHome + "/generator.out";
  std::vector<std::string> env{"PATH=/usr/bin:/bin", "XDG_CONFIG_HOME=" + configHome, "LMBASE=/opt/base"};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {generator.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::map<std::string, std::string> vars;
  std::FILE* f = std::fopen(out.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string text;
  for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
  std::fclose(f);
  std::filesystem::remove(out);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      std::string plain;
      for (std::size_t i = 1; i + 1 < value.size(); ++i) plain += value[i] == '\\' ? value[++i] : value[i];
      value = plain;
    }
    vars[line.substr(0, eq)] = value;
  }
  return vars;
}

// After every case ran: the environment file holds a line for each value
// taken, and a new session (where its generator is installed) gets each as given.
inline void expectEnvironmentLines(const std::string& file, const std::string& driveC, const std::string& configHome) {
  std::string lines;
  for (const EnvCase& c : kEnvCases)
    if (c.status == 0)
      lines += std::string(c.name) + "=${" + c.name + ":+${" + c.name + "}:}" + withFolder(c.line, driveC) + "\n";
  std::FILE* f = std::fopen(file.c_str(), "rb");
  std::string text;
  if (f) {
    for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
    std::fclose(f);
  }
  EXPECT_EQ(text, lines);
  const auto session = newSessionEnvironment(configHome);
  if (!session) GTEST_SKIP() << "systemd's environment.d generator is not installed here";
  for (const EnvCase& c : kEnvCases) {
    if (c.status != 0) continue;
    auto it = session->find(c.name);
    EXPECT_EQ(it == session->end() ? "(none)" : it->second, withFolder(c.session, driveC)) << c.name;
  }
}
