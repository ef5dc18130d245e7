#pragma once
// The peer of the archive benchmarks: a Boost.Serialization binary archive of
// a graph held by its root pointer, written to and read straight from bytes
// in memory.
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <sstream>
#include <streambuf>
#include <string>

namespace bench_boost {

template <class Root>
std::string Save(const Root* root) {
    std::ostringstream out;
    {
        boost::archive::binary_oarchive ar(out);
        ar << root;
    }
    return std::move(out).str();
}

// Reads straight from the bytes, without copying them into a stream.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(const std::string& bytes) {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

template <class Root>
Root* Load(const std::string& archive) {
    MemoryBuffer buffer(archive);
    boost::archive::binary_iarchive ar(buffer);
    Root* root = nullptr;
    ar >> root;
    return root;
}

}  // namespace bench_boost
