#pragma once
// A named cache of pictures that a host or page component fills with decoded
// images (thumbnails and the like).  Every entry has a lock count and a time
// to live: it stays while it is locked, and once unlocked it expires after
// its time to live; Cycle drops expired entries.  Every picture in the pool
// is also registered with the project, so pages can show it by name.
//
// Results: false means done, true means not done.
#include <map>

#include "Platform/kernel/Sync.h"
#include "Platform/win32/GdiTypes.h"
#include "Sources/WyString.h"

class Picture;
class Project;


class ImagePool {
public:
    struct ImageInfo {
        int nTimeToLive = 0;  // ms; 0 = drop when unlocked, negative = never expires
        int nExpiry = 0;      // engine-clock ms, valid while unlocked
        int nLockCount = 1;
        BITMAPINFOHEADER* pPicture = nullptr;  // owned, may be null
        BITMAPINFOHEADER* pMask = nullptr;     // owned, may be null
        Picture* pPic = nullptr;               // owned
        Project* pProject = nullptr;
    };

    explicit ImagePool(Project* project);
    virtual ~ImagePool();
    ImagePool(const ImagePool&) = delete;
    ImagePool& operator=(const ImagePool&) = delete;

    // Builds a 24-bit PDibPicture over the two DIBs (not copied; the pool
    // owns them from now on) with the hotspot, the original size (-1: the
    // picture's own) and the name.  True when both DIBs are null or the
    // name is taken (the DIBs are freed then).
    bool AddImage(const char* name, int timeToLive, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask,
                  int origWidth, int origHeight, int hotX, int hotY);
    // Takes the picture over, named `name` when one is given.  True when the
    // name is taken (the picture is deleted then).
    bool AddImage(const char* name, int timeToLive, Picture* picture);
    bool LockImage(const char* name, unsigned int count);
    // At lock count 0 the entry expires as its time to live says.
    bool UnlockImage(const char* name);
    bool SetTimeToLive(const char* name, int ms);
    // Drops every unlocked entry with a time to live of 0 or more whose
    // expiry is not after `now` (0: the engine clock).
    void Cycle(unsigned int now);

private:
    using ImageMap = std::map<WyString, ImageInfo>;

    void BeginCritical();
    void EndCritical();
    class Critical;

    // Adds the entry under the picture's name; the entry owns everything
    // from then on.  Deletes picture and DIBs when the name is taken.
    bool Add(int timeToLive, Picture* picture, BITMAPINFOHEADER* header, BITMAPINFOHEADER* mask);
    // Unlocked: a time to live of 0 drops the entry, another sets its expiry.
    void StartExpiry(ImageMap::iterator entry, unsigned int now);
    void Drop(ImageMap::iterator entry);
    static void Free(ImageInfo& info);

    ImageMap m_mapImages;
    CRITICAL_SECTION m_cs;
    Project* m_pProject;
};
