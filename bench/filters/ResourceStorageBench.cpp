// Opening the filter server's resource storage and walking it: every
// storage opened and enumerated, every stream opened and its length asked.
// Ours opens the resource that the loaded server library registered; the
// peer, libgsf, opens the same bytes from memory and walks them alike.
// "items/s" counts the elements visited.  Before timing, each benchmark
// walks both once and stops with an error unless they list the same
// storages and streams (by path) with the same stream lengths.
#include <benchmark/benchmark.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/process/LoadLibrary.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"
#include "bench/support/WorkMismatch.h"

namespace {

HMODULE ServerModule() {
    static HMODULE module = LoadLibraryA(OZMAR_FILTER_LIBRARY);
    return module;
}

// What a walk found, one line per element: its path, and a stream's length
// ("Pictures/", "Pictures/a.bmp 1234").
using Listing = std::vector<std::string>;

// Walks a storage; answers the elements visited and lists them into
// `listing` when one is given.
long Walk(IWyStorage& storage, Listing* listing = nullptr, const std::string& path = "") {
    long visited = 0;
    WyString name;
    int attributes = 0;
    for (bool found = storage.FindFirst(name, attributes); found; found = storage.FindNext(name, attributes)) {
        ++visited;
        if (attributes == WyAttribute::kFolder) {
            if (listing) listing->push_back(path + static_cast<const char*>(name) + "/");
            if (IWyStorage* child = storage.OpenStorage(name, WyOpenMode::kRead, false, false)) {
                visited += Walk(*child, listing, listing ? path + static_cast<const char*>(name) + "/" : path);
                child->Close();
            }
        } else if (IWyStorageStream* stream = storage.OpenStream(name, WyOpenMode::kRead)) {
            benchmark::DoNotOptimize(stream->stLength());
            if (listing)
                listing->push_back(path + static_cast<const char*>(name) + " " + std::to_string(stream->stLength()));
            delete stream;
        }
    }
    return visited;
}

long GsfWalk(GsfInfile* folder, Listing* listing = nullptr, const std::string& path = "") {
    long visited = 0;
    const int count = gsf_infile_num_children(folder);
    for (int i = 0; i < count; ++i) {
        GsfInput* child = gsf_infile_child_by_index(folder, i);
        if (child == nullptr) continue;
        ++visited;
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            const std::string name = path + gsf_input_name(child) + "/";
            if (listing) listing->push_back(name);
            visited += GsfWalk(GSF_INFILE(child), listing, name);
        } else {
            benchmark::DoNotOptimize(gsf_input_size(child));
            if (listing) listing->push_back(path + gsf_input_name(child) + " " + std::to_string(gsf_input_size(child)));
        }
        g_object_unref(child);
    }
    return visited;
}

// The resource's bytes; null when the library or its storage is missing.
const guint8* ResourceBytes(DWORD& size) {
    HMODULE module = ServerModule();
    HRSRC resource = module != nullptr ? FindResourceA(module, "WyResourceStorage", "STORAGE") : nullptr;
    if (resource == nullptr) return nullptr;
    size = SizeofResource(module, resource);
    return static_cast<const guint8*>(LockResource(LoadResource(module, resource)));
}

// True when ours and libgsf list the same elements, in any order;
// otherwise the benchmark stops with the first one that differs.
bool SameListing(benchmark::State& state) {
    DWORD size = 0;
    const guint8* bytes = ResourceBytes(size);
    if (bytes == nullptr) return true;  // the benchmarks skip without a resource
    Listing ours, peer;
    WyResourceStorage* storage = new WyResourceStorage(ServerModule());
    Walk(*storage, &ours);
    storage->Close();
    gsf_init();
    GsfInput* input = gsf_input_memory_new(bytes, size, FALSE);
    GsfInfile* root = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (root != nullptr) {
        GsfWalk(root, &peer);
        g_object_unref(root);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(peer.begin(), peer.end());
    if (!ours.empty() && ours == peer) return true;
    std::size_t i = 0;
    while (i < ours.size() && i < peer.size() && ours[i] == peer[i]) ++i;
    benchsupport::StopOnMismatch(state, "the walks differ at element " + std::to_string(i) + " of " +
                                            std::to_string(ours.size()) + " / " + std::to_string(peer.size()) + ": \"" +
                                            (i < ours.size() ? ours[i] : "") + "\" against \"" +
                                            (i < peer.size() ? peer[i] : "") + "\"");
    return false;
}

void BM_ResourceStorage_Ours(benchmark::State& state) {
    HMODULE module = ServerModule();
    if (module == nullptr) {
        state.SkipWithError("the server library does not load");
        return;
    }
    if (!SameListing(state)) return;
    long visited = 0;
    for (auto _ : state) {
        WyResourceStorage* storage = new WyResourceStorage(module);
        visited += Walk(*storage);
        storage->Close();
    }
    state.SetItemsProcessed(visited);
}

void BM_ResourceStorage_Libgsf(benchmark::State& state) {
    DWORD size = 0;
    const guint8* bytes = ResourceBytes(size);
    if (bytes == nullptr) {
        state.SkipWithError("no resource storage");
        return;
    }
    if (!SameListing(state)) return;
    long visited = 0;
    for (auto _ : state) {
        GsfInput* input = gsf_input_memory_new(bytes, size, FALSE);
        GsfInfile* root = gsf_infile_msole_new(input, nullptr);
        g_object_unref(input);
        if (root == nullptr) {
            state.SkipWithError("libgsf does not open the resource");
            return;
        }
        visited += GsfWalk(root);
        g_object_unref(root);
    }
    state.SetItemsProcessed(visited);
}

BENCHMARK(BM_ResourceStorage_Ours);
BENCHMARK(BM_ResourceStorage_Libgsf);

}  // namespace
