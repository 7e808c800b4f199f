#pragma once
// The example procedures' own record file, "contacts.tps", and the objects
// every example shares: an error manager, an INI manager ("examples.ini" in
// the current folder) and a translator. Each thread has its own file
// instance with its file manager and relation manager.

#include "platform/abc/errors.h"
#include "platform/abc/filemanager.h"
#include "platform/abc/ini.h"
#include "platform/abc/translator.h"
#include "platform/rt/file.h"

namespace examples {

struct ContactRec {
  rt::Long Id;
  rt::String<30> Name;
  rt::String<20> City;
  template <class D>
  void describe(D& d) {
    d("Id", Id)("Name", Name)("City", City);
  }
};

struct ContactsFile : rt::FileOf<ContactRec> {
  ContactsFile() : FileOf("CONTACTS", rt::Driver::TopSpeed, rt::Create | rt::Thread) { setName("contacts.tps"); }
  rt::Key KId{*this, "CON:KId", {rec.Id}, rt::Primary};
  rt::Key KName{*this, "CON:KName", {rec.Name}, rt::NoCase};
};

// One thread's file with its managers, set up as the generated data modules do.
struct Contacts {
  Contacts();
  ContactsFile file;
  abc::FileManager access;
  abc::RelationManager relate;
  ContactRec& rec = file.rec;
};
// This thread's contacts.
Contacts& CONTACTS();

abc::ErrorClass& exampleErrors();
abc::IniClass& exampleIni();
abc::TranslatorClass& exampleTranslator();

// The procedures. Each gives its window manager's response.
long UpcaseCities();                   // a process: every city in capitals, in name order
long Preferences();                    // a dialog: the default city, kept in the INI file
long UpdateContact(long request);      // a form over the record in the buffer
long BrowseContacts(long request = 0);  // the contacts in name order; SelectRecord leaves the chosen one in the buffer

}  // namespace examples
