#pragma once
// What the storage tests share: owners for storages and streams, whole-stream
// reads, and libgsf as the peer that reads and writes compound files.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VeviVevade/color/storage/IWyStorage.h"
#include "tests/VeviVevade/support/StorageOwners.h"

namespace storagetest {

using filtertest::StoragePtr;
using filtertest::StreamPtr;

// The stream's bytes from its start.
inline std::string ReadAll(IWyStorageStream& stream) {
    std::string bytes(stream.stLength(), '\0');
    stream.stSeek(0, IWySeek::kBegin);
    bytes.resize(stream.stRead(bytes.data(), static_cast<DWORD>(bytes.size())));
    return bytes;
}

// The names and attributes of a storage's elements, in enumeration order.
inline std::vector<std::pair<std::string, int>> Elements(IWyStorage& storage) {
    std::vector<std::pair<std::string, int>> elements;
    WyString name;
    int attributes = 0;
    for (bool found = storage.FindFirst(name, attributes); found; found = storage.FindNext(name, attributes))
        elements.emplace_back(static_cast<const char*>(name), attributes);
    return elements;
}

// Bytes that show where they were cut or moved.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
    return bytes;
}

template <class T>
struct GObjectUnref {
    void operator()(T* object) const {
        if (object != nullptr) g_object_unref(object);
    }
};

// A stream of a compound file as libgsf reads it ("Scripts/color.strings"),
// or nothing when libgsf cannot open the file or find the stream.
inline std::optional<std::string> GsfRead(const std::string& file, const std::vector<std::string>& path) {
    gsf_init();
    std::unique_ptr<GsfInput, GObjectUnref<GsfInput>> input(gsf_input_stdio_new(file.c_str(), nullptr));
    if (!input) return std::nullopt;
    std::unique_ptr<GsfInfile, GObjectUnref<GsfInfile>> root(gsf_infile_msole_new(input.get(), nullptr));
    if (!root) return std::nullopt;
    std::vector<std::unique_ptr<GsfInput, GObjectUnref<GsfInput>>> chain;
    GsfInfile* folder = root.get();
    for (const std::string& name : path) {
        if (folder == nullptr) return std::nullopt;
        chain.emplace_back(gsf_infile_child_by_name(folder, name.c_str()));
        if (!chain.back()) return std::nullopt;
        folder = GSF_IS_INFILE(chain.back().get()) ? GSF_INFILE(chain.back().get()) : nullptr;
    }
    GsfInput* stream = chain.back().get();
    std::string bytes(static_cast<std::size_t>(gsf_input_size(stream)), '\0');
    if (!bytes.empty() && gsf_input_read(stream, bytes.size(), reinterpret_cast<guint8*>(bytes.data())) == nullptr)
        return std::nullopt;
    return bytes;
}

// libgsf writes a compound file with the given sector size holding the
// storage "Scripts" with these streams, and the stream "Top" at the root.
inline bool GsfWrite(const std::string& file, unsigned sectorSize,
                     const std::vector<std::pair<std::string, std::string>>& scripts, const std::string& top) {
    gsf_init();
    GsfOutput* sink = gsf_output_stdio_new(file.c_str(), nullptr);
    if (sink == nullptr) return false;
    GsfOutfile* root = gsf_outfile_msole_new_full(sink, sectorSize, 64);
    g_object_unref(sink);
    if (root == nullptr) return false;
    auto writeStream = [](GsfOutfile* parent, const std::string& name, const std::string& bytes) {
        GsfOutput* child = gsf_outfile_new_child(parent, name.c_str(), FALSE);
        gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
        gsf_output_close(child);
        g_object_unref(child);
    };
    GsfOutput* folder = gsf_outfile_new_child(root, "Scripts", TRUE);
    for (const auto& [name, bytes] : scripts) writeStream(GSF_OUTFILE(folder), name, bytes);
    gsf_output_close(folder);
    g_object_unref(folder);
    writeStream(root, "Top", top);
    const bool closed = gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    return closed;
}

}  // namespace storagetest
