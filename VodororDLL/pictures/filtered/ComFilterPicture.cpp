// Filtered pictures: construction, both filter interfaces, the picture
// overrides and the change detection that drives the chain.
#include "VodororDLL/pictures/filtered/ComFilterPicture.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "VodororDLL/pictures/calculations/PictureCalc.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

// Blit locks the calling thread holds (any picture's).
thread_local int t_nBlitLocks = 0;

}  // namespace

CRITICAL_SECTION ComFilterPicture::s_csVersion;
ComFilterPicture::InitCriticalSection::InitCriticalSection() { InitializeCriticalSection(&s_csVersion); }
ComFilterPicture::InitCriticalSection ComFilterPicture::s_ics;

// ---- Nested helpers ---------------------------------------------------------

namespace {

// 24 bits, row tables of the caller.
constexpr uint32_t kWrappedRowsFlags = uint32_t{Picture::kTrueColour} | uint32_t{PDibPicture::kKeptBaseBit};

}  // namespace

ComFilterPicture::ComFilterBitmapPicture::ComFilterBitmapPicture() { m_nFlags = kWrappedRowsFlags; }

// Wraps the caller's row tables without copying, so they must stay valid while the bitmap is drawn
// to. A missing mask table sets kNoAlpha and a missing colour table kMaskOnly; DrawSourceInto has
// already ruled out that both are missing.
void ComFilterPicture::ComFilterBitmapPicture::Set(int width, int height, unsigned char** rows,
                                                   unsigned char** maskRows) {
    m_nXSize = m_nOrigXSize = width;
    m_nYSize = m_nOrigYSize = height;
    m_nHotX = m_nHotY = 0;
    m_ppDataRows = rows;
    m_ppMaskRows = maskRows;
    m_nFlags = kWrappedRowsFlags;
    if (!maskRows) m_nFlags |= kNoAlpha;
    if (!rows) m_nFlags |= kMaskOnly;
}

// With a null picture the locker enters its own section, which nobody else uses, so the code after
// it needs no special case.
ComFilterPicture::BlitLocker::BlitLocker(ComFilterPicture* picture)
    : m_section(picture ? picture->m_csBlit : *this) {
    Enter(m_section);
}

ComFilterPicture::BlitLocker::~BlitLocker() {
    if (!m_bKept) Leave(m_section);
}

// The section must let its owner enter again: SyncBlit holds it when the Blit of a picture without
// filters enters it a second time. The count belongs to the thread and covers the locks of all
// pictures.
void ComFilterPicture::BlitLocker::Enter(CCriticalSection& section) {
    section.Lock();
    ++t_nBlitLocks;
}

void ComFilterPicture::BlitLocker::Leave(CCriticalSection& section) {
    section.Unlock();
    --t_nBlitLocks;
}

bool ComFilterPicture::BlitLocker::HeldByThisThread() { return t_nBlitLocks > 0; }

bool ComFilterPicture::ByteOrder::operator()(const CString& a, const CString& b) const {
    return std::strcmp(a, b) < 0;
}

void ComFilterPicture::SendToDispatcher(const char* dispatcher, UINT message, void* data) {
    CommonObjectEventManager::staticSendEvent(0, dispatcher, message, data, 0, 0);
}

// A receiver of an event may need other locks or call back into the picture, so the calling thread
// must hold neither a blit lock nor the job-stack lock. Callers that get false put the event off
// or check the source inside the lock.
bool ComFilterPicture::MaySendEvents() { return !BlitLocker::HeldByThisThread() && !JobStack::HeldByThisThread(); }

// ---- Construction -----------------------------------------------------------

ComFilterPicture::ComFilterPicture(int imgID, Picture* source, const char* descriptor, const char* dispatcher,
                                   unsigned short reloadEvent, unsigned short calculatedEvent, void* userParm,
                                   int resolveID)
    : PDibPicture(24, 1, 1, 1, 1),
      m_pUserParm(userParm),
      m_pSrcPic(source),
      m_strDescriptor(descriptor),
      m_strDispatcher(dispatcher),
      m_usReloadEvent(reloadEvent),
      m_usCalculatedEvent(calculatedEvent),
      m_nImgID(imgID),
      m_nResolveID(resolveID) {
    InitLinks();
}

