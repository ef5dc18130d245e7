// The component object of a page: its identity and lifetime, and the page
// face (IAnimPage).
#include "VodororDLL/runtime/components/COAnimPage.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "Platform/ole/DragDrop.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/Dib.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/components/COAnimPageArguments.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "VodororDLL/widgets/hooks/COPagePicRemoverHook.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

// The messages that tell the crop pages that their page came to the top.
constexpr UINT kCropPageToTop = 57402;
constexpr UINT kRotCropPageToTop = 57403;

// ---- Component timers --------------------------------------------------------
// A page timer carries a 32-bit datum, too small for the component's data
// pointer: the timer carries a token, and this table the page and the
// pointer of each armed token.
struct ComTimer {
    Page* page;
    // The caller's pointer, not a copy: what it points to must stay valid until the timer fires or
    // is cancelled.
    const char* data;
};

// Both the lock and the table are function statics, built at first use, so they do not depend on
// the order in which global objects are set up.
std::mutex& ComTimersLock() {
    static std::mutex lock;
    return lock;
}

std::map<DWORD, ComTimer>& ComTimers() {
    static std::map<DWORD, ComTimer> timers;
    return timers;
}

// The lock guards the counter as well as the table. Token 0 is never given out, and tokens still
// armed are skipped: after 4294967295 the counter wraps to 0, moves on to 1 and stops there if 1
// is free.
DWORD ArmComTimer(Page* page, const char* data) {
    static DWORD next = 0;
    std::lock_guard<std::mutex> lock(ComTimersLock());
    do {
        ++next;
    } while (next == 0 || ComTimers().count(next) != 0);
    ComTimers()[next] = ComTimer{page, data};
    return next;
}

// Finding, copying and erasing happen under one lock, so a token can be taken only once; whoever
// comes second, firing or cancelling, gets false.
bool TakeComTimer(DWORD token, ComTimer* timer) {
    std::lock_guard<std::mutex> lock(ComTimersLock());
    const auto found = ComTimers().find(token);
    if (found == ComTimers().end()) return false;
    if (timer != nullptr) *timer = found->second;
    ComTimers().erase(found);
    return true;
}

// The timer ran out: the page offers "TimerCallback" with the data to its
// runnables (none: nothing happens).
void ComTimerFired(DWORD token) {
    ComTimer timer{};
    // The entry is copied out and the lock released before the page is called. The callback may
    // therefore arm a new timer; with the lock still held, that would block on the same mutex.
    if (!TakeComTimer(token, &timer) || timer.page == nullptr) return;
    DWORD result = 0;
    int status = -1;
    timer.page->COMCallFunction("TimerCallback", timer.data, &result, static_cast<int>(sizeof result), &status);
}

// The timer died unfired (its page ended or cancelled it).
void ComTimerCancelled(DWORD token) { TakeComTimer(token, nullptr); }

// Fills a zero image size and colour count of the DIB's header.
void CompleteDibHeader(BITMAPINFOHEADER* dib) {
    const int bits = dib->biBitCount;
    if (dib->biSizeImage == 0) {
        const long height = dib->biHeight < 0 ? -static_cast<long>(dib->biHeight) : dib->biHeight;
        // Rows are padded to whole 32-bit words. At 24 bits and 10 pixels a row takes (240 + 31) /
        // 32 = 8 words, or 32 bytes; a height of -5, a top-down image, counts as 5 rows and gives
        // 160 bytes.
        dib->biSizeImage = static_cast<DWORD>(((bits * dib->biWidth + 31) / 32) * 4 * height);
    }
    // Zero stands for a full palette, so 8 bits give 256 colours and 1 bit gives 2. Above 8 bits
    // the field stays 0.
    if (dib->biClrUsed == 0 && bits <= 8) dib->biClrUsed = 1u << bits;
}

// Names the picture, sets its hotspot and gives it to the page's project
// (deleted when there is no project to take it).
void GiveToProject(Page* page, PDibPicture* picture, const char* name, int hotX, int hotY) {
    Project* project = page != nullptr ? page->GetProject() : nullptr;
    if (project == nullptr) {
        delete picture;
        return;
    }
    // Name and hotspot are set before the hand-over, because afterwards the picture is the
    // project's.
    picture->SetName(name);
    picture->SetHotspot(hotX, hotY);
    project->AddPicture(picture);
}

}  // namespace

// ---- COAnimPage -----------------------------------------------------------------

