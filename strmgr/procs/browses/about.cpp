/*
 * Builds the about window as a WindowProcedure. It shows fixed version and notice lines, four
 * component lines that are empty in the layout and filled when the texts are set, and an Exit
 * button.
 */
#include "strmgr/procs/browses/about.h"

#include "platform/v63/v63.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/procedure.h"

namespace lm {

namespace {

struct AboutIRF : WindowProcedure {
  enum { RESOURCEMANAGERVERSION = 1, NOTICE, CONTACT, USING, USING1, USING2, USING3, USING4, EXIT };
  rt::Window w{rt::WINDOW("VX Lingmark").at(0, 0, 200, 130).center().controls({
      rt::STRING(RESOURCEMANAGERVERSION, "LM Kethrel Version 6.30  0004").at(10, 8),
      rt::STRING(NOTICE, "Translation tools for programs written in a 4GL.").at(10, 22),
      rt::STRING(CONTACT, "Lingmark Kethrel").at(10, 34),
      rt::STRING(USING, "Using").at(10, 52),
      rt::STRING(USING1, "").at(20, 64),
      rt::STRING(USING2, "").at(20, 74),
      rt::STRING(USING3, "").at(20, 84),
      rt::STRING(USING4, "").at(20, 94),
      rt::BUTTON(EXIT, "Exit").at(146, 110, 45, 14).isDefault(),
  })};
  AboutIRF() : WindowProcedure("AboutIRF", lmsmb()) {}
  rt::Window& ProcedureWindow() override { return w; }
  void SetTexts() override {
    w.set(USING1, rt::PROP_Text, "Lingmark translation engines");
    w.set(USING2, rt::PROP_Text, "Lingmark string manager");
    // The last two lines append the version strings that the v63 library returns, read each time
    // the texts are set.
    w.set(USING3, rt::PROP_Text, "Data components " + v63::VXDC_VERSION());
    w.set(USING4, rt::PROP_Text, "File dialog components " + v63::VXFD_VERSION());
  }
  long AfterOpen() override {
    // Exit is registered to end the request as completed, which closes the window.
    AddItem(EXIT, abc::RequestCompleted);
    return abc::Level_Benign;
  }
};

}  // namespace

void ABOUTIRF() { runProcedure<AboutIRF>(); }

}  // namespace lm