// For a picture without a source Picture: CurrentSourceGeometry then reports the numbers given
// here. An original size of 0 stands for the source size, so srcWidth 640 with srcOrigWidth 0
// gives 640.
ComFilterPicture::ComFilterPicture(int imgID, int srcWidth, int srcHeight, const char* descriptor,
                                   const char* dispatcher, unsigned short reloadEvent,
                                   unsigned short calculatedEvent, int srcOrigWidth, int srcOrigHeight,
                                   int srcHotX, int srcHotY, void* userParm)
    : PDibPicture(24, 1, 1, 1, 1),
      m_pUserParm(userParm),
      m_pSrcPic(nullptr),
      m_strDescriptor(descriptor),
      m_strDispatcher(dispatcher),
      m_usReloadEvent(reloadEvent),
      m_usCalculatedEvent(calculatedEvent),
      m_nSrcWidth(srcWidth),
      m_nSrcHeight(srcHeight),
      m_nSrcOrigWidth(srcOrigWidth ? srcOrigWidth : srcWidth),
      m_nSrcOrigHeight(srcOrigHeight ? srcOrigHeight : srcHeight),
      m_nSrcHotX(srcHotX),
      m_nSrcHotY(srcHotY),
      m_nImgID(imgID),
      m_nResolveID(-1) {
    InitLinks();
}

// Links the picture to itself at both ends, which is the chain without filters: m_pSrc->Blit then
// draws straight from m_pSrcPic. SetMeAsSrc and SetMeAsDest put other objects in place of these
// links.
void ComFilterPicture::InitLinks() {
    m_nFlags |= kKeptBaseBit;
    m_pDest = static_cast<IAnimFilterSrcCallsThis*>(this);
    m_pSrc = static_cast<IAnimFilterDestCallsThis*>(this);
}

ComFilterPicture::~ComFilterPicture() {
    // Must come first: after it the job thread no longer uses the source and the links that are
    // released below.
    LeaveJobStack();
    DeleteSource();
    for (const CString& name : m_setRequested) CommonObjectBase::Unrequest(name);
    m_setRequested.clear();
    if (m_pDest) m_pDest->Release();
    if (m_pSrc) m_pSrc->Release();
    m_pDest = nullptr;
    m_pSrc = nullptr;
}

DummyComFilterPicture::DummyComFilterPicture(int imgID, Picture* source, const char* descriptor,
                                             const char* dispatcher, unsigned short reloadEvent,
                                             unsigned short calculatedEvent, void* userParm)
    : ComFilterPicture(imgID, source, descriptor, dispatcher, reloadEvent, calculatedEvent, userParm, -1) {}

DummyComFilterPicture::DummyComFilterPicture(int imgID, int srcWidth, int srcHeight, const char* descriptor,
                                             const char* dispatcher, unsigned short reloadEvent,
                                             unsigned short calculatedEvent, int srcOrigWidth,
                                             int srcOrigHeight, int srcHotX, int srcHotY, void* userParm)
    : ComFilterPicture(imgID, srcWidth, srcHeight, descriptor, dispatcher, reloadEvent, calculatedEvent,
                       srcOrigWidth, srcOrigHeight, srcHotX, srcHotY, userParm) {}

// Off the job stack before this part of the object goes, so the job thread
// never calls into a half-destroyed picture.
DummyComFilterPicture::~DummyComFilterPicture() { LeaveJobStack(); }

HRESULT DummyComFilterPicture::SetSize(int width, int height) {
    bool changed = false;
    {
        BlitLocker lock(this);
        if (width != m_nXSize || height != m_nYSize) {
            m_nXSize = width;
            m_nYSize = height;
            changed = true;
        }
    }
    if (changed) SetChanged();
    return S_OK;
}

// ---- IAnimFilterSrcCallsThis ---------------------------------------------------

HRESULT ComFilterPicture::SetSize(int width, int height) {
    {
        BlitLocker lock(this);
        // An unchanged size keeps the pixels and reports no change, so a chain may push the same
        // geometry again and again.
        if (width == m_nXSize && height == m_nYSize) return S_OK;
        if (m_bPassThrough) {
            // The buffer stays a placeholder; only the size is recorded.
            const int32_t hotX = m_nHotX, hotY = m_nHotY, origX = m_nOrigXSize, origY = m_nOrigYSize;
            // The hotspot and original size are carried over Reinit by the copies above. A buffer
            // of 1 x 1 is enough, since pass-through draws from the source picture.
            Reinit(24, 1, 1, 1, 1, 0);
            m_nXSize = width;
            m_nYSize = height;
            m_nHotX = hotX;
            m_nHotY = hotY;
            m_nOrigXSize = origX;
            m_nOrigYSize = origY;
        } else if (!m_bQuickScaleOnResize) {
            Reinit(24, width, height, 1, 1, 0);
            BitmapPicture::Clear();
        } else {
            // The old pixels, scaled, stand in until the chain has computed.
            PDibPicture* scaled = nullptr;
            // Has to run before Reinit, which replaces the pixels it reads. The scaled picture
            // belongs to this block and is deleted below; if none was made, the copy is skipped
            // and the delete does nothing.
            PicQuickScale().Scale(this, &scaled, width, height);
            Reinit(24, width, height, 1, 1, 0);
            if (scaled && width && height) CopyPixels(scaled, this, 0, 0);
            delete scaled;
        }
        MarkSizeChanged();
    }
    SetChanged();
    // Comes after the block, because under the blit lock MaySendEvents would be false and the
    // event would stay pending.
    SendSizeChangedIfDue();
    return S_OK;
}

