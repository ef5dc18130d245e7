// Filtered pictures: the source picture (fetching it through the reload
// event, letting it go to save memory) and the marker symbols drawn over the
// picture.
#include <algorithm>

#include "VodororDLL/pictures/filtered/ComFilterPicture.h"

PDibPicture* ComFilterPicture::sm_pLinkPic = nullptr;
PDibPicture* ComFilterPicture::sm_pCopyPic = nullptr;
PDibPicture* ComFilterPicture::sm_pResizedPic = nullptr;
// One lock guards all three symbols, which every filter picture shares. Drawing holds it too, so a
// symbol can't be deleted while it is being blitted.
CSimpleLock ComFilterPicture::sm_lockLinkPic;

// ---- The source ---------------------------------------------------------------------

void ComFilterPicture::SetSrcPic(Picture* picture, bool calculate) {
    if (!picture) return;
    {
        BlitLocker lock(this);
        // Setting the same picture again must not go through DeleteSource, which could free the
        // very object about to be used.
        if (picture != m_pSrcPic) {
            DeleteSource();
            m_pSrcPic = picture;
        }
        m_nSrcVersion = -1;
        m_bReloadOnNextBlit = false;
        m_bSaveMemory = false;
        m_bCalculate = calculate;
        // Turning calculation off switches pass-through on, but turning it on again leaves
        // m_bPassThrough as it was.
        if (!calculate) m_bPassThrough = true;
    }
    RescheduleIfWaitingForSource();
}

void ComFilterPicture::KeepSrc(bool keep) {
    BlitLocker lock(this);
    m_bKeepSrc = keep;
}

bool ComFilterPicture::GetKeepSrc() const {
    BlitLocker lock(const_cast<ComFilterPicture*>(this));
    return m_bKeepSrc;
}

void ComFilterPicture::ReloadPicOnNextBlit() {
    {
        BlitLocker lock(this);
        m_bReloadOnNextBlit = true;
    }
    RescheduleIfWaitingForSource();
}

void ComFilterPicture::SetSymbols(bool link, bool copy, bool resized) {
    BlitLocker lock(this);
    m_bLinkSymbol = link;
    m_bCopySymbol = copy;
    m_bResizedSymbol = resized;
}

// With m_bKeepSrc set the picture is only forgotten, otherwise it is deleted. Callers hold the
// BlitLocker and must read the geometry beforehand if they need it later.
void ComFilterPicture::DeleteSource() {
    if (!m_bKeepSrc) delete m_pSrcPic;
    m_pSrcPic = nullptr;
}

void ComFilterPicture::RememberGeometry(const SourceGeometry& geometry) {
    m_nSrcWidth = geometry.width;
    m_nSrcHeight = geometry.height;
    m_nSrcOrigWidth = geometry.origWidth;
    m_nSrcOrigHeight = geometry.origHeight;
    m_nSrcHotX = geometry.hotX;
    m_nSrcHotY = geometry.hotY;
}

bool ComFilterPicture::NeedsReload() const {
    // Without a reload event nothing can be fetched: a pull then delivers
    // the source as it is, or nothing.
    return m_usReloadEvent != 0 && (!m_pSrcPic || m_bReloadOnNextBlit);
}

// Works in three steps: decide under the lock, send the event outside that lock, then lock again
// to install the answer. True doesn't prove that a source exists: with no reload event set,
// nothing is needed and the result is true as well.
bool ComFilterPicture::ReloadPicture() {
    m_bInReload = true;
    ReloadEventData data{};
    bool needed = false;
    {
        BlitLocker lock(this);
        needed = NeedsReload();
        data.srcWidth = m_nSrcWidth;
        data.srcHeight = m_nSrcHeight;
    }
    if (needed) {
        // The receiver writes through the record on this thread; the fields
        // it may change are copied back afterwards.
        m_pLastSrcPic = nullptr;
        int versionNr = m_nVersionNr;
        bool inReload = true;
        data.ppSlot = &m_pLastSrcPic;
        data.descriptor = m_strDescriptor;
        data.userParm = m_pUserParm;
        data.pVersionNr = &versionNr;
        data.pInReload = &inReload;
        SendToDispatcher(m_strDispatcher, m_usReloadEvent, &data);
        m_nVersionNr = versionNr;
        BlitLocker lock(this);
        Picture* fresh = m_pLastSrcPic;
        if (!fresh) {
            // On failure the old source and its reload mark stay, so NeedsReload remains true, and
            // the in-reload flag takes the value the receiver left.
            m_bInReload = inReload;
            m_bReloadFailed = true;
            return false;
        }
        // The receiver may hand back the picture already held, which must survive. DeleteSource
        // also has to run before m_bKeepSrc is cleared, or a picture kept for someone else would
        // be deleted.
        if (fresh != m_pSrcPic) DeleteSource();
        m_bKeepSrc = false;  // the delivered picture is ours
        m_pSrcPic = fresh;
        m_bReloadOnNextBlit = false;
    }
    if (m_pDest) m_pDest->SetScaleFactor(m_dScaleFactor);
    m_bInReload = false;
    return true;
}

// Unlike ReloadPicture this sends no event: a fetch that is due counts as failed here.
bool ComFilterPicture::CheckSourceInsideLock() {
    if (NeedsReload()) {
        m_bReloadFailed = true;
        return false;
    }
    if (m_pDest) m_pDest->SetScaleFactor(m_dScaleFactor);
    return true;
}

