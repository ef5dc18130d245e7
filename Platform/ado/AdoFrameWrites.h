#pragma once
// A file system layer for SQLite over the system's own, which writes each
// frame of a write-ahead log (its 24-byte header and its page) with one
// system call rather than two.
//
// SQLite writes a log frame as two writes at adjacent offsets, the header
// first.  Here a write of a header's size to a log is held back until the
// next call on that file: when that call is the write that continues it (the
// frame's page), both go to the file as one write; any other call writes the
// header first on its own.  The bytes, their offsets and the order of
// writes, syncs and locks that reach the file are those of the system's
// layer, so a commit is as durable as there, and nothing is ever held back
// past the call that wrote the frame's page: the log index that other
// connections read is published after that.
namespace platform::ado {

// The layer's name for sqlite3_open_v2, registered on the first call (not
// as the default); null when it could not be registered.
const char* FrameWritingVfsName();

}  // namespace platform::ado