HRESULT ComFilterPicture::SetHotspot(int x, int y) {
    BlitLocker lock(this);
    if (m_bImageBasePreviewFilterMode) x = y = 0;
    Picture::SetHotspot(x, y);
    return S_OK;
}

HRESULT ComFilterPicture::SetOrigsize(int width, int height) {
    {
        BlitLocker lock(this);
        // In preview mode the given values are ignored and the original size follows the current
        // size. Otherwise they are taken over, unless m_bIgnoresOrigSizeOfSource is set. In both
        // cases MarkSizeChanged runs just for a real difference.
        if (!m_bImageBasePreviewFilterMode) {
            if (!m_bIgnoresOrigSizeOfSource && (width != m_nOrigXSize || height != m_nOrigYSize)) {
                SetOrigSize(width, height);
                MarkSizeChanged();
            }
        } else if (m_nOrigXSize != m_nXSize || m_nOrigYSize != m_nYSize) {
            SetOrigSize(m_nXSize, m_nYSize);
            MarkSizeChanged();
        }
    }
    SendSizeChangedIfDue();
    return S_OK;
}

HRESULT ComFilterPicture::SetMaxsize(int width, int height) {
    m_nMaxWidth = width;
    m_nMaxHeight = height;
    return S_OK;
}

HRESULT ComFilterPicture::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double) {
    if (width) *width = m_nForceWidth;
    if (height) *height = m_nForceHeight;
    return S_OK;
}

HRESULT ComFilterPicture::SetScaleFactor(double) { return S_OK; }

HRESULT ComFilterPicture::LockTarget() {
    LockChain();
    return S_OK;
}

HRESULT ComFilterPicture::UnlockTarget() {
    UnlockChain(1);
    return S_OK;
}

// QueryInterface hands over a reference, which m_pSrc keeps until the link is replaced. The new
// link is stored before the old one is released, so setting the same source again works too. A
// null source cuts the link.
HRESULT ComFilterPicture::SetMeAsSrc(IUnknown* source) {
    IAnimFilterDestCallsThis* link = nullptr;
    if (source) source->QueryInterface(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&link));
    IAnimFilterDestCallsThis* old = m_pSrc;
    m_pSrc = link;
    if (old) old->Release();
    return S_OK;
}

HRESULT ComFilterPicture::ResolveDescriptors(const char* text, char** result) {
    // A negative resolve id falls back to the image id: -1 with image 12 asks for 12, while 0 is
    // an id of its own.
    ResolveDescriptorsData data{m_nResolveID >= 0 ? m_nResolveID : m_nImgID, GetName(), text, result};
    SendToDispatcher("GalleryPage", kResolveDescriptorsEvent, &data);
    return S_OK;
}

HRESULT ComFilterPicture::GetDPI(double* dpi) {
    if (dpi) *dpi = m_dDPI;
    return S_OK;
}

HRESULT ComFilterPicture::SendEvent(const char* dispatcher, unsigned int message, void* data) {
    if (dispatcher) SendToDispatcher(dispatcher, message, data);
    return S_OK;
}

HRESULT ComFilterPicture::Request(const char* name) {
    if (!name) return E_INVALIDARG;
    // insert reports whether the name is new, so a repeated request is not passed on again. The
    // destructor gives back the names still in the set.
    if (m_setRequested.insert(CString(name)).second) CommonObjectBase::Request(name);
    return S_OK;
}

HRESULT ComFilterPicture::Unrequest(const char* name) {
    if (!name) return E_INVALIDARG;
    CommonObjectBase::Unrequest(name);
    m_setRequested.erase(CString(name));
    return S_OK;
}

// ---- IAnimFilterDestCallsThis ----------------------------------------------------

