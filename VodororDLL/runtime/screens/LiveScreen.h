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
#include <array>
#include <map>
#include <vector>

#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/GdiTypes.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/sprites/SpriteCover.h"
#include "VodororDLL/runtime/project/CompanionArchives.h"

class ActiveObject;
class BaseObject;
class BitmapPicture;
class Page;
class PDibPicture;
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

    // 0: a page screen is never a zombie; the child screen answers otherwise.
    virtual int IsZombie() { return 0; }
    virtual bool IsLiveScreenChild() { return false; }

    int GetAlphaLevelCount() const { return m_nAlphaLevels; }
    const unsigned char* GetAlphaIndex() const { return m_pAlphaIndex; }
    const unsigned char* GetAlphaAlphaTab() const { return m_pAlphaAlphaTab; }
    Page* GetPage() const { return m_pPage; }
    long GetSizeX() const { return m_nSizeX; }
    long GetSizeY() const { return m_nSizeY; }

    // Takes the base objects of the list (null: none), remembers the archive
    // name and loads the sound set: 0 when the screen is ready, non-zero on
    // failure (the screen then holds no base object).  A null sound server
    // skips every sound step here and below.
    virtual int Activate(CObList* objects, const char* name, SoundServer* sounds);
    // Sets the base objects aside, unloaded, until Reactivate.
    virtual void Deactivate(SoundServer* sounds);
    // Loads the base objects set aside again; `previous` is the screen shown
    // until now, whose back buffer is taken over when it fits.
    virtual void Reactivate(SoundServer* sounds, LiveScreen* previous);
    // Takes the back buffer of a screen of the same colour depth and size,
    // cleared, and leaves that screen without one; a screen that does not
    // fit releases its buffers instead.
    virtual void GetBuffersFrom(LiveScreen* other);
    virtual void ReleaseBuffers();
    // 24 for true colour, 8 for 256 colours; 0 for a screen of neither kind,
    // which loads no pixel data.
    virtual int GetBitsPerPixel() const { return 0; }
    void Redraw(HWND window);
    // Paints the paint rectangle from the back buffer (nothing without one).
    void Redraw(PAINTSTRUCT* paint);
    void AnimationCycle(HWND window, DWORD time);
    // A new size: nothing when unchanged; otherwise the back buffer goes and
    // the kinds make one of the new size, marked changed, so the next cycle
    // redraws everything.  A screen of neither kind only stores the size.
    virtual void Resize(int width, int height);
    // Copies the back buffer into `picture` at 0, 0: a new PDibPicture of the
    // screen's depth and size (colours only) when null, else that picture
    // re-initialised to them.  A 256-colour snapshot carries the screen's
    // palette.  Without a back buffer, or on a screen of neither kind,
    // nothing happens; a given picture of another depth throws
    // CNotSupportedException from its Reinit, unchanged.
    void Snapshot(PDibPicture*& picture);
    // One base object, or every member of a list: a true-colour screen loads
    // their pixel data; either way they join the screen and the sound set is
    // made again.
    virtual void LoadBaseObjects(BaseObject* object, CObList* objects, Project* project, SoundServer* sounds);
    // Unloads one base object of the screen, or every member of a list (which
    // leave the screen unless the list is the screen's own), and makes the
    // sound set again.
    virtual void UnloadBaseObjects(BaseObject* object, CObList* objects, SoundServer* sounds);
    // The base objects loaded for the screen, in load order.
    CObList* GetBaseObjects() { return &m_BaseObjects; }
    // The first object, from the front back, that answers the hit test of
    // its flags (GetObjectAt) or a pixel test (GetAnyObjectAt).
    ActiveObject* GetObjectAt(CPoint32 point);
    ActiveObject* GetAnyObjectAt(CPoint32 point);
    // The first text object, in the order they were added, that the point
    // hits; null when none.
    TextObject* GetTextAt(int x, int y);
    void AssertPictureIsUnused(Picture* picture);

    // The active objects: entered by their constructor after every object
    // of the same z-order; removed (deleted at the next cycle's start);
    // re-sorted at the next cycle after a z-order change; drawn this cycle.
    void AddObject(ActiveObject* object, short zOrder);
    void RemoveObject(ActiveObject* object);
    void ChangeZOrder(ActiveObject* object);
    void AddToClipdrawList(ActiveObject* object);
    // The text objects, in the order they were added (z is not used).
    // Removing a text the screen holds clears its screen pointer, deletes it
    // when `deleteIt` is non-zero and drops its entry; any other text is
    // left alone.
    void AddObject(TextObject* text, short zOrder);
    void RemoveObject(TextObject* text, int deleteIt);
    // The back buffer, owned; null before activation.
    BitmapPicture* GetCurrentBitmap() const { return m_pBitmap; }
    // Cleared by every cycle that redrew something; the page sets it before
    // the cycle.
    static bool sm_bIdle;
    // What one more dirty area costs, in pixels of a larger one: each area is
    // cleared, tested and drawn into by every object and copied to the window
    // on its own.  Neighbouring areas whose bounding rectangle adds fewer
    // pixels than this per area it saves are redrawn as one.
    static constexpr int64_t kPixelsPerDirtyArea = 4096;

    // Forgets every reference to an object being deleted.
    void ForgetObject(ActiveObject* object);
    // Deletes the removed objects; the start of a cycle.
    void DeleteRemovedObjects();
    // Removes every object's kill callbacks without calling them.
    void ClearAllAOKillCBs();
    // Lets every object read its page window's frame offsets again.
    void RefreshAllWindowsOffsets();
    // Deletes every active object at once, then kills every text object.
    void KillAllActObjs();
    // The objects from back to front.
    const std::multimap<int, ActiveObject*>& GetObjects() const { return m_Objects; }
    int GetClipdrawCount() const { return m_nClipdrawCount; }
    ActiveObject* const* GetClipdrawList() const { return m_ppClipdraw; }

    Project* GetProject() const { return m_pProject; }
    // The archive name given to the last Activate; "" before.
    const char* GetArchiveName() const { return m_ArchiveName; }
    // The companion archive that made the last Activate fail, and why; none
    // when it did not fail or failed otherwise.
    const CompanionProblem& GetArchiveProblem() const { return m_ArchiveProblem; }

