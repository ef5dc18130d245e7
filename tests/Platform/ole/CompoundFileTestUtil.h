#pragma once
// Helpers of the compound-file tests: wide names, owned interface pointers,
// and whole files written and read through the storage interfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/com/ClassRegistry.h"
#include "Platform/ole/Storage.h"

namespace cfbtest {

// A wide name for the storage calls.
inline const OLECHAR* W(const std::u16string& text) { return reinterpret_cast<const OLECHAR*>(text.c_str()); }

inline std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// An interface pointer that releases itself.
template <class T>
class Ref {
public:
    Ref() = default;
    ~Ref() { Reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T** operator&() {
        Reset();
        return &p_;
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void Reset() {
        if (p_ != nullptr) p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

constexpr DWORD kReadWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kCreate = kReadWrite | STGM_CREATE;

// Bytes that differ from stream to stream and position to position.
inline std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

inline HRESULT WriteStream(IStorage* storage, const std::u16string& name, const std::string& bytes) {
    Ref<IStream> stream;
    HRESULT hr = storage->CreateStream(W(name), kCreate, 0, 0, &stream);
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    return FAILED(hr) ? hr : written == bytes.size() ? S_OK : E_FAIL;
}

// The whole stream, or "<error>" when it does not open or read.
inline std::string ReadStream(IStorage* storage, const std::u16string& name) {
    Ref<IStream> stream;
    if (FAILED(storage->OpenStream(W(name), nullptr, kRead, 0, &stream))) return "<error>";
    std::string bytes;
    char chunk[8192];
    for (;;) {
        ULONG got = 0;
        if (FAILED(stream->Read(chunk, sizeof chunk, &got))) return "<error>";
        if (got == 0) break;
        bytes.append(chunk, got);
    }
    return bytes;
}

struct Element {
    std::u16string name;
    DWORD type;
    uint64_t size;
    bool operator==(const Element&) const = default;
};

inline void PrintTo(const Element& e, std::ostream* os) {
    *os << '{' << std::string(e.name.begin(), e.name.end()) << ", " << e.type << ", " << e.size << '}';
}

// The little-endian 32-bit number at `at` of a file's bytes.
inline uint32_t Get32(const std::string& file, std::size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, file.data() + at, 4);
    return v;
}

// The elements of a storage in the order the enumeration gives them.
inline std::vector<Element> Elements(IStorage* storage) {
    std::vector<Element> out;
    Ref<IEnumSTATSTG> items;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &items))) return out;
    STATSTG stat{};
    while (items->Next(1, &stat, nullptr) == S_OK) {
        out.push_back({reinterpret_cast<const char16_t*>(stat.pwcsName), stat.type, stat.cbSize.QuadPart});
        CoTaskMemFree(stat.pwcsName);
    }
    return out;
}

}  // namespace cfbtest
