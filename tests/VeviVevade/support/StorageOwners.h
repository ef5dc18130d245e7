#pragma once
// Owners for the storages and streams of IWyStorage: a storage is closed,
// a stream deleted.
#include <memory>

#include "VeviVevade/color/storage/IWyStorage.h"

namespace filtertest {

struct StorageCloser {
    void operator()(IWyStorage* storage) const { storage->Close(); }
};
using StoragePtr = std::unique_ptr<IWyStorage, StorageCloser>;
using StreamPtr = std::unique_ptr<IWyStorageStream>;

}  // namespace filtertest
