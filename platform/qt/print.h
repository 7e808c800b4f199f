#pragma once
// A report's pages on paper: through Qt's print support to the printer
// chosen in Print Setup (or the system's default one), or into a PDF file
// when a file was chosen or no printer is installed.

#include "platform/rt/report.h"

namespace qtui {

// Prints the job; call it on the GUI thread.
rt::PrintResult printPages(const rt::PrintJob& job);

}  // namespace qtui
