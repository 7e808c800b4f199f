#pragma once
// A name for the calling thread's file or relation manager of one of a
// program's files, as the class library's generated code names them
// (Access:Env, Relate:Env), where every thread has managers of its own.
//
//   enum class DataFile { Env, Errors };
//   abc::FileManager* threadManager(DataFile f, abc::FileManager*);          // the program's lookup,
//   abc::RelationManager* threadManager(DataFile f, abc::RelationManager*);  // null before the thread has any
//   inline constexpr abc::ThreadManager<abc::FileManager, DataFile> Access_Env{DataFile::Env};
//   Access_Env->Insert();
//
// The lookup is found beside the program's enumeration of its files.

namespace abc {

template <class M, class E>
class ThreadManager {
 public:
  constexpr ThreadManager(E file) : file_(file) {}  // NOLINT: a file names its manager
  M* get() const { return threadManager(file_, static_cast<M*>(nullptr)); }
  M* operator->() const { return get(); }
  M& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  E file_;
};

}  // namespace abc