COAnimPage::COAnimPage(IUnknown* outer, Page* page, bool bind)
    : m_ImpIAnimPage(this, outer != nullptr ? outer : this, page),
      m_ImpIAnimCompilerPage(this, outer != nullptr ? outer : this, page),
      m_ImpIAnimPageObjects(this, outer != nullptr ? outer : this, page),
      m_ImpIAnimEnumFonts(this, outer != nullptr ? outer : this, page),
      m_ImpIAnimMessageDispatcher(this, outer != nullptr ? outer : this, page),
      m_pOuter(outer),
      m_pPage(page),
      m_pBoundPage(bind ? page : nullptr) {
    // The page knows this object from here until the destructor signs it off. PageGone clears
    // m_pPage, so an object that outlives its page skips that step.
    if (m_pPage != nullptr) m_pPage->AddComponentObject(this);
}

COAnimPage::~COAnimPage() {
    if (m_pPage != nullptr) m_pPage->RemoveComponentObject(this);
    m_ImpIAnimMessageDispatcher.DeleteCommonObject();
}

// Clients may still hold references when the page ends, so the object is not deleted here. Each
// face forgets the page, which makes the IAnimPage methods below answer E_UNEXPECTED, and the last
// Release no longer calls Return on it.
void COAnimPage::PageGone() {
    m_pPage = nullptr;
    m_pBoundPage = nullptr;
    m_ImpIAnimPage.ForgetPage();
    m_ImpIAnimCompilerPage.ForgetPage();
    m_ImpIAnimPageObjects.ForgetPage();
    m_ImpIAnimEnumFonts.ForgetPage();
    m_ImpIAnimMessageDispatcher.ForgetPage();
    // The widget lives on the page's event manager, which ends with the page.
    m_ImpIAnimMessageDispatcher.DeleteCommonObject();
}

// IUnknown gives this object itself, the other ids one of the faces embedded in it, so no face is
// allocated or freed separately.
HRESULT STDMETHODCALLTYPE COAnimPage::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    IUnknown* face = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
        face = this;
    } else if (IsEqualIID(iid, IID_IAnimPage)) {
        face = &m_ImpIAnimPage;
    } else if (IsEqualIID(iid, IID_IAnimCompilerPage)) {
        face = &m_ImpIAnimCompilerPage;
    } else if (IsEqualIID(iid, IID_IAnimPageObjects)) {
        face = &m_ImpIAnimPageObjects;
    } else if (IsEqualIID(iid, IID_IAnimMessageDispatcher)) {
        face = &m_ImpIAnimMessageDispatcher;
    } else if (IsEqualIID(iid, IID_IAnimEnumFonts)) {
        face = &m_ImpIAnimEnumFonts;
    }
    *object = face;
    // The caller's pointer has already been set to null here, as COM requires when an interface is
    // not supported.
    if (face == nullptr) return E_NOINTERFACE;
    face->AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE COAnimPage::AddRef() { return static_cast<ULONG>(++m_nRefCount); }

ULONG STDMETHODCALLTYPE COAnimPage::Release() {
    // The count is taken from the decrement itself and not read again, since another thread could
    // release the object in between.
    const int left = --m_nRefCount;
    if (left != 0) return static_cast<ULONG>(left);
    // Dropping the last reference calls Return on the page only if the object was created bound to
    // it; an unbound object merely lets go.
    if (m_pBoundPage != nullptr) m_pBoundPage->Return(0);
    // The destructor makes this call again and PageGone may have made it before, so
    // DeleteCommonObject has to stand repeated calls.
    m_ImpIAnimMessageDispatcher.DeleteCommonObject();
    delete this;
    return 0;
}

CString COAnimPage::GetPageParm() { return m_pBoundPage != nullptr ? m_pBoundPage->GetParam() : CString(""); }

void COAnimPage::AddTempPic(Page* page, const char* pictureName) {
    PageCommonObjectCollection* collection = page != nullptr ? page->GetPageCollection() : nullptr;
    if (collection == nullptr || anim_page_args::IsEmpty(pictureName)) return;
    const auto registerName = [&] {
        return collection->SendEvent(collection->GetID(), COPagePicRemoverHook::kRegisterPicture,
                                     const_cast<char*>(pictureName), 0);
    };
    // The first attempt doubles as the test for the hook: a non-zero answer means that one is
    // there and has taken the name. After a 0 the hook is added and the name sent once more, so a
    // later picture finds the hook in place.
    if (registerName() != 0) return;
    collection->AddHook(new COPagePicRemoverHook);
    registerName();
}

