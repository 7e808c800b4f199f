#pragma once
// An example process procedure on the string manager's process skeleton,
// the model later processes copy.

namespace examples {

// "PRO:ListLabels": writes each user label of LABELS (file order) as one line
// "LABEL TYPE" into "labels.txt", which it empties first. Leaves its response
// in GLOBALRESPONSE and gives it.
long PRO_LISTLABELS();

}  // namespace examples