HRESULT ComFilterPicture::Blit(int dstX, int dstY, int srcX, int srcY, int width, int height, unsigned char** rows,
                               unsigned char** maskRows) {
    // A pull from inside a locked calculation must not send the reload event:
    // SyncBlit fetched the source before it took the lock.
    const bool maySend = MaySendEvents();
    // Without its source the picture has nothing to draw. JobThread::Calculate takes a result
    // other than S_OK as not calculated, so S_FALSE does not pass for a finished picture.
    if (maySend && !ReloadPicture()) return S_FALSE;
    BlitLocker lock(this);
    if (!maySend && !CheckSourceInsideLock()) return S_FALSE;
    if (DrawSourceInto(m_bitmap, dstX, dstY, srcX, srcY, width, height, rows, maskRows)) m_bDestChanged = false;
    return S_OK;
}

bool ComFilterPicture::DrawSourceInto(ComFilterBitmapPicture& bitmap, int dstX, int dstY, int srcX, int srcY,
                                      int width, int height, unsigned char** rows, unsigned char** maskRows) const {
    if (!m_pSrcPic || (!rows && !maskRows) || m_pSrcPic->GetXSize() < 1 || m_pSrcPic->GetYSize() < 1 ||
        width <= 0 || height <= 0 || dstX < 0 || dstY < 0) {
        return false;
    }
    // The row tables start at column and row 0, so the bitmap has to reach to the end of the
    // block: dstX 10 with width 50 makes it 60 wide, and the rectangle below spans columns 10 to
    // 59.
    bitmap.Set(dstX + width, dstY + height, rows, maskRows);
    bitmap.BitmapPicture::Clear();
    // The source pixel (srcX, srcY) lands on (dstX, dstY); the rectangle keeps
    // the drawing inside the asked block.
    m_pSrcPic->Blit(&bitmap, dstX - srcX + m_pSrcPic->GetHotX(), dstY - srcY + m_pSrcPic->GetHotY(), nullptr,
                    CRectWithZOrder(dstX, dstY, dstX + width - 1, dstY + height - 1));
    return true;
}

// ---- IAnimFilterSharedBlit ---------------------------------------------------------

HRESULT ComFilterPicture::BeginSharedBlit() {
    // As Blit before it draws; the lock then stays with this thread.
    const bool maySend = MaySendEvents();
    if (maySend && !ReloadPicture()) return S_FALSE;
    BlitLocker lock(this);
    if (!maySend && !CheckSourceInsideLock()) return S_FALSE;
    // The locker's destructor gives the lock back on this way out, and the caller can still pull
    // through Blit.
    if (!SourceDrawsSharedly()) return E_NOTIMPL;
    if (m_nSharedBlits.fetch_add(1) == 0) m_sharedBlitThread = std::this_thread::get_id();
    // From here on the lock outlives the call, and t_nBlitLocks stays raised with it, so this
    // thread sends no events meanwhile. Each S_OK needs one EndSharedBlit on the same thread.
    lock.Keep();
    return S_OK;
}

HRESULT ComFilterPicture::SharedBlit(int dstX, int dstY, int srcX, int srcY, int width, int height,
                                     unsigned char** rows, unsigned char** maskRows) {
    // Only reads: the pulling thread's lock keeps every writer of the source
    // and of m_pSrcPic away until EndSharedBlit.
    if (m_nSharedBlits.load() == 0) return E_UNEXPECTED;
    // Several threads may draw at once, so each call wraps the rows in a bitmap of its own;
    // m_bitmap belongs to Blit, which holds the lock.
    ComFilterBitmapPicture bitmap;
    DrawSourceInto(bitmap, dstX, dstY, srcX, srcY, width, height, rows, maskRows);
    return S_OK;
}

HRESULT ComFilterPicture::EndSharedBlit() {
    if (m_nSharedBlits.load() == 0 || m_sharedBlitThread.load() != std::this_thread::get_id()) return E_UNEXPECTED;
    m_bDestChanged = false;
    // fetch_sub returns the value from before, so 1 means the last shared blit. The thread id is
    // cleared while the lock is still held; later it could wipe out the id that the next
    // BeginSharedBlit has set.
    if (m_nSharedBlits.fetch_sub(1) == 1) m_sharedBlitThread = std::thread::id();
    BlitLocker::Leave(m_csBlit);
    return S_OK;
}

