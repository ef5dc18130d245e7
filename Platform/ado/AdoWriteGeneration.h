#pragma once
// The layer's write generation: a process-wide counter that every change
// made through a connection of the layer raises (rows inserted, updated or
// deleted, a transaction committed or rolled back, schema changes).  Readers
// keep what they read tagged with the generation it was read at and trust
// it only while the generation is unchanged.  Connections register the
// hooks that raise it when they open; changes made by another process are
// not seen.
#include <cstdint>

namespace platform::ado {

// The current generation; starts at 1 and only grows.
uint64_t WriteGeneration();

// Raises the generation by one (the layer's hooks call it).
void BumpWriteGeneration();

}  // namespace platform::ado