void ComFilterPicture::ReleasePicture() {
    {
        // Both ReleasePicture overloads take the job lock before the blit lock; code that needs
        // both must keep this order, or two threads could block each other.
        JobStack::Lock jobs;
        BlitLocker lock(this);
        if (m_nJobState == JobState::kIdle || m_nJobState == JobState::kLockedIdle) {
            if (m_pSrcPic) {
                // The geometry has to be read while the source still exists; ReloadPicture later
                // passes the remembered width and height to the receiver.
                RememberGeometry(CurrentSourceGeometry());
                DeleteSource();
                m_bReloadOnNextBlit = true;
                m_nSrcVersion = -1;
            }
        } else {
            // Outside the two idle states the source stays, and CompletePendingRelease marks it
            // for reload later.
            m_bReleasePending = true;
        }
    }
    ForceIsChanged();
}

void ComFilterPicture::ReleasePicture(int width, int height, int origWidth, int origHeight, int hotX, int hotY) {
    JobStack::Lock jobs;
    BlitLocker lock(this);
    if (m_nJobState == JobState::kIdle || m_nJobState == JobState::kLockedIdle) {
        // The caller supplies the geometry here, and the current source isn't deleted, only marked
        // for reload.
        RememberGeometry({width, height, origWidth, origHeight, hotX, hotY});
        m_bReloadOnNextBlit = true;
        m_nSrcVersion = -1;
    } else {
        m_bReleasePending = true;
    }
}

void ComFilterPicture::SaveMemory(bool save) {
    BlitLocker lock(this);
    if (save && !m_bPassThrough) {
        if (m_pSrcPic) RememberGeometry(CurrentSourceGeometry());
        DeleteSource();
        m_bReloadOnNextBlit = true;
    }
    m_bSaveMemory = save;
}

void ComFilterPicture::CompletePendingRelease() {
    if (!m_bReleasePending || !m_pSrcPic) return;
    RememberGeometry(CurrentSourceGeometry());
    m_bReloadOnNextBlit = true;
    m_nSrcVersion = -1;
    m_bReleasePending = false;
}

// ---- Marker symbols -------------------------------------------------------------------

void ComFilterPicture::SetSymbolPic(PDibPicture*& symbol, Picture* picture) {
    if (!picture) return;
    // Made outside the symbol lock: drawing the picture may take its locks.
    auto* copy = new PDibPicture(24, picture->GetXSize(), picture->GetYSize(), 1, 1);
    copy->BitmapPicture::Clear();
    // Blit positions the hot spot, so passing the picture's own hot spot puts its corner at the
    // copy's origin.
    picture->Blit(copy, picture->GetHotX(), picture->GetHotY(), nullptr);
    CStackLock lock(sm_lockLinkPic);
    delete symbol;
    symbol = copy;
}

void ComFilterPicture::SetLinkPic(Picture* picture) { SetSymbolPic(sm_pLinkPic, picture); }

void ComFilterPicture::SetCopyPic(Picture* picture) { SetSymbolPic(sm_pCopyPic, picture); }

void ComFilterPicture::SetResizePic(Picture* picture) { SetSymbolPic(sm_pResizedPic, picture); }

void ComFilterPicture::DeleteLinkPic() {
    CStackLock lock(sm_lockLinkPic);
    for (PDibPicture** symbol : {&sm_pLinkPic, &sm_pCopyPic, &sm_pResizedPic}) {
        delete *symbol;
        *symbol = nullptr;
    }
}

bool ComFilterPicture::ShowLinkCopyResizedSymbol() {
    BlitLocker lock(this);
    const int count = int{m_bLinkSymbol} + int{m_bCopySymbol} + int{m_bResizedSymbol};
    // While symbols are being drawn, a nested call on the same picture returns at once instead of
    // drawing them a second time.
    if (m_bDrawingSymbols || count == 0) return false;
    PDibPicture* target = GetPDibPicture();
    if (!target) return false;
    m_bDrawingSymbols = true;
    bool drawn = false;
    CStackLock symbols(sm_lockLinkPic);
    // The room comes from the link symbol: without it nothing is drawn.
    if (sm_pLinkPic) {
        const int width = target->GetXSize();
        const int height = target->GetYSize();
        // With two marks wanted and a link symbol of 16 by 16, the target must be at least 64 by
        // 64.
        const int needX = 2 * count * sm_pLinkPic->GetXSize();
        const int needY = 2 * count * sm_pLinkPic->GetYSize();
        if (width < needX || height < needY) {
            // Grow, keeping the content at the top right.
            const BITMAPINFOHEADER* header = target->GetPictureHeader();
            const int bits = header ? header->biBitCount : 24;
            const int withPicture = header ? 1 : 0;
            const int withMask = target->GetMaskHeader() ? 1 : 0;
            PDibPicture old(bits, width, height, withPicture, withMask);
            CopyPixels(target, &old, 0, 0);
            const int newX = std::max(width, needX);
            const int newY = std::max(height, needY);
            target->Reinit(bits, newX, newY, withPicture, withMask, 0);
            target->BitmapPicture::Clear();
            // A target 40 pixels wide that grows to 64 gets its old content back at x = 24. The
            // detour through the copy is needed because the target is cleared in between.
            CopyPixels(&old, target, newX - width, newY - height);
        }
        int x = 0;
        const std::pair<bool, PDibPicture*> marks[] = {
            {m_bLinkSymbol, sm_pLinkPic}, {m_bCopySymbol, sm_pCopyPic}, {m_bResizedSymbol, sm_pResizedPic}};
        for (const auto& [wanted, symbol] : marks) {
            // A wanted symbol that isn't set is skipped and leaves no gap, though it did count
            // towards the room.
            if (!wanted || !symbol) continue;
            symbol->Blit(target, x + symbol->GetHotX(), symbol->GetHotY(), nullptr);
            x += symbol->GetXSize();
            drawn = true;
        }
    }
    m_bDrawingSymbols = false;
    return drawn;
}
