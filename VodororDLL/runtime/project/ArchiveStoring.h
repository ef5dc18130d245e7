#pragma once
// Whether this build of the engine stores its archived objects, and the one
// form of the storing half of their Serialize.  The player build (compiled
// with VODOROR_PLAYER) loads archives exactly as the authoring build does but
// never stores: every Serialize returns at once when storing there.  The
// foundation, compiled once for both builds, asks the same question at run
// time (RuntimeStoresArchives, registered by the engine).
#include "Sources/DObject.h"

#ifdef VODOROR_PLAYER
inline constexpr bool kStoresArchives = false;
#else
inline constexpr bool kStoresArchives = true;
#endif

// The storing half of an archived class's Serialize, one form for every
// class: the class's version word (SerialInit::StoreVersion), then its
// Store(CArchive&), which writes the fields that follow the word.  Store is
// declared in both builds (one class layout) and defined only in the class's
// *Authoring.cpp.  The player build never stores and writes nothing here: the
// call sits in a branch that is discarded when the template is instantiated,
// so that build never refers to Store.
//
// This is the one header of the engine that differs by build
// (tools/check-engine-layout checks it).
template <class Archived>
void StoreArchived(CArchive& ar, short& versionWord, short version, Archived& object) {
    if constexpr (kStoresArchives) {
        SerialInit::StoreVersion(ar, versionWord, version);
        object.Store(ar);
    }
}