protected:
    // Takes the name of the page's compiled script, when the page has one.
    LiveScreen(Project* project, long width, long height, Page* page);
    void SetSoundSet(SoundServer* sounds);
    // Deletes the back buffer.
    void DeleteBitmap();
    // The version last seen belonged to a buffer the screen no longer has:
    // a picture's versions count up from 0, so no buffer matches -1 and the
    // next cycle redraws the next buffer whole, even when its version equals
    // the old one's.
    void ForgetBitmapVersion() { m_nBitmapChangeCount = -1; }

    // The objects' part of a cycle: removed objects handed back as dirty and
    // deleted, objects prepared, re-sorted, their rectangles collected, the
    // dirty areas cleared and drawn.
    void AnimationCyclePart1(CRectWithZOrderList& dirty, DWORD time);
    // Copies the dirty rectangles of the back buffer to the window.
    void ToScreen(HWND window, CRectWithZOrderList& dirty);
    // Clears the dirty areas of the lowest z-order (white) and draws the
    // clip-draw array into the dirty areas, in order.
    void ClearAndDrawClipdrawList(CRectWithZOrderList& dirty);
    // Clears the dirty areas of the lowest z-order, except those that
    // `lowest` (the first object drawn; none: every one) paints whole with
    // opaque pixels.
    void ClearUnpainted(const CRectWithZOrderList& dirty, const ActiveObject* lowest);

    BitmapPicture* m_pBitmap = nullptr;
    int32_t m_nBitmapChangeCount = 0;
    unsigned char* m_pAlphaIndex = nullptr;     // N x 256 bytes
    unsigned char* m_pAlphaAlphaTab = nullptr;  // N (N + 1) / 2 bytes
    int m_nAlphaLevels = 0;                     // N
    Page* m_pPage = nullptr;                    // the page of the screen
    long m_nSizeX = 0;
    long m_nSizeY = 0;
    CObList m_BaseObjects{10};
    CObList m_InactiveBaseObjects{10};  // set aside while deactivated
    Project* m_pProject = nullptr;
    CString m_ArchiveName;  // a copy: the caller's text need not outlive the screen
    CompanionProblem m_ArchiveProblem;
    std::multimap<int, ActiveObject*> m_Objects;
    CPtrList m_RemoveList{10};
    CPtrList m_ZOrderChanged{10};
    int m_nClipdrawCapacity = 0;
    int m_nClipdrawCount = 0;
    ActiveObject** m_ppClipdraw = nullptr;
    std::vector<ActiveObject*>* m_pPreparing = nullptr;  // the cycle's walk
    SpriteCover m_Cover;  // the draw's hidden pixels, kept for its buffers
    CPtrList m_TextObjects{10};
    CString m_Name;  // the page script's name; "" without one

private:
    // The first non-null answer of `test` over the text objects in list
    // order, else null.
    TextObject* Search(TextObject* (TextObject::*test)(int, int), int x, int y);
};

// The screen with a 256-colour palette: palette, sprite data and alpha
// tables come from the screen archive "<name>.WYA".
class LiveScreen256 : public LiveScreen {
public:
    LiveScreen256(Project* project, long width, long height, Page* page);
    ~LiveScreen256() override;

    // Reads the archive (not found: -1; unreadable or damaged: 1, after the
    // reader's message) and hands the sprite data to the base objects'
    // pictures in list order.  A failure names the archive
    // (GetArchiveProblem).
    int Activate(CObList* objects, const char* name, SoundServer* sounds) override;
    void Reactivate(SoundServer* sounds, LiveScreen* previous) override;
    void GetBuffersFrom(LiveScreen* other) override;
    void ReleaseBuffers() override;
    int GetBitsPerPixel() const override { return 8; }
    const RGBQUAD* GetPaletteEntries() const { return m_Palette.data(); }
    void Resize(int width, int height) override;

private:
    void AllocateBitmap();
    void FreeAlphaTables();
    // Lets go of the pictures' data taken from this screen's sprite data.
    void UnloadSpriteData();

    std::array<RGBQUAD, 256> m_Palette{};
    std::vector<unsigned char> m_SpriteData;  // owned, read by the pictures
    std::vector<unsigned char> m_AlphaIndex;
    std::vector<unsigned char> m_AlphaAlphaTab;
};

// The true-colour screen; every base object loads its own picture archive.
class LiveScreen16M : public LiveScreen {
public:
    LiveScreen16M(Project* project, long width, long height, Page* page);
    ~LiveScreen16M() override;

    // Allocates the back buffer and loads every base object's pixel data; a
    // picture archive that cannot be read or is damaged answers 1 with every
    // load undone, and is named (GetArchiveProblem).
    int Activate(CObList* objects, const char* name, SoundServer* sounds) override;
    void Reactivate(SoundServer* sounds, LiveScreen* previous) override;
    int GetBitsPerPixel() const override { return 24; }
    void Resize(int width, int height) override;

protected:
    // Makes the true-colour back buffer when there is none; either way marks
    // it changed, so that the next cycle redraws everything.
    void AllocateBitmap();
};
