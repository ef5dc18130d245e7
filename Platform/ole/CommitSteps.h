#pragma once
// A seam in the compound-file layer through which tests watch a file being
// written out, step by step, so that they can end the writing process at
// each step and look at what the file holds afterwards.  With no observer
// installed (the normal case) a step costs one atomic load.
//
// The steps of writing a file, in order (each is reported once it is done):
//
//   "temp-created"   the new file exists beside the old one, empty
//   "temp-writing"   the first part of the new file is written
//   "temp-written"   the whole new file is written, not yet synced
//   "temp-synced"    the new file's bytes and permission bits are synced
//   "renamed"        the new file has the name; the folder is not synced
//   "folder-synced"  the folder is synced; the old file is still open
//   "done"           the document reads from the new file
//
// Up to "temp-synced" the name still leads to the old file, whole; from
// "renamed" on it leads to the new one, whole.  Lock bytes (memory
// storages) report no steps.
namespace platform::cfb {

// Called on the thread that writes the file.
using CommitStepObserver = void (*)(const char* step);

// Installs an observer (null removes it) and answers the previous one.
CommitStepObserver SetCommitStepObserver(CommitStepObserver observer);

}  // namespace platform::cfb
