#pragma once
// The program model: a program is a list of libraries and a main procedure.
//
//   int main(int argc, char** argv) {
//     return rt::runProgram(argc, argv, {lm::translationLibrary()}, [] {
//       ...                 // the program's main procedure, running as thread 1
//       return 0;
//     });
//   }
//
// runProgram, in this order:
//   1. sets the command line COMMAND() reads (argv[0] is the program);
//   2. makes the calling thread runtime thread 1 (THREAD() = 1 there);
//   3. loads the libraries in list order (Library::load);
//   4. registers every library's thread steps, so that each thread the runtime
//      starts (START, and thread 1 itself) runs the start steps in library order
//      before its procedure and the end steps in reverse order after it;
//   5. runs the start steps on thread 1, then main, then thread 1's end steps;
//   6. unregisters the thread steps and unloads the libraries in reverse order;
//   7. returns the exit code: what main returned, or the code of a HALT that
//      unwound thread 1 (a HALT during a library's load ends the program the
//      same way, after the libraries already loaded are unloaded).
// A HALT on any other thread goes to the halt handler as before (by default the
// process exits with its code). runProgram does not wait for threads that main
// started and left running: main ends its own threads before it returns.
//
// A desktop backend whose toolkit must own the process's first OS thread sets
// ProgramOptions::serve. Then the calling thread does not become thread 1:
// runProgram starts a new runtime thread numbered 1 for steps 5's work and
// runs serve() on the calling thread meanwhile (the toolkit's event loop). When
// main and thread 1's end steps are done, thread 1 calls stopServing() (which
// must be safe to call from another thread, e.g. by posting a quit to the
// loop); runProgram waits for serve() to return and for thread 1 to end before
// step 6. The serving thread is not a runtime thread and runs no thread steps.
//
// Libraries load once per runProgram; the registered steps live exactly as long
// as the run, and a calling thread that became thread 1 for the run gives the
// number back at its end, so a test may call runProgram again.

#include <functional>
#include <string>
#include <vector>

namespace rt {

// One library of a program. Every step is optional.
struct Library {
  std::string name;
  std::function<void()> load;         // once, on the calling thread, before any thread step
  std::function<void()> unload;       // once, after the last thread step
  std::function<void()> threadStart;  // on every runtime thread, before its procedure
  std::function<void()> threadEnd;    // on every runtime thread, after its procedure
};

struct ProgramOptions {
  // When set, thread 1 runs on a new thread and the calling thread runs this.
  std::function<void()> serve;
  // Called on thread 1 when it is done, so that serve() returns.
  std::function<void()> stopServing;
};

// Runs a program as described above and gives its exit code. Throws
// std::logic_error when runtime thread 1 is already taken by another thread, or
// when the calling thread is one that START made.
int runProgram(int argc, char** argv, const std::vector<Library>& libraries, const std::function<int()>& main,
               const ProgramOptions& options = {});

}  // namespace rt
