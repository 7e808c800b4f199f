// The string manager's host program (see host.h).
#include "host/host.h"

int main(int argc, char** argv) { return lm::hostMain(argc, argv); }
