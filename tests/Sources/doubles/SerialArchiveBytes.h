#pragma once
// The archive helpers of tests/support for the system's archived classes:
// every archive starts with SerialInit::ResetVersion, as each archive of the
// system does, so that version words are written and read as in a new file.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Sources/DObject.h"
#include "tests/support/ArchiveBytes.h"

namespace doubles {

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::ReadOwned;

inline std::string Stored(const std::function<void(CArchive&)>& write) {
    SerialInit::ResetVersion();
    return testsupport::Stored(write);
}

class Loading : public testsupport::Loading {
public:
    explicit Loading(std::string bytes) : testsupport::Loading(std::move(bytes)) { SerialInit::ResetVersion(); }
};

// Reads one object of class T (or null) from archive bytes.  `known`, when
// given, is entered into the archive first, as the object its bytes refer
// back to (the project of the engine's archived objects).
template <class T>
std::unique_ptr<T> LoadObject(const std::string& bytes, CObject* known = nullptr) {
    Loading in(bytes);
    if (known) in.ar().MapObject(known);
    T* object = nullptr;
    in.ar() >> object;
    return std::unique_ptr<T>(object);
}

}  // namespace doubles
