#pragma once
// TRIGGERMANAGER: database-style triggers on one data file, built on the
// runtime's file callbacks. Before and after every insert, update and delete
// it calls a hook a derived class overrides; a hook that answers 0 (with a
// code and a text) makes the runtime refuse the operation. With
// SAVEPREVIOUSBUFFER set it keeps a copy of each record as read, so an update
// hook can compare the old values with the new.
//
// A derived class names its file in SETUP(); an object is made as
// lm::Triggers<Derived>, which calls that SETUP() once the object is whole (a
// base constructor cannot reach a derived override) and registers it:
//
//   struct CodeTriggers : lm::TRIGGERMANAGER {
//     void SETUP() override { TRIGGERMANAGER::SETUP(*CODES, CODES->rec); }
//     rt::BYTE PREUPDATE(long, long, std::string& code, std::string& msg) override {...}
//   };
//   lm::Triggers<CodeTriggers> triggers;
//
// Declaring a CodeTriggers alone does not compile, so no object is left
// watching nothing.
//
// An operation made through a VIEW calls the runtime for each record it
// touches; those inner calls reach no hook (INVIEW), and INVIEW ends with the
// view operation whether it succeeded or not.

#include <memory>
#include <string>
#include <utility>

#include "platform/rt/file.h"
#include "platform/rt/types.h"

namespace lm {

class TRIGGERMANAGER {
 public:
  TRIGGERMANAGER();
  virtual ~TRIGGERMANAGER();
  TRIGGERMANAGER(const TRIGGERMANAGER&) = delete;
  TRIGGERMANAGER& operator=(const TRIGGERMANAGER&) = delete;

  // The record buffer (the file's own) and the watched file; null until set up.
  const char* BUFFER = nullptr;
  rt::File* FILE = nullptr;
  // The record as last read, without its trailing blanks (at least one
  // character); null until the first copy.
  std::unique_ptr<std::string> PREVIOUSBUFFER;
  rt::BYTE SAVEPREVIOUSBUFFER = 0;
  rt::BYTE INVIEW = 0;

  // Where a derived class names its file; empty here. Triggers<T> calls it.
  virtual void SETUP() {}
  // Only the first call counts: watches the file and registers the object.
  void SETUP(rt::File& file, const void* record);

  // The class's dispatch; the runtime's callbacks reach it through the
  // object's interface (below), which also keeps the record copy, so a
  // derived class that overrides these still gets PREVIOUSBUFFER.
  virtual rt::BYTE FUNCTIONCALLED(long opcode, const rt::CallbackParams& params, std::string& errCode,
                                  std::string& errMsg);
  virtual rt::BYTE FUNCTIONDONE(long opcode, const rt::CallbackParams& params, std::string& errCode,
                                std::string& errMsg);

  virtual rt::BYTE PREDELETE(std::string& errCode, std::string& errMsg);
  virtual rt::BYTE POSTDELETE(std::string& errCode, std::string& errMsg);
  virtual rt::BYTE PREINSERT(long opcode, long length, std::string& errCode, std::string& errMsg);
  virtual rt::BYTE POSTINSERT(std::string& errCode, std::string& errMsg);
  virtual rt::BYTE PREUPDATE(long pointer, long length, std::string& errCode, std::string& errMsg);
  virtual rt::BYTE POSTUPDATE(std::string& errCode, std::string& errMsg);

  enum class OpClass { Insert, Update, Delete, Read, Other };
  static OpClass classify(long opcode);

 private:
  template <class T>
  friend class Triggers;
  // Only Triggers<T> overrides it: what makes a bare derived object abstract.
  virtual void madeThroughTriggers() = 0;
  // The constructor's work once the object is whole: SETUP(), then the
  // registration when it named a file.
  void setUpWhole();

  // FILECALLBACKINTERFACE, as the runtime sees the object.
  class Interface : public rt::FileCallback {
   public:
    explicit Interface(TRIGGERMANAGER& owner) : owner_(owner) {}
    bool FUNCTIONCALLED(long opcode, const rt::CallbackParams& p, std::string& errCode, std::string& errMsg) override;
    bool FUNCTIONDONE(long opcode, const rt::CallbackParams& p, std::string& errCode, std::string& errMsg) override;

   private:
    TRIGGERMANAGER& owner_;
  };
  Interface interface_{*this};
};

// The object a program declares: T (TRIGGERMANAGER or a class derived from
// it) whose SETUP() has run with T's override in place.
template <class T>
class Triggers final : public T {
 public:
  template <class... Args>
  explicit Triggers(Args&&... args) : T(std::forward<Args>(args)...) {
    TRIGGERMANAGER::setUpWhole();
  }

 private:
  void madeThroughTriggers() override {}
};

}  // namespace lm
