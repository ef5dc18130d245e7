#pragma once
// A file system layer for SQLite over the system's own, which writes the
// frames of a write-ahead log that a commit adds with one system call rather
// than two for each frame.
//
// SQLite writes a log frame as two writes at adjacent offsets, its 24-byte
// header and then its page, and the frames of a commit one after another.
// Here a log holds such writes back while each continues the one before.
// The page of the frame that commits (its header carries the database's
// size) goes out with all that is held as one write; what is held goes out
// as one write before any other call on the file, before a write elsewhere
// in it, and when more than 64 KB would be held.  The bytes, their offsets
// and the order of writes, syncs and locks that reach the file are those of
// the system's layer, so a commit is as durable as there, and a late write
// that fails fails the call that made it.  Nothing of a commit is held once
// its last write returns: the log index that other connections read is
// published after that, and frames of a transaction not yet committed are
// read back by the writer alone, through this layer.
namespace platform::ado {

// The layer's name for sqlite3_open_v2, registered on the first call (not
// as the default); null when it could not be registered.
const char* FrameWritingVfsName();

}  // namespace platform::ado
