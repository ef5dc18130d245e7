#pragma once
// Writing archives to bytes and reading them back, for the tests of the
// archived classes.  Both start with SerialInit::ResetVersion, as every
// archive of the system does.
#include <functional>
#include <initializer_list>
#include <string>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/File.h"
#include "Sources/DObject.h"

namespace doubles {

inline std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

// A new-class record: 0xFFFF, schema 1, the name's length and the name.
inline std::string ClassRecord(const std::string& name) {
    return Bytes({0xFF, 0xFF, 0x01, 0x00, static_cast<int>(name.size()), 0x00}) + name;
}

inline std::string Stored(const std::function<void(CArchive&)>& write) {
    SerialInit::ResetVersion();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::string out(file.GetLength(), '\0');
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// A loading archive over a copy of the bytes.
class Loading {
public:
    explicit Loading(std::string bytes)
        : bytes_(std::move(bytes)),
          file_(reinterpret_cast<BYTE*>(bytes_.data()), static_cast<UINT>(bytes_.size())),
          ar_(&file_, CArchive::load) {
        SerialInit::ResetVersion();
    }
    CArchive& ar() { return ar_; }

private:
    std::string bytes_;
    CMemFile file_;
    CArchive ar_;
};

}  // namespace doubles