// ---- IAnimPage ------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPage::SetTimer(int milliseconds, const char*, const char* data) {
    // The page is null once PageGone has run; the other methods of this face make the same test.
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // The token has to be in the table before the timer is set, or firing would find no entry. The
    // same token goes to both callbacks, and whichever runs removes it.
    const DWORD token = ArmComTimer(m_pPage, data);
    m_pPage->SetTimerDirect(static_cast<DWORD>(milliseconds), &ComTimerFired, token, &ComTimerCancelled);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPage::AddPictureFromPdib(const char* name, void* dib, void* mask,
                                                                       int hotX, int hotY) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // Missing arguments count as nothing to do, so S_OK does not tell the caller that a picture
    // was added.
    if (anim_page_args::IsEmpty(name) || dib == nullptr) return S_OK;
    PDibPicture* picture = VodororCreatePDibPicture(static_cast<BITMAPINFOHEADER*>(dib),
                                                    static_cast<BITMAPINFOHEADER*>(mask), 1);
    if (picture != nullptr) GiveToProject(m_pPage, picture, name, hotX, hotY);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPage::AddPictureFromFile(const char* name, const char* pictureFile,
                                                                       const char* maskFile, int hotX, int hotY) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    if (anim_page_args::IsEmpty(name) || anim_page_args::IsEmpty(pictureFile) || anim_page_args::IsEmpty(maskFile))
        return S_OK;
    ImageLoader pictureLoader(pictureFile, 0, false);
    ImageLoader maskLoader(maskFile, 0, false);
    BITMAPINFOHEADER* dib = pictureLoader.ImageDIB();
    BITMAPINFOHEADER* maskDib = maskLoader.ImageDIB();
    // A file that does not load adds no picture.
    if (dib == nullptr || maskDib == nullptr) return S_OK;
    BITMAPINFOHEADER* grey = GolorGray(maskDib);
    // Up to here each early return leaves the image block with its loader, which is why the block
    // is claimed only after the last check. The mask loader keeps its own block, as the picture
    // uses the grey one instead.
    if (grey == nullptr) return S_OK;
    CompleteDibHeader(grey);
    // The picture takes over both blocks and frees them.
    pictureLoader.KeepDibMemory();
    auto* picture = new PDibPicture(dib->biBitCount, dib, grey, 0, nullptr, nullptr, true);
    GiveToProject(m_pPage, picture, name, hotX, hotY);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPage::GetUniqueIdentifierPrefix(char* buffer, int length) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    static std::atomic<int> counter{0};
    if (buffer == nullptr || length <= 0) return S_OK;
    // The counter is shared by all pages and atomic, so two callers never draw the same number; a
    // call without a usable buffer uses none up.
    const int number = ++counter;
    // The first result is "U_0001_nique", which needs 13 bytes with its terminator, and numbers
    // above 9999 need more. A shorter buffer gets a cut text that may no longer be unique: 6 bytes
    // hold just "U_000".
    std::snprintf(buffer, static_cast<size_t>(length), "U_%.4d_nique", number);
    buffer[length - 1] = '\0';
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPage::AddRunnable(const char* name, IUnknown* object) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    if (anim_page_args::IsEmpty(name) || object == nullptr) return S_OK;
    IAnimRunnable* runnable = nullptr;
    // An object without the IAnimRunnable interface is passed over silently, with S_OK.
    if (FAILED(object->QueryInterface(IID_IAnimRunnable, reinterpret_cast<void**>(&runnable))) ||
        runnable == nullptr) {
        return S_OK;
    }
    m_pPage->COMAddAnimRunnable(name, runnable);
    // This gives back only the reference that QueryInterface added; the page needs one of its own
    // for as long as it keeps the runnable.
    runnable->Release();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPage::RemoveRunnable(const char* name) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    if (!anim_page_args::IsEmpty(name)) m_pPage->COMRemoveAnimRunnable(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPage::PageToTop() {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // The page comes to the top through a press of its own button, so whatever that button does on
    // Down happens here too. A page without a button goes straight on to the crop message.
    if (m_pPage->GetMyOnButton() != nullptr) m_pPage->GetMyOnButton()->Down();
    // An unbound object has no parameter: it tells no crop page.
    const CString parameter = m_pOwner->GetPageParm();
    UINT message = 0;
    // The comparison is exact, including case; with any other parameter no message is sent.
    if (std::strcmp(parameter, "QVFilter.Crop.1") == 0) {
        message = kCropPageToTop;
    } else if (std::strcmp(parameter, "QVFilter.RotCrop.1") == 0) {
        message = kRotCropPageToTop;
    }
    if (message == 0) return S_OK;
    const LONG dispatcher = CommonObjectEventManager::staticGetDispatcher("CropFilterDispatcher");
    // Without a registered dispatcher the message is dropped and the call still succeeds.
    if (dispatcher != 0) CommonObjectEventManager::staticSendEvent(0, dispatcher, message, nullptr, 0, 0);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPage::DoDragDrop(IDataObject* data, DWORD allowedEffects,
                                                               DWORD* effect) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    return static_cast<HRESULT>(m_pPage->DoDragDrop(data, allowedEffects, effect));
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimPage::GetPagePtr(Page** page) {
    // The pointer is written even when the page is gone, so the caller then gets null along with
    // E_UNEXPECTED. A null argument is allowed and turns the call into a test for a live page.
    if (page != nullptr) *page = m_pPage;
    return m_pPage == nullptr ? E_UNEXPECTED : S_OK;
}
