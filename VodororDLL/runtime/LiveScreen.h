#pragma once
// The drawing screen of a page.  The runtime grows the class; the members
// here are those the pictures and the project call: the alpha tables of a
// 256-colour screen, through which translucent 256-colour pixels are mixed;
// the screen's page, whose values the script positions of its objects
// evaluate; and the screen's life as the project activates it.
//
// Alpha index: N rows of 256 bytes; row k - 1 maps the palette index of the
// pixel below to the index drawn there at alpha level k (k = 1 ... N).
// Alpha-alpha table: N (N + 1) / 2 bytes combining two alpha levels u >= v
// into one, at (u - 1) u / 2 + (v - 1).  A screen without alpha tables
// (a true-colour screen, or an archive with N = 0) has null tables and N 0.
#include <map>
#include <vector>

#include "Platform/mfc/Collections.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class ActiveObject;
class BaseObject;
class BitmapPicture;
class Page;
class Picture;
class Project;
class SoundServer;
class TextObject;

class LiveScreen {
public:
    LiveScreen() = default;
    virtual ~LiveScreen();
    LiveScreen(const LiveScreen&) = delete;
    LiveScreen& operator=(const LiveScreen&) = delete;

    int GetAlphaLevelCount() const { return m_nAlphaLevels; }
    const unsigned char* GetAlphaIndex() const { return m_pAlphaIndex; }
    const unsigned char* GetAlphaAlphaTab() const { return m_pAlphaAlphaTab; }
    Page* GetPage() const { return m_pPage; }
    long GetSizeX() const { return m_nSizeX; }
    long GetSizeY() const { return m_nSizeY; }

    // Loads the screen's base objects and its sound set: 0 when the screen
    // is ready, non-zero on failure.
    int Activate(CObList* objects, const char* name, SoundServer* sounds);
    void Deactivate(SoundServer* sounds);
    // Takes the back buffers of a screen of the same size and colour mode.
    void GetBuffersFrom(LiveScreen* other);
    void ReleaseBuffers();
    void Redraw(HWND window);
    void AnimationCycle(HWND window, DWORD time);
    void LoadBaseObjects(BaseObject* object, CObList* objects, Project* project, SoundServer* sounds);
    void UnloadBaseObjects(BaseObject* object, CObList* objects, SoundServer* sounds);
    // The base objects loaded for the screen, in load order.
    CObList* GetBaseObjects() { return &m_BaseObjects; }
    // The first object, from the front back, that answers the hit test of
    // its flags (GetObjectAt) or a pixel test (GetAnyObjectAt).
    ActiveObject* GetObjectAt(CPoint32 point);
    ActiveObject* GetAnyObjectAt(CPoint32 point);
    TextObject* GetTextAt(int x, int y);
    void AssertPictureIsUnused(Picture* picture);

    // The active objects: entered by their constructor after every object
    // of the same z-order; removed (deleted at the next cycle's start);
    // re-sorted at the next cycle after a z-order change; drawn this cycle.
    void AddObject(ActiveObject* object, short zOrder);
    void RemoveObject(ActiveObject* object);
    void ChangeZOrder(ActiveObject* object);
    void AddToClipdrawList(ActiveObject* object);
    // The back buffer, owned; null before activation.
    BitmapPicture* GetCurrentBitmap() const { return m_pBitmap; }
    // Cleared by every cycle that redrew something; the page sets it before
    // the cycle.
    static bool sm_bIdle;

    // Forgets every reference to an object being deleted.
    void ForgetObject(ActiveObject* object);
    // Deletes the removed objects; the start of a cycle.
    void DeleteRemovedObjects();
    // Removes every object's kill callbacks without calling them.
    void ClearAllAOKillCBs();
    // Lets every object read its page window's frame offsets again.
    void RefreshAllWindowsOffsets();
    // Deletes every active object at once.
    void KillAllActObjs();
    // The objects from back to front.
    const std::multimap<int, ActiveObject*>& GetObjects() const { return m_Objects; }
    int GetClipdrawCount() const { return m_nClipdrawCount; }
    ActiveObject* const* GetClipdrawList() const { return m_ppClipdraw; }

protected:
    // The objects' part of a cycle: removed objects handed back as dirty and
    // deleted, objects prepared, re-sorted, their rectangles collected, the
    // dirty areas cleared and drawn.
    void AnimationCyclePart1(CRectWithZOrderList& dirty, DWORD time);
    // Copies the dirty rectangles of the back buffer to the window.
    void ToScreen(HWND window, CRectWithZOrderList& dirty);

    BitmapPicture* m_pBitmap = nullptr;
    int32_t m_nBitmapChangeCount = 0;
    unsigned char* m_pAlphaIndex = nullptr;     // N x 256 bytes
    unsigned char* m_pAlphaAlphaTab = nullptr;  // N (N + 1) / 2 bytes
    int m_nAlphaLevels = 0;                     // N
    Page* m_pPage = nullptr;                    // the page of the screen
    long m_nSizeX = 0;
    long m_nSizeY = 0;
    CObList m_BaseObjects{10};
    std::multimap<int, ActiveObject*> m_Objects;
    CPtrList m_RemoveList{10};
    CPtrList m_ZOrderChanged{10};
    int m_nClipdrawCapacity = 0;
    int m_nClipdrawCount = 0;
    ActiveObject** m_ppClipdraw = nullptr;
    std::vector<ActiveObject*>* m_pPreparing = nullptr;  // the cycle's walk
};

// The screen with a 256-colour palette.
class LiveScreen256 : public LiveScreen {
public:
    LiveScreen256(Project* project, long width, long height, Page* page);
};

// The true-colour screen.
class LiveScreen16M : public LiveScreen {
public:
    LiveScreen16M(Project* project, long width, long height, Page* page);

protected:
    // Makes the true-colour back buffer when there is none; either way marks
    // it changed, so that the next cycle redraws everything.
    void AllocateBitmap();
};
