#pragma once
// Registers the runtime's answers to the foundation's services (the
// project's memory pool, the string language).  The engine library calls it
// when it loads; a program that links the engine archive and uses them calls it itself.
void RegisterFoundationServices();
