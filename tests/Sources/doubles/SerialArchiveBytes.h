#pragma once
// The archive helpers of tests/support for the system's archived classes:
// every archive starts with SerialInit::ResetVersion, as each archive of the
// system does, so that version words are written and read as in a new file.
#include <functional>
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

}  // namespace doubles
