/*
 * Checks runProgram, which loads the given libraries in order and runs main as runtime thread 1.
 * Every runtime thread, including one from START, runs each library's start step in library order
 * before its body and the end steps in reverse after it. The libraries are then unloaded in
 * reverse. A Halt thrown from a load or from main becomes the exit code. Only one run may hold
 * thread 1 at a time. An optional serving function keeps the calling thread while main runs on
 * another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/command.h"
#include "platform/rt/program.h"
#include "platform/rt/thread.h"

namespace {

// Records every library step with the runtime thread it ran on.
struct Log {
  // Guards lines, because thread 2's steps are added from another system thread.
  std::mutex mu;
  std::vector<std::string> lines;
  void add(const std::string& s) {
    std::lock_guard lock(mu);
    lines.push_back(s);
  }
  // The steps capture this, so the Log must outlive every run that uses its libraries.
  rt::Library library(const std::string& name) {
    return {name, [this, name] { add("load " + name); }, [this, name] { add("unload " + name); },
            [this, name] { add("start " + name + " " + std::to_string(rt::THREAD())); },
            [this, name] { add("end " + name + " " + std::to_string(rt::THREAD())); }};
  }
};

TEST(Program, LibrariesLoadInOrderAndEveryThreadRunsTheirStepsInOrder) {
  Log log;
  char arg0[] = "prog", arg1[] = "file.ltf", arg2[] = "/lang=deu";
  char* argv[] = {arg0, arg1, arg2};
  // COMMAND("1") gives the first argument after the program name, and COMMAND("/lang") gives the
  // text after "=", here "deu".
  int code = rt::runProgram(3, argv, {log.library("f"), log.library("u")}, [&] {
    log.add("main " + std::to_string(rt::THREAD()) + " " + rt::COMMAND("1") + " " + rt::COMMAND("/lang"));
    long t = rt::START([&](const std::vector<std::string>&) { log.add("proc " + std::to_string(rt::THREAD())); });
    EXPECT_TRUE(rt::joinThread(t));
    return 4;
  });
  EXPECT_EQ(code, 4);
  // Thread 2's steps nest inside thread 1's: start f, start u, body, end u, end f. Unloading
  // mirrors loading.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"load f", "load u", "start f 1", "start u 1", "main 1 file.ltf deu",
                                                 "start f 2", "start u 2", "proc 2", "end u 2", "end f 2", "end u 1",
                                                 "end f 1", "unload u", "unload f"}));
  // The steps lived only as long as the run.
  log.lines.clear();
  // A thread started after the run has ended runs no library step.
  long t = rt::START([](const std::vector<std::string>&) {});
  EXPECT_TRUE(rt::joinThread(t));
  EXPECT_TRUE(log.lines.empty());
}

TEST(Program, HaltBecomesTheExitCode) {
  struct Case {
    const char* what;
    bool haltInLoad;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"halt in main", false,
       {"load a", "load b", "start a 1", "start b 1", "end b 1", "end a 1", "unload b", "unload a"}},
      // The library already loaded is unloaded; nothing else runs.
      {"halt in a load", true, {"load a", "unload a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    rt::Library b = log.library("b");
    // Makes b's load halt, so a has already loaded and b has not.
    if (c.haltInLoad) b.load = [] { throw rt::Halt{9}; };
    // The exit code comes from Halt's value, whether the Halt is thrown from a load or from main.
    int code = rt::runProgram(0, nullptr, {log.library("a"), b}, []() -> int { throw rt::Halt{9}; });
    EXPECT_EQ(code, 9);
    EXPECT_EQ(log.lines, c.expected);
  }
}

TEST(Program, ThreadOneBelongsToOneThreadAtATime) {
  std::mutex mu;
  std::condition_variable cv;
  bool inside = false, done = false;
  std::thread other([&] {
    rt::runProgram(0, nullptr, {}, [&] {
      std::unique_lock lock(mu);
      inside = true;
      cv.notify_all();
      cv.wait(lock, [&] { return done; });
      return 0;
    });
  });
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return inside; });
  }
  // The other thread is still inside its run, so this second run is refused with a logic_error.
  EXPECT_THROW(rt::runProgram(0, nullptr, {}, [] { return 0; }), std::logic_error);
  {
    std::lock_guard lock(mu);
    done = true;
  }
  cv.notify_all();
  other.join();
  // Given back at the end of the run.
  EXPECT_EQ(rt::runProgram(0, nullptr, {}, [] { return rt::THREAD() == 1 ? 0 : 1; }), 0);
}

// A desktop toolkit keeps the calling thread for its event loop while thread 1
// runs elsewhere; thread 1 stops the loop when main is done.
TEST(Program, ServingThreadRunsBesideThreadOne) {
  Log log;
  std::mutex mu;
  std::condition_variable cv;
  bool stop = false;
  std::thread::id caller = std::this_thread::get_id(), mainThread;
  rt::ProgramOptions options;
  // Blocks until stopServing is called, standing in for a toolkit's event loop on the calling
  // thread.
  options.serve = [&] {
    log.add("serve");
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return stop; });
    log.add("served");
  };
  options.stopServing = [&] {
    std::lock_guard lock(mu);
    stop = true;
    cv.notify_all();
  };
  int code = rt::runProgram(0, nullptr, {log.library("a")}, [&] {
    mainThread = std::this_thread::get_id();
    return rt::THREAD() == 1 ? 5 : 1;
  }, options);
  EXPECT_EQ(code, 5);
  EXPECT_NE(mainThread, caller);
  EXPECT_EQ(log.lines.front(), "load a");
  EXPECT_EQ(log.lines.back(), "unload a");
  // Unloading waits for serving to finish, so "served" comes just before the last unload.
  EXPECT_EQ(log.lines[log.lines.size() - 2], "served");
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "end a 1"), log.lines.end());
}

}  // namespace
