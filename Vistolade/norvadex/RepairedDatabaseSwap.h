#pragma once
// The last step of a finished repair, which the repair itself leaves to its
// client: the database the repair rebuilt ("<db>.new") takes the name of
// the damaged database "<db>".
//
// Done only while no database object of any process holds either file (the
// exclusive compaction lock of each, waited for a few seconds while the
// database server that ran the repair ends).  The rebuilt file is synced,
// the damaged file's write-ahead log and its index ("<db>-wal", "<db>-shm")
// are removed, for a log left beside the name would be read into the rebuilt
// file (its records are in the old copy the repair made, as is the damaged
// file itself), and the rebuilt file is renamed over the name in one step;
// then the folder is synced.  The damaged database's side files (structure,
// journal, lock and restart files) stay: they belong to the name.  The
// repair's old copies stay as well.
//
// One call per finished repair, on the installer's thread.
#include <string>

// `database` is the database's path as the system names it (Windows-1252,
// '\' or '/').  True when "<db>.new" has taken the name; false with the
// reason (a sentence without its full stop) when nothing was renamed.
bool SwapInRepairedDatabase(const std::string& database, std::string& reason);