bool ComFilterPicture::SourceDrawsSharedly() const {
    // A plain PDibPicture draws through Picture's clipping into
    // BitmapPicture::DrawRows and the line operations: it reads its size,
    // hotspot, flags, row tables and rows, and writes only the target.
    // Every kind derived from it may keep state of its own (locks, symbols,
    // lazily made pixels), so only the exact type qualifies.
    if (m_bPassThrough || !m_pSrcPic) return false;
    const Picture& source = *m_pSrcPic;
    return typeid(source) == typeid(PDibPicture) && source.IsLoaded();
}

HRESULT ComFilterPicture::StopBlit(bool) {
    m_bInReload = false;
    return S_OK;
}

// Combines three signs of change: m_bDestChanged, the state of the source picture, and a caller's
// version that differs from m_nVersion. The first two also push the geometry to the destination,
// so that its size is right before the next Blit.
HRESULT ComFilterPicture::IsChanged(bool* changed, int& version, bool useVersion) {
    bool result = m_bDestChanged;
    SourceGeometry geometry{};
    {
        BlitLocker lock(this);
        if (!m_pSrcPic) {
            if (!m_bSaveMemory) result = true;
        } else {
            DWORD nextChange = 0xFFFFFFFF;
            int32_t scratch = -1;
            // With useVersion, m_nSrcVersion moves on and the change counts as seen. The scratch
            // copy leaves it alone, so a later regular query still finds the change.
            if (m_pSrcPic->Changed(useVersion ? m_nSrcVersion : scratch, nextChange) != eUnchanged) result = true;
        }
        geometry = CurrentSourceGeometry();
    }
    if (result && m_pDest) PushGeometry(geometry);
    {
        EnterCriticalSection(&s_csVersion);
        // Caller and picture both at 7 with a change become 8. A second caller still at 7 then
        // gets true and the 8 without the number being raised again.
        if (result && version == m_nVersion) ++m_nVersion;
        if (version != m_nVersion) {
            result = true;
            version = m_nVersion;
        }
        LeaveCriticalSection(&s_csVersion);
    }
    // Adds to the caller's value and does not reset it, so the caller has to start with false.
    if (changed) *changed = *changed || result;
    return S_OK;
}

HRESULT ComFilterPicture::GetPictureInfo(int* width, int* height, int* hotX, int* hotY, int* origWidth,
                                         int* origHeight) {
    SourceGeometry geometry{};
    {
        BlitLocker lock(this);
        geometry = CurrentSourceGeometry();
    }
    if (width) *width = geometry.width;
    if (height) *height = geometry.height;
    if (hotX) *hotX = geometry.hotX;
    if (hotY) *hotY = geometry.hotY;
    if (origWidth) *origWidth = geometry.origWidth;
    if (origHeight) *origHeight = geometry.origHeight;
    return S_OK;
}

HRESULT ComFilterPicture::SetMeAsDest(IUnknown* dest) {
    IAnimFilterSrcCallsThis* link = nullptr;
    if (dest) dest->QueryInterface(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&link));
    IAnimFilterSrcCallsThis* old = m_pDest;
    m_pDest = link;
    if (old) old->Release();
    // The new destination has nothing of this source yet, so the next IsChanged has to answer
    // true.
    m_bDestChanged = true;
    if (m_pDest) {
        SourceGeometry geometry{};
        {
            BlitLocker lock(this);
            geometry = CurrentSourceGeometry();
        }
        PushGeometry(geometry);
    }
    return S_OK;
}

HRESULT ComFilterPicture::TransformColor(ColorRGBA&) { return S_OK; }

HRESULT ComFilterPicture::HandleEvent(IAnimMessageStruct*) { return S_OK; }

// ---- Geometry helpers ----------------------------------------------------------

ComFilterPicture::SourceGeometry ComFilterPicture::CurrentSourceGeometry() const {
    if (m_pSrcPic) {
        return {m_pSrcPic->GetXSize(),     m_pSrcPic->GetYSize(), m_pSrcPic->GetOrigXSize(),
                m_pSrcPic->GetOrigYSize(), m_pSrcPic->GetHotX(),  m_pSrcPic->GetHotY()};
    }
    return {m_nSrcWidth, m_nSrcHeight, m_nSrcOrigWidth, m_nSrcOrigHeight, m_nSrcHotX, m_nSrcHotY};
}

// The size goes first, because SetOrigsize in preview mode copies the current size. Both callers
// have checked m_pDest.
void ComFilterPicture::PushGeometry(const SourceGeometry& geometry) {
    m_pDest->SetSize(geometry.width, geometry.height);
    m_pDest->SetOrigsize(geometry.origWidth, geometry.origHeight);
    m_pDest->SetHotspot(geometry.hotX, geometry.hotY);
}

