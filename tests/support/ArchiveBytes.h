#pragma once
// Writing archives to bytes and reading bytes back through an archive, for
// the tests of archived classes.  Tests whose classes keep a version per
// archive reset it before each archive (see tests/Sources/doubles).
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/File.h"

namespace testsupport {

// Bytes given as numbers, for expected archive contents.
inline std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

// A new-class record: 0xFFFF, schema 1, the name's length and the name.
inline std::string ClassRecord(const std::string& name) {
    return Bytes({0xFF, 0xFF, 0x01, 0x00, static_cast<int>(name.size()), 0x00}) + name;
}

// What `write` stores into a fresh archive, once the archive is closed.
inline std::string Stored(const std::function<void(CArchive&)>& write) {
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
          ar_(&file_, CArchive::load) {}
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;

    CArchive& ar() { return ar_; }

private:
    std::string bytes_;
    CMemFile file_;
    CArchive ar_;
};

// Loads one object (or null) of class T, which the caller then owns.
template <class T>
std::unique_ptr<T> ReadOwned(CArchive& ar) {
    T* object = nullptr;
    ar >> object;
    return std::unique_ptr<T>(object);
}

}  // namespace testsupport
