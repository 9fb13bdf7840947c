#pragma once
#include "engine/gate_params.h"

namespace tessarel::engine {

// Rebuilds both step tables from the working copy (gates, ties, Link and
// TiedMode bits) and the given swing split, then publishes (tablesPublished):
// the audio loop re-reads its per-sample inputs only then, so every change of
// a per-sample input must end with a call of this (setParameter does). Safe
// to call from several threads at once; the tables end up matching the
// newest inputs.
void rebuildStepTables(GateParams& params, double swingSplit);

// Tells concurrent rebuilds that an input of the tables changed; call after
// storing a new gate word, tie word, flag byte or swing split.
inline void markTableInputsChanged(GateParams& params)
{
    params.tableInputsVersion.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace tessarel::engine