void ComFilterPicture::CopyPixels(const PDibPicture* from, PDibPicture* to, int dx, int dy) {
    const BITMAPINFOHEADER* fromHeader = from->GetPictureHeader();
    const BITMAPINFOHEADER* toHeader = to->GetPictureHeader();
    const int bytes = fromHeader ? fromHeader->biBitCount / 8 : 0;
    // Nothing is converted here, so colour rows are copied just between equal bit depths. The mask
    // rows do not depend on this.
    const bool colours = fromHeader && toHeader && toHeader->biBitCount == fromHeader->biBitCount;
    // Clips at the right edge of the target: 100 columns into a width of 80 at dx 10 copy min(100,
    // 70) = 70. The loop clips the rows in the same way.
    const int width = std::min(from->GetXSize(), to->GetXSize() - dx);
    if (width <= 0 || dx < 0 || dy < 0) return;
    for (int y = 0; y < from->GetYSize() && y + dy < to->GetYSize(); ++y) {
        if (colours) {
            const unsigned char* src = from->GetDataRow(y);
            unsigned char* dst = to->GetDataRow(y + dy, dx);
            if (src && dst) std::memcpy(dst, src, static_cast<size_t>(width) * bytes);
        }
        const unsigned char* srcMask = from->GetMaskRow(y);
        unsigned char* dstMask = to->GetMaskRow(y + dy, dx);
        if (srcMask && dstMask) std::memcpy(dstMask, srcMask, static_cast<size_t>(width));
    }
}

// ---- Picture overrides -----------------------------------------------------------

PDibPicture* ComFilterPicture::GetPDibPicture() {
    if (!m_bPassThrough) return this;
    return m_pSrcPic ? m_pSrcPic->GetPDibPicture() : nullptr;
}

bool ComFilterPicture::ParametricResize(int32_t width, int32_t height) {
    if (!m_bPassThrough || !m_pSrcPic) return false;
    if (!m_pSrcPic->ParametricResize(width, height)) return false;
    {
        BlitLocker lock(this);
        TakeGeometry(CurrentSourceGeometry());
    }
    SyncBlit();
    SetChanged();
    return true;
}

Picture::eChanged ComFilterPicture::Changed(int32_t& version, DWORD& nextChange) {
    // Runs first: being asked for changes is what drives the calculation, and a SetChanged made in
    // there is seen by this same query.
    DetectChanges();
    return PDibPicture::Changed(version, nextChange);
}

void ComFilterPicture::Clear() {
    BlitLocker lock(this);
    // In pass-through the buffer is a 1 x 1 placeholder while the size fields carry the source's
    // size, so clearing by those fields must not happen.
    if (!m_bPassThrough && m_pSrcPic) BitmapPicture::Clear();
}

void ComFilterPicture::Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask) {
    BlitLocker lock(this);
    if (!m_bPassThrough && m_pSrcPic) BitmapPicture::Clear(r, g, b, mask);
}

void ComFilterPicture::Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask,
                             const CRectWithZOrder& rect) {
    BlitLocker lock(this);
    if (!m_bPassThrough && m_pSrcPic) BitmapPicture::Clear(r, g, b, mask, rect);
}

void ComFilterPicture::Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask,
                             const CRectWithZOrderList& dirty) {
    BlitLocker lock(this);
    if (!m_bPassThrough && m_pSrcPic) BitmapPicture::Clear(r, g, b, mask, dirty);
}

int ComFilterPicture::IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const {
    if (m_bPassThrough && m_pSrcPic) return m_pSrcPic->IsPointWithinPixels(x, y, mirror, limit);
    return BitmapPicture::IsPointWithinPixels(x, y, mirror, limit);
}

void ComFilterPicture::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                             int32_t width, int32_t height, void* context) {
    if (m_bInReload) return;
    ShowLinkCopyResizedSymbol();
    BlitLocker lock(this);
    if (m_bPassThrough) {
        if (m_pSrcPic) DrawSourceBlock(target, dstX, dstY, srcX, srcY, width, height, context, false);
    } else {
        BitmapPicture::Blit_(target, dstX, dstY, srcX, srcY, width, height, context);
    }
}

void ComFilterPicture::BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                                int32_t width, int32_t height, void* context) {
    if (m_bInReload) return;
    BlitLocker lock(this);
    if (m_bPassThrough) {
        if (m_pSrcPic) DrawSourceBlock(target, dstX, dstY, srcX, srcY, width, height, context, true);
    } else {
        BitmapPicture::BlitInv_(target, dstX, dstY, srcX, srcY, width, height, context);
    }
}

