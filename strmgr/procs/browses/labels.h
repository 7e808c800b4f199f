#pragma once
// The user's label map for the source import (LABELS): the browse
// BROWSELABELS in label order, and its form UpdateLabels. A label row adds a
// label with the entry type its strings get, or, with "Exclude All Types For
// This Label" checked, takes the label out of the import's map (the type list
// is then hidden). A new label starts with the type "String"; a blank label is
// refused, since the browse's key leaves blank labels out.

namespace lm {

void BROWSELABELS();
void UpdateLabels();

}  // namespace lm
