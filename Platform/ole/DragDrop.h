#pragma once
// OLE drag and drop inside the process: the drop target and drop source
// interfaces, OLE's initialisation, windows registered as drop targets,
// external locks on objects, and DoDragDrop, a modal loop on the calling
// thread fed by its mouse and key messages.
//
// There are no apartments and no other processes: a drag reaches the drop
// targets of this process's windows only, and the calls need no
// OleInitialize (which is counted per thread as CoInitialize is).
#include "Platform/com/Unknown.h"
#include "Platform/ole/DataObject.h"
#include "Platform/ui/Window.h"
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;
constexpr DWORD DROPEFFECT_SCROLL = 0x80000000u;

// The key state of drag calls: the MK_ mouse and key flags, and Alt.
constexpr DWORD MK_ALT = 0x20;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);

inline constexpr IID IID_IDropSource = platform::GuidFromText("{00000121-0000-0000-C000-000000000046}");
inline constexpr IID IID_IDropTarget = platform::GuidFromText("{00000122-0000-0000-C000-000000000046}");

// What a window registered for drops is told; points are screen coordinates.
struct IDropTarget : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                                DWORD* pdwEffect) = 0;
    virtual HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
    virtual HRESULT STDMETHODCALLTYPE DragLeave() = 0;
    virtual HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;

protected:
    ~IDropTarget() = default;
};

// What the side that starts a drag is asked.
struct IDropSource : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) = 0;
    virtual HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD dwEffect) = 0;

protected:
    ~IDropSource() = default;
};

template <>
struct platform::com::InterfaceTraits<IDropTarget> : platform::com::InterfaceIs<IID_IDropTarget> {};
template <>
struct platform::com::InterfaceTraits<IDropSource> : platform::com::InterfaceIs<IID_IDropSource> {};

// Counted per thread as CoInitialize (S_OK, then S_FALSE; RPC_E_CHANGED_MODE
// on a multithreaded thread); a reserved pointer other than null is
// E_INVALIDARG.  Each success is matched by one OleUninitialize.
HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();

// Makes the window a drop target (one reference kept until revoked or, once
// the window is gone, until the registrations are next looked at).
// E_INVALIDARG for a null target, DRAGDROP_E_INVALIDHWND for a handle that
// is not a window, DRAGDROP_E_ALREADYREGISTERED when it already is one.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget);
// Releases the registration: DRAGDROP_E_NOTREGISTERED when there is none.
HRESULT RevokeDragDrop(HWND hwnd);

// An external lock keeps one reference on the object (its identity, the
// IUnknown it answers) per lock; an unlock gives one back, and is S_OK also
// when the object holds no lock.  The last-unlock flag changes nothing (no
// other process holds stubs).  E_INVALIDARG for a null object.
HRESULT CoLockObjectExternal(IUnknown* pUnk, BOOL fLock, BOOL fLastUnlockReleases);

// Runs a drag on the calling thread until the source ends it.  Every mouse
// and key message the thread takes meanwhile drives it (the mouse is
// captured for the drag, so backend mouse input comes to it even when
// another pump takes it, as from inside a target's call).  Each step asks
// the source's QueryContinueDrag (escape pressed: an Escape key-down was
// taken or Escape is down): S_OK goes on with the drop target of the window
// under the pointer (the deepest visible enabled window, or its nearest
// registered ancestor): DragEnter when the pointer enters it (DragLeave for
// the one before), else DragOver, each offered okEffects and held to them;
// then GiveFeedback with the effect (DRAGDROP_S_USEDEFAULTCURSORS shows the
// arrow, or the no-entry sign for no effect).  DRAGDROP_S_DROP calls Drop
// of the target when it accepted an effect (DragLeave otherwise) and
// answers DRAGDROP_S_DROP with the effect Drop chose (a failing Drop: its
// error, no effect); anything else calls DragLeave and answers
// DRAGDROP_S_CANCEL (a failure: itself), no effect.  The first step is at
// GetCursorPos when the drag starts; a step is also taken every 50 ms while
// no message comes.  WM_QUIT cancels the drag and is posted again.  Other
// messages are dispatched.  The cursor shown before comes back at the end.
// E_INVALIDARG for a null argument.
HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, DWORD* pdwEffect);

// ---- Objects made from dragged data ------------------------------------------

constexpr HRESULT OLE_S_STATIC = 0x00040001;

// Whether an OLE object could be made from the data: S_OK when it offers an
// embedding ("Embedded Object", "Embed Source") or a file name ("FileName"),
// OLE_S_STATIC when it offers only a picture (bitmap, metafile, DIB or
// enhanced metafile), S_FALSE otherwise.  The formats are asked with
// QueryGetData for the content in a global block.  E_INVALIDARG for null.
HRESULT OleQueryCreateFromData(IDataObject* pSrcDataObject);
