/*
 * Sets up each thread's Contacts: the file manager over its file with the two keys, then the
 * relation manager on it. The error manager, INI manager and translator are each made once, on
 * first use, and shared.
 */
#include "examples/contacts/contacts.h"

namespace examples {

Contacts::Contacts() {
  access.Init(file, &exampleErrors());
  access.FileNameValue = "Contacts";
  access.AddKey(file.KId, "Contact Number", true);
  access.AddKey(file.KName, "By Name");
  relate.Init(access);
}

namespace {
rt::Threaded<Contacts> tContacts;
}

Contacts& CONTACTS() { return *tContacts; }

abc::ErrorClass& exampleErrors() {
  static abc::ErrorClass* e = [] {
    auto* m = new abc::ErrorClass();
    m->Init();
    return m;
  }();
  return *e;
}

abc::IniClass& exampleIni() {
  static abc::IniClass* ini = [] {
    auto* i = new abc::IniClass();
    i->Init("examples.ini");
    return i;
  }();
  return *ini;
}

abc::TranslatorClass& exampleTranslator() {
  static abc::TranslatorClass t;
  return t;
}

}  // namespace examples
