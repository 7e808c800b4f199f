#include "translation/lmtyp.h"

namespace lm::LMTyp {

File::File() : FileOf("LMTYP", rt::Driver::TopSpeed, rt::Reclaim | rt::Thread) { bindName(FILENAME); }

rt::String<260> FILENAME;
rt::String<40> OWNER;

Instance& thread() {
  static rt::Threaded<Instance> all;
  return *all;
}

namespace {
template <class T>
Bound<T> field(T Record::*member) {
  return Bound<T>([member]() -> T& { return thread().FILE.rec.*member; });
}
}  // namespace

Bound<rt::View> VIEW() {
  return Bound<rt::View>([]() -> rt::View& { return thread().VIEW; });
}
Bound<rt::File> FILE() {
  return Bound<rt::File>([]() -> rt::File& { return thread().FILE; });
}
Bound<rt::String<255>> SOURCE() { return field(&Record::SOURCE); }
Bound<rt::String<1>> LUHOTKEY() { return field(&Record::LUHOTKEY); }
Bound<rt::String<255>> REPLACEMENT() { return field(&Record::REPLACEMENT); }
Bound<rt::String<1>> REPHOTKEY() { return field(&Record::REPHOTKEY); }
Bound<rt::String<8>> TYPE() { return field(&Record::TYPE); }

}  // namespace lm::LMTyp