void ComFilterPicture::DrawSourceBlock(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX,
                                       int32_t srcY, int32_t width, int32_t height, void* context,
                                       bool mirrored) {
    // Place the source so that its pixel (srcX, srcY) lands where this
    // picture's would, and keep the drawing inside the block.
    const int32_t y = dstY - srcY + m_pSrcPic->GetHotY();
    if (!mirrored) {
        // Blit places a picture by its hotspot, so that is added: dstX 100, srcX 20 and hotspot 5
        // give 85, which puts the left edge at 80 and column 20 at 100.
        m_pSrcPic->Blit(target, dstX - srcX + m_pSrcPic->GetHotX(), y, context,
                        CRectWithZOrder(dstX, dstY, dstX + width - 1, dstY + height - 1));
    } else {
        // Mirrored, target column dstX shows source column srcX and the
        // block runs leftwards from it.
        const int32_t left = dstX - m_pSrcPic->GetXSize() + 1 + srcX;
        // With dstX 100, srcX 20 and a source 200 wide, left is 100 - 200 + 1 + 20 = -79. The
        // source then ends at column 120, and mirrored its column 20 shows at 100. A block 50 wide
        // is limited to columns 51 to 100.
        m_pSrcPic->BlitInv(target, left + m_pSrcPic->GetHotX(), y, context,
                           CRectWithZOrder(dstX - width + 1, dstY, dstX, dstY + height - 1));
    }
}

bool ComFilterPicture::HandleEvent(COEvent* event) {
    // The cast checks nothing: a user parameter that is not null must point to a UserEventHandler.
    if (m_pUserParm) static_cast<UserEventHandler*>(m_pUserParm)->HandleEvent(event);
    return false;
}

// ---- Further operations ------------------------------------------------------------

HRESULT ComFilterPicture::SetMaxOrigPicSize(int width, int height) {
    m_nMaxWidth = width;
    m_nMaxHeight = height;
    if (m_pDest) m_pDest->SetMaxsize(width, height);
    return S_OK;
}

HRESULT ComFilterPicture::DoSetScaleFactor(double factor) {
    m_dScaleFactor = factor;
    if (m_pDest) m_pDest->SetScaleFactor(factor);
    return S_OK;
}

void ComFilterPicture::TransformColorThroughChain(ColorRGBA& color) {
    if (m_pSrc) m_pSrc->TransformColor(color);
}

unsigned short ComFilterPicture::SetSizeChangedCallback(unsigned short event, void* param) {
    BlitLocker lock(this);
    m_usSizeChangedEvent = event;
    m_pSizeChangedParam = param;
    // A size event still pending from before is dropped with the old setting. Event 0 switches the
    // notification off.
    m_bSizeChangedPending = false;
    return event;
}

void ComFilterPicture::SendSizeChangedIfDue() {
    if (!MaySendEvents()) return;  // the caller's caller sends it after its locks
    // A quick test without the lock; the same test under the lock decides, so two threads that
    // arrive together send one event.
    if (!m_bSizeChangedPending || !m_usSizeChangedEvent) return;
    SizeChangedEventData data{};
    UINT message = 0;
    {
        BlitLocker lock(this);
        if (!m_bSizeChangedPending || !m_usSizeChangedEvent) return;
        m_bSizeChangedPending = false;
        message = m_usSizeChangedEvent;
        data.pPicture = this;
        // The structure is zeroed and its last byte is not written, so a long descriptor is cut
        // but stays terminated.
        std::strncpy(data.descriptor, m_strDescriptor, sizeof data.descriptor - 1);
        data.param = m_pSizeChangedParam;
    }
    SendToDispatcher(m_strDispatcher, message, &data);
}

// ---- Calculation --------------------------------------------------------------------

HRESULT ComFilterPicture::SyncBlit() {
    // The source is fetched before the blit lock is taken: the reload event
    // must not go out under it.
    if (!m_bPassThrough && MaySendEvents()) ReloadPicture();
    BlitLocker lock(this);
    m_bReloadFailed = false;
    if (m_bPassThrough) {
        m_bDestChanged = false;
        return S_OK;
    }
    HRESULT result = S_OK;
    // Pulls the whole picture into its own rows. Without filters m_pSrc is this picture, whose
    // Blit then finds the lock held by its own thread and takes the way that sends no reload
    // event.
    if (m_pSrc) result = m_pSrc->Blit(0, 0, 0, 0, m_nXSize, m_nYSize, GetDataRowTable(), GetMaskRowTable());
    ShowLinkCopyResizedSymbol();
    return result;
}

