#pragma once
// The names of tables, fields and index columns that clients give: they
// reach SQL, the structure file and the journal, so they are checked before
// any of these sees them.  A name has 1 to 63 bytes, no control character,
// no white space and none of , ( ) [ ] " :  A '-' may stand only first, as
// the descending mark of an index column.
enum class NameUse { Plain, IndexColumn };

bool IsValidObjectName(const char* name, NameUse use = NameUse::Plain);
