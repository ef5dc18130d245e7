// Opening the filter server's resource storage and walking it: every
// storage opened and enumerated, every stream opened and its length asked.
// Ours opens the resource that the loaded server library registered; the
// peer, libgsf, opens the same bytes from memory and walks them alike.
// "items/s" counts the elements visited.
#include <benchmark/benchmark.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <cstdlib>

#include "Platform/process/LoadLibrary.h"
#include "Platform/kernel/Resources.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

HMODULE ServerModule() {
    static HMODULE module = LoadLibraryA(OZMAR_FILTER_LIBRARY);
    return module;
}

// Walks a storage; answers the elements visited.
long Walk(IWyStorage& storage) {
    long visited = 0;
    WyString name;
    int attributes = 0;
    for (bool found = storage.FindFirst(name, attributes); found; found = storage.FindNext(name, attributes)) {
        ++visited;
        if (attributes == WyAttribute::kFolder) {
            if (IWyStorage* child = storage.OpenStorage(name, WyOpenMode::kRead, false, false)) {
                visited += Walk(*child);
                child->Close();
            }
        } else if (IWyStorageStream* stream = storage.OpenStream(name, WyOpenMode::kRead)) {
            benchmark::DoNotOptimize(stream->stLength());
            delete stream;
        }
    }
    return visited;
}

long GsfWalk(GsfInfile* folder) {
    long visited = 0;
    const int count = gsf_infile_num_children(folder);
    for (int i = 0; i < count; ++i) {
        GsfInput* child = gsf_infile_child_by_index(folder, i);
        if (child == nullptr) continue;
        ++visited;
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0)
            visited += GsfWalk(GSF_INFILE(child));
        else
            benchmark::DoNotOptimize(gsf_input_size(child));
        g_object_unref(child);
    }
    return visited;
}

void BM_ResourceStorage_Ours(benchmark::State& state) {
    HMODULE module = ServerModule();
    if (module == nullptr) {
        state.SkipWithError("the server library does not load");
        return;
    }
    long visited = 0;
    for (auto _ : state) {
        WyResourceStorage* storage = new WyResourceStorage(module);
        visited += Walk(*storage);
        storage->Close();
    }
    state.SetItemsProcessed(visited);
}

void BM_ResourceStorage_Libgsf(benchmark::State& state) {
    HMODULE module = ServerModule();
    HRSRC resource = module != nullptr ? FindResourceA(module, "WyResourceStorage", "STORAGE") : nullptr;
    if (resource == nullptr) {
        state.SkipWithError("no resource storage");
        return;
    }
    const auto* bytes = static_cast<const guint8*>(LockResource(LoadResource(module, resource)));
    const DWORD size = SizeofResource(module, resource);
    gsf_init();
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
