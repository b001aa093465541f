// The team's tables on the server, as the steps that make each version from
// the one before: version 1 from nothing, version 2 from version 1. A new
// server runs them all; a server of an older version the ones it lacks.
#pragma once

namespace team {

// kSchemaSteps[i] makes version i + 1 from version i.
extern const char* const kSchemaSteps[];
extern const int kSchemaStepCount;

}  // namespace team