// Calculates on the calling thread, past the job stack. IsChanged comes first: it lets the chain
// push its geometry before the buffer is filled, and it moves m_nChainVersion on, so that
// DetectChanges does not take the same change for a new one.
void ComFilterPicture::ForceCalc() {
    if (!m_pSrc) return;
    bool changed = false;
    m_pSrc->IsChanged(&changed, m_nChainVersion, true);
    SyncBlit();
    SetChanged();
}

bool ComFilterPicture::ForceIsChanged() {
    bool changed = false;
    int version = -1;
    if (m_pSrc) m_pSrc->IsChanged(&changed, version, false);
    return changed;
}

// Polls the chain and turns a change into a job. The locks are taken in a fixed order here, the
// job stack first and a blit lock inside it.
void ComFilterPicture::DetectChanges() {
    if (!m_pSrc || !MaySendEvents()) return;
    {
        JobStack::Lock lock;
        // A locked or calculating picture is not asked at all, so its change is not used up:
        // m_nChainVersion stays as it is and a later call finds the change.
        if (m_nJobState != JobState::kIdle && m_nJobState != JobState::kScheduled) return;
        bool changed = false;
        if (m_bCalculate) m_pSrc->IsChanged(&changed, m_nChainVersion, true);
        if (changed) {
            int count = -1;
            // Without a chain object the count stays -1 and the picture is calculated normally.
            // With m_bIgnoreScaleFilter a chain of one counts as empty, and an empty chain with a
            // source picture means pass-through.
            if (m_pFilterChain) m_pFilterChain->GetCount(&count);
            if (count == 1 && m_bIgnoreScaleFilter) count = 0;
            if (count == 0 && m_pSrcPic) {
                EnterPassThrough();
                SyncBlit();
                SetChanged();
            } else if (m_bPassThrough) {
                LeavePassThrough();
            }
            JobStack::StopLowerPriorityLocked(m_nPriority);
            // A pass-through picture is scheduled as well. Its SyncBlit returns at once, and the
            // job thread then sends the calculated event as for any other picture.
            if (m_nJobState == JobState::kIdle) {
                JobStack::PutLocked(this);
                JobThread::StartLocked();
            }
        }
    }
    // Geometry pushed above arrived under the job-stack lock, where the size event had to wait; it
    // goes out here, after the lock is gone.
    SendSizeChangedIfDue();
}

void ComFilterPicture::EnterPassThrough() {
    BlitLocker lock(this);
    const SourceGeometry g = CurrentSourceGeometry();
    if (m_bPassThrough && g.width == m_nXSize && g.height == m_nYSize && g.origWidth == m_nOrigXSize &&
        g.origHeight == m_nOrigYSize && g.hotX == m_nHotX && g.hotY == m_nHotY) {
        return;
    }
    m_bPassThrough = true;
    // Goes before TakeGeometry, since it sets the size to 1 x 1 and would overwrite the source's
    // values.
    Reinit(24, 1, 1, 1, 1, 0);
    TakeGeometry(g);
}

// Writes the size fields without touching the buffer, so it suits just a pass-through picture with
// its placeholder. Picture::SetHotspot is called directly, past the preview mode that would set
// the hotspot to 0.
void ComFilterPicture::TakeGeometry(const SourceGeometry& geometry) {
    m_nXSize = geometry.width;
    m_nYSize = geometry.height;
    SetOrigSize(geometry.origWidth, geometry.origHeight);
    Picture::SetHotspot(geometry.hotX, geometry.hotY);
}

void ComFilterPicture::LeavePassThrough() {
    BlitLocker lock(this);
    // Saved because they are set again after Reinit. The size fields already hold the wanted size,
    // which now gets a real buffer.
    const int32_t hotX = m_nHotX, hotY = m_nHotY, origX = m_nOrigXSize, origY = m_nOrigYSize;
    m_bPassThrough = false;
    Reinit(24, m_nXSize, m_nYSize, 1, 1, 0);
    SetOrigSize(origX, origY);
    Picture::SetHotspot(hotX, hotY);
    BitmapPicture::Clear();
    // The unfiltered source stands in until the chain has been calculated. Without a source the
    // picture stays cleared.
    if (m_pSrcPic) m_pSrcPic->Blit(this, m_pSrcPic->GetHotX(), m_pSrcPic->GetHotY(), nullptr);
}
