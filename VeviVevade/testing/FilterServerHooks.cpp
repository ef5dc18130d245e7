/*
 * Changes process-wide state of the filter server by writing straight into its internal seams. The
 * thread count and the loaded icon names are changed under their own mutexes; the other switches
 * write their value directly.
 */
#include "VeviVevade/testing/FilterServerHooks.h"

#include <memory>
#include <mutex>
#include <utility>

#include "VeviVevade/color/creator/InfoObject.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/framework/RowBandsPool.h"
#include "VeviVevade/color/pageframework/FilterBox.h"

namespace filter_testing {

void SetRowBandThreads(int n) {
    std::shared_ptr<rowbands::detail::Pool> old;
    {
        rowbands::detail::PoolHolder& holder = rowbands::detail::Holder();
        std::lock_guard<std::mutex> lock(holder.mutex);
        // Zero and negative counts both take the default.
        const int threads = n > 0 ? n : rowbands::detail::DefaultThreads();
        // An unchanged count returns before the pool is touched, so its workers are kept.
        if (threads == holder.threads) return;
        holder.threads = threads;
        // The next Run makes a pool of the new size.
        old = std::move(holder.pool);
    }
    // The old workers are joined here, outside the holder's lock.
}

// Null is turned into "" first, so no null pointer reaches the override.
void SetModulePath(const char* path) { filter_detail::ModulePathOverride() = path != nullptr ? path : ""; }

void SetStorageRetrySleep(WyStorage::SleepFunction sleep) { filter_detail::StorageRetrySleep().store(sleep); }

void ResetLoadedIcons() {
    filter_detail::LoadedIcons& loaded = filter_detail::LoadedIconNames();
    std::lock_guard<std::mutex> lock(loaded.mutex);
    loaded.names.clear();
}

void ResetStringTable() { filter_detail::StringTableParsed().store(false); }

}  // namespace filter_testing
