#pragma once
// The built-in structure description, embedded in the program as the
// resource "ZIDU_STRUCT" of type "STRUCT" (the program's own module).

// Registers the resource once; later calls do nothing.
void EnsureBuiltInStructureResource();
