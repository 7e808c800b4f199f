/*
 * Routes the runtime's callbacks on one watched file to before and after hooks. The runtime calls
 * the nested Interface, which forwards to the virtual FUNCTIONCALLED and FUNCTIONDONE. These sort
 * each opcode into insert, update, delete or read and call the matching hook; a hook returning 0
 * refuses the operation. INVIEW, shared by both sides, marks a view operation so its inner
 * per-record calls skip the hooks.
 */
#include "strmgr/data/triggermanager.h"

namespace lm {

TRIGGERMANAGER::TRIGGERMANAGER() = default;

// Runs the most-derived SETUP(), then registers the interface only when that call named a file.
void TRIGGERMANAGER::setUpWhole() {
  SETUP();
  if (FILE) rt::CALLBACK(*FILE, &interface_);
}

// Unregisters only when a file was named.
TRIGGERMANAGER::~TRIGGERMANAGER() {
  PREVIOUSBUFFER.reset();
  if (FILE) rt::CALLBACK(*FILE, &interface_, true);
}

void TRIGGERMANAGER::SETUP(rt::File& file, const void* record) {
  // A second call keeps the first file and buffer.
  if (FILE) return;
  FILE = &file;
  BUFFER = static_cast<const char*>(record);
  rt::CALLBACK(file, &interface_);
}

TRIGGERMANAGER::OpClass TRIGGERMANAGER::classify(long opcode) {
  using namespace rt::fileop;
  switch (opcode) {
    case Add: case Append: case AddLength: case AppendLength:
      return OpClass::Insert;
    case Put: case PutPointer: case PutPointerLength:
      return OpClass::Update;
    case Delete:
      return OpClass::Delete;
    case GetKey: case GetPointer: case GetKeyPointer: case Next: case Previous: case Reget:
    case GetPointerLength: case GetKeyPointerLength:
      return OpClass::Read;
    default:
      return OpClass::Other;
  }
}

rt::BYTE TRIGGERMANAGER::FUNCTIONCALLED(long opcode, const rt::CallbackParams& params, std::string& errCode,
                                        std::string& errMsg) {
  // Inside a view operation the per-record calls pass through unhooked. A view call sets INVIEW
  // before its own hook runs, so the records it then touches are skipped.
  if (INVIEW) return 1;
  if (params.view) INVIEW = 1;
  switch (classify(opcode)) {
    case OpClass::Insert: return PREINSERT(opcode, params.length, errCode, errMsg);
    case OpClass::Update: return PREUPDATE(params.pointer, params.length, errCode, errMsg);
    case OpClass::Delete: return PREDELETE(errCode, errMsg);
    default: return 1;
  }
}

rt::BYTE TRIGGERMANAGER::FUNCTIONDONE(long opcode, const rt::CallbackParams& params, std::string& errCode,
                                      std::string& errMsg) {
  // While INVIEW is set, only the view call's own completion clears it and reaches a post hook.
  if (INVIEW) {
    if (!params.view) return 1;
    INVIEW = 0;
  }
  switch (classify(opcode)) {
    case OpClass::Insert: return POSTINSERT(errCode, errMsg);
    case OpClass::Update: return POSTUPDATE(errCode, errMsg);
    case OpClass::Delete: return POSTDELETE(errCode, errMsg);
    default: return 1;
  }
}

// The default hooks allow every operation.
rt::BYTE TRIGGERMANAGER::PREDELETE(std::string&, std::string&) { return 1; }
rt::BYTE TRIGGERMANAGER::POSTDELETE(std::string&, std::string&) { return 1; }
rt::BYTE TRIGGERMANAGER::PREINSERT(long, long, std::string&, std::string&) { return 1; }
rt::BYTE TRIGGERMANAGER::POSTINSERT(std::string&, std::string&) { return 1; }
rt::BYTE TRIGGERMANAGER::PREUPDATE(long, long, std::string&, std::string&) { return 1; }
rt::BYTE TRIGGERMANAGER::POSTUPDATE(std::string&, std::string&) { return 1; }

bool TRIGGERMANAGER::Interface::FUNCTIONCALLED(long opcode, const rt::CallbackParams& p, std::string& errCode,
                                               std::string& errMsg) {
  rt::BYTE r = owner_.FUNCTIONCALLED(opcode, p, errCode, errMsg);
  // A view operation refused before it runs gets no "done" call: it must not
  // leave the triggers switched off.
  if (!r && p.view) owner_.INVIEW = 0;
  return r != 0;
}

bool TRIGGERMANAGER::Interface::FUNCTIONDONE(long opcode, const rt::CallbackParams& p, std::string& errCode,
                                             std::string& errMsg) {
  auto& o = owner_;
  // The copy is made on every read, inside a view too. A 4-character record "AB  " is kept as
  // "AB", and an all-blank record as one blank.
  if (classify(opcode) == OpClass::Read && o.SAVEPREVIOUSBUFFER && o.BUFFER && o.FILE) {
    // The whole record, clipped only of its trailing blanks.
    std::string_view rec(o.BUFFER, o.FILE->layout().length);
    auto last = rec.find_last_not_of(' ');
    o.PREVIOUSBUFFER = std::make_unique<std::string>(rec.substr(0, last == std::string_view::npos ? 1 : last + 1));
  }
  // Whatever the outcome of a view operation, it is over now.
  bool endsView = o.INVIEW && p.view;
  // endsView is taken before the dispatch because the base FUNCTIONDONE clears INVIEW itself.
  // Clearing it again afterwards covers an override that does not.
  rt::BYTE r = o.FUNCTIONDONE(opcode, p, errCode, errMsg);
  if (endsView) o.INVIEW = 0;
  return r != 0;
}

}  // namespace lm
