/*
 * Keeps named pictures in a map behind one critical section and frees them by lock count and age.
 * Both AddImage overloads end in Add, which enters the picture with one lock held and registers it
 * with the project; UnlockImage and SetTimeToLive hand an unlocked entry to StartExpiry, which
 * drops it or stamps its expiry. Cycle has to be called repeatedly for stamped entries to go. Add,
 * StartExpiry and Drop expect the caller to hold the critical section.
 */
#include "VodororDLL/pictures/simple/ImagePool.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/project/Project.h"

// Holds the pool's critical section for the run of one operation.
class ImagePool::Critical {
public:
    explicit Critical(ImagePool& pool) : m_pool(pool) { m_pool.BeginCritical(); }
    ~Critical() { m_pool.EndCritical(); }
    Critical(const Critical&) = delete;
    Critical& operator=(const Critical&) = delete;

private:
    ImagePool& m_pool;
};

namespace {

struct DibDeleter {
    void operator()(BITMAPINFOHEADER* dib) const { PDibPicture::DeleteDib(dib); }
};
using OwnedDib = std::unique_ptr<BITMAPINFOHEADER, DibDeleter>;

// Whether `expiry` is not after `now` on the wrapping 32-bit clock.
bool HasExpired(int expiry, unsigned int now) {
    // The unsigned difference read as signed survives the clock's wrap: expiry 0xFFFFFFF0 and now
    // 0x10 differ by 32, so the entry has expired. This holds while the two times are less than
    // 2^31 ms apart, about 24 days.
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(expiry)) >= 0;
}

}  // namespace

ImagePool::ImagePool(Project* project) : m_pProject(project) { InitializeCriticalSection(&m_cs); }

ImagePool::~ImagePool() {
    {
        // The inner block ends the lock before the critical section itself is deleted.
        Critical lock(*this);
        while (!m_mapImages.empty()) Drop(m_mapImages.begin());
    }
    DeleteCriticalSection(&m_cs);
}

void ImagePool::BeginCritical() { EnterCriticalSection(&m_cs); }

void ImagePool::EndCritical() { LeaveCriticalSection(&m_cs); }

bool ImagePool::AddImage(const char* name, int timeToLive, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask,
                         int origWidth, int origHeight, int hotX, int hotY) {
    if (!picture && !mask) return true;
    // The pool owns the DIBs from here on, also when building the picture fails.
    OwnedDib ownedPicture(picture);
    OwnedDib ownedMask(mask);
    // Declared after the two DIB owners, so on an early exit the picture is destroyed before the
    // DIBs it is built over.
    auto pic = std::make_unique<PDibPicture>(24, picture, mask, 0, nullptr, nullptr, false);
    pic->SetHotspot(hotX, hotY);
    pic->SetOrigSize(origWidth == -1 ? pic->GetXSize() : origWidth, origHeight == -1 ? pic->GetYSize() : origHeight);
    pic->SetName(name);
    Critical lock(*this);
    return Add(timeToLive, pic.release(), ownedPicture.release(), ownedMask.release());
}

bool ImagePool::AddImage(const char* name, int timeToLive, Picture* picture) {
    if (!picture) return true;
    if (name) picture->SetName(name);
    Critical lock(*this);
    return Add(timeToLive, picture, nullptr, nullptr);
}

bool ImagePool::Add(int timeToLive, Picture* picture, BITMAPINFOHEADER* header, BITMAPINFOHEADER* mask) {
    ImageInfo info;
    info.nTimeToLive = timeToLive;
    info.pPicture = header;
    info.pMask = mask;
    info.pPic = picture;
    info.pProject = m_pProject;
    // On a taken name the map keeps its old entry and info still holds the new pointers, so Free
    // deletes the newcomer.
    const auto [entry, added] = m_mapImages.try_emplace(WyString(picture->GetName()), info);
    if (!added) {
        Free(info);
        return true;
    }
#ifdef VODOROR_PLAYER
    // The player's pictures keep their name as a pointer: point it at the
    // pool's own copy, which lives as long as the entry, not at the caller's.
    picture->SetName(entry->first);
#endif
    if (m_pProject) m_pProject->AddPicture(picture);
    return false;
}

bool ImagePool::LockImage(const char* name, unsigned int count) {
    Critical lock(*this);
    const auto entry = m_mapImages.find(name);
    if (entry == m_mapImages.end()) return true;
    int& locks = entry->second.nLockCount;
    // Summed in 64 bits and capped, so a huge count stops at INT_MAX instead of turning negative.
    locks = static_cast<int>(std::min<int64_t>(int64_t{locks} + count, INT_MAX));
    return false;
}

bool ImagePool::UnlockImage(const char* name) {
    Critical lock(*this);
    const auto entry = m_mapImages.find(name);
    // An entry already at 0 is refused, which keeps the count from going negative and the expiry
    // from being restarted.
    if (entry == m_mapImages.end() || entry->second.nLockCount == 0) return true;
    if (--entry->second.nLockCount == 0) StartExpiry(entry, animTimeGetTime());
    return false;
}

bool ImagePool::SetTimeToLive(const char* name, int ms) {
    Critical lock(*this);
    const auto entry = m_mapImages.find(name);
    if (entry == m_mapImages.end()) return true;
    entry->second.nTimeToLive = ms;
    if (entry->second.nLockCount == 0) StartExpiry(entry, animTimeGetTime());
    return false;
}

// May erase the entry, so callers must not use the iterator afterwards. A negative time to live
// also gets a stamp here, but Cycle ignores it.
void ImagePool::StartExpiry(ImageMap::iterator entry, unsigned int now) {
    ImageInfo& info = entry->second;
    if (info.nTimeToLive == 0) {
        Drop(entry);
    } else {
        info.nExpiry = static_cast<int>(static_cast<uint32_t>(now) + static_cast<uint32_t>(info.nTimeToLive));
    }
}

void ImagePool::Cycle(unsigned int now) {
    if (now == 0) now = animTimeGetTime();
    Critical lock(*this);
    for (auto entry = m_mapImages.begin(); entry != m_mapImages.end();) {
        const ImageInfo& info = entry->second;
        const bool expired = info.nLockCount == 0 && info.nTimeToLive >= 0 && HasExpired(info.nExpiry, now);
        // Taken before Drop, which invalidates both entry and info.
        auto next = std::next(entry);
        if (expired) Drop(entry);
        entry = next;
    }
}

void ImagePool::Drop(ImageMap::iterator entry) {
    // Copied because erase destroys the map's own record while its pointers are still needed.
    ImageInfo info = entry->second;
    m_mapImages.erase(entry);
    if (info.pProject) info.pProject->RemovePicture(info.pPic);
    Free(info);
}

void ImagePool::Free(ImageInfo& info) {
    // The picture goes first because it may be built over the two DIBs without a copy.
    delete info.pPic;
    PDibPicture::DeleteDib(info.pPicture);
    PDibPicture::DeleteDib(info.pMask);
    info.pPic = nullptr;
    info.pPicture = nullptr;
    info.pMask = nullptr;
}
