/*
 * Filters link into a line between a picture's two faces and pass geometry forward and pixels
 * through it. Geometry given to a filter waits in m_input until IsChanged accepts it and hands it
 * to the destination; Blit pulls rows from the source first and then changes them in place.
 * Neighbours hold references to each other, so a line must have its links set to null before its
 * filters can go, and FilterLine does both the linking and the undoing.
 */
#include "tests/VodororDLL/doubles/TestFilters.h"

#include <chrono>
#include <cstring>

#include "VodororDLL/pictures/filtered/ComFilterPicture.h"

namespace doubles {

namespace {

// The filters' process-wide lock around the change-version test.
std::mutex& VersionLock() {
    static std::mutex lock;
    return lock;
}

// Sets *link to `from` queried for the interface, releasing the old one.
template <class Interface>
void SetLink(Interface*& link, IUnknown* from, REFIID iid) {
    // The new reference is taken before the old one is given back, so relinking to the same object
    // cannot drop its last count in between. A null `from` leaves the link null.
    Interface* fresh = nullptr;
    if (from) from->QueryInterface(iid, reinterpret_cast<void**>(&fresh));
    Interface* old = link;
    link = fresh;
    if (old) old->Release();
}

// A successful query gives the caller a reference of its own; an unlinked side answers
// E_NOINTERFACE with *out null.
HRESULT QueryLink(IUnknown* link, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return link ? link->QueryInterface(riid, out) : E_NOINTERFACE;
}

}  // namespace

TestFilter::TestFilter(std::string name) : m_strName(std::move(name)) { AddRef(); }

// Gives back the references that SetLink took; the neighbours are not told.
TestFilter::~TestFilter() {
    if (m_pSource) m_pSource->Release();
    if (m_pDest) m_pDest->Release();
}

HRESULT TestFilter::GetName(char* buffer, int length) {
    if (buffer && length > 0) {
        // Strictly less, because the terminator needs a byte too: a name of 9 characters needs a
        // length of 10. A name that does not fit gives an empty string, not a cut one.
        if (static_cast<int>(m_strName.size()) < length) {
            std::memcpy(buffer, m_strName.c_str(), m_strName.size() + 1);
        } else {
            buffer[0] = '\0';
        }
    }
    return S_OK;
}

HRESULT TestFilter::CreateInfoObject(REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT TestFilter::GetPriority(int* priority) {
    if (priority) *priority = 5000;
    return S_OK;
}

HRESULT TestFilter::GetType(int* type) {
    if (type) *type = 0;
    return S_OK;
}

HRESULT TestFilter::QueryDest(REFIID riid, void** out) { return QueryLink(m_pDest, riid, out); }

HRESULT TestFilter::QuerySource(REFIID riid, void** out) { return QueryLink(m_pSource, riid, out); }

// Links forward and then tells the destination who its source is, so one call sets both
// directions. With null only this side is cleared, and the old destination keeps its link back
// until it is cleared there.
HRESULT TestFilter::SetDest(IUnknown* dest) {
    m_bOutputChanged = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SetLink(m_pDest, dest, IID_IAnimFilterSrcCallsThis);
    }
    // Called with m_mutex free: a destination that is a filter takes its own mutex in SetMeAsSrc,
    // and two filters' locks held at once could deadlock against a call running the other way.
    if (m_pDest) m_pDest->SetMeAsSrc(static_cast<IAnimFilter*>(this));
    return S_OK;
}

HRESULT TestFilter::SetSource(IUnknown* source) {
    m_bOutputChanged = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SetLink(m_pSource, source, IID_IAnimFilterDestCallsThis);
    }
    if (m_pSource) m_pSource->SetMeAsDest(static_cast<IAnimFilter*>(this));
    return S_OK;
}

HRESULT TestFilter::CreateDialog(REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

void TestFilter::GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) {
    if (srcWidth) *srcWidth = width;
    if (srcHeight) *srcHeight = height;
}

// Raises no change flag; IsChanged finds the new size by comparing m_input with m_accepted.
HRESULT TestFilter::SetSize(int width, int height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_input.width = width;
    m_input.height = height;
    return S_OK;
}

HRESULT TestFilter::SetHotspot(int x, int y) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_input.hotX = x;
    m_input.hotY = y;
    return S_OK;
}

HRESULT TestFilter::SetOrigsize(int width, int height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_input.origWidth = width;
    m_input.origHeight = height;
    return S_OK;
}

HRESULT TestFilter::SetMaxsize(int width, int height) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input.maxWidth = width;
        m_input.maxHeight = height;
    }
    // The maximum is passed on at once, while size, original size and hotspot wait for IsChanged.
    return m_pDest ? m_pDest->SetMaxsize(width, height) : S_OK;
}

HRESULT TestFilter::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double scale) {
    // No destination, or a size that is not positive on both axes, gives -1 for both results,
    // still with S_OK.
    int w = -1, h = -1;
    if (m_pDest) m_pDest->GetBestFitPictureSizeWithCurrentParameters(&w, &h, scale);
    if (w > 0 && h > 0) {
        GetSrcSizeForDestSize(w, h, width, height);
    } else {
        if (width) *width = -1;
        if (height) *height = -1;
    }
    return S_OK;
}

HRESULT TestFilter::SetScaleFactor(double factor) { return m_pDest ? m_pDest->SetScaleFactor(factor) : S_OK; }

HRESULT TestFilter::LockTarget() { return m_pDest ? m_pDest->LockTarget() : S_OK; }

HRESULT TestFilter::UnlockTarget() { return m_pDest ? m_pDest->UnlockTarget() : S_OK; }

HRESULT TestFilter::SetMeAsSrc(IUnknown* source) {
    m_bInputChanged = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    SetLink(m_pSource, source, IID_IAnimFilterDestCallsThis);
    return S_OK;
}

HRESULT TestFilter::ResolveDescriptors(const char* text, char** result) {
    return m_pDest ? m_pDest->ResolveDescriptors(text, result) : S_OK;
}

HRESULT TestFilter::GetDPI(double* dpi) { return m_pDest ? m_pDest->GetDPI(dpi) : S_OK; }

HRESULT TestFilter::SendEvent(const char* dispatcher, unsigned int message, void* data) {
    return m_pDest ? m_pDest->SendEvent(dispatcher, message, data) : S_OK;
}

// An unlinked filter fails here, where the other forwarding calls answer S_OK.
HRESULT TestFilter::Request(const char* name) { return m_pDest ? m_pDest->Request(name) : E_FAIL; }

HRESULT TestFilter::Unrequest(const char* name) { return m_pDest ? m_pDest->Unrequest(name) : S_OK; }

HRESULT TestFilter::Blit(int dstX, int dstY, int srcX, int srcY, int width, int height, unsigned char** rows,
                         unsigned char** maskRows) {
    if (m_pSource) {
        const HRESULT pulled = m_pSource->Blit(dstX, dstY, srcX, srcY, width, height, rows, maskRows);
        // A stopped source answers S_FALSE, which also ends the call here, before this filter's
        // rows, flags or count are touched.
        if (pulled != S_OK) return pulled;
    }
    // Rows run from the highest down: dstY 2 and height 3 give 4, 3, 2. Colour takes three bytes a
    // pixel and the mask one, so dstX 5 starts at byte 15 of the row and byte 5 of the mask row.
    for (int y = dstY + height - 1; y >= dstY; --y) {
        if (m_bStop) return S_FALSE;  // both change flags stay set
        ProcessRow(rows ? rows[y] + 3 * dstX : nullptr, maskRows ? maskRows[y] + dstX : nullptr, width);
    }
    m_bOutputChanged = false;
    m_bInputChanged = false;
    ++m_nBlits;
    return S_OK;
}

// The flag stays up until StopBlit(false); until then a Blit with rows to do ends in S_FALSE.
HRESULT TestFilter::StopBlit(bool stop) {
    if (m_pSource) m_pSource->StopBlit(stop);
    m_bStop = stop;
    return S_OK;
}

HRESULT TestFilter::IsChanged(bool* changed, int& version, bool track) {
    if (m_pSource) {
        bool input = m_bInputChanged;
        int scratch = -1;
        // An untracked enquiry uses the scratch version, so m_nSourceVersion still shows the next
        // tracked call what it has not seen.
        m_pSource->IsChanged(&input, track ? m_nSourceVersion : scratch, track);
        if (input) m_bInputChanged = true;
    }
    Geometry output;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Values overwritten between two calls are not passed on: SetSize to 10 and then 20 gives
        // the destination only 20.
        if (!(m_input == m_accepted) || IsParamChanged()) {
            m_accepted = m_input;
            m_output = m_accepted;
            AcceptParams();
            m_bOutputChanged = true;
        }
        output = m_output;
    }
    if (m_pDest) {
        m_pDest->SetSize(output.width, output.height);
        m_pDest->SetOrigsize(output.origWidth, output.origHeight);
        m_pDest->SetHotspot(output.hotX, output.hotY);
    }
    bool result = m_bOutputChanged || m_bInputChanged;
    {
        std::lock_guard<std::mutex> lock(VersionLock());
        // Each caller keeps its own version. With a change pending and the count at 4, a caller at
        // 4 moves it to 5 and leaves with 5; a second caller still at 4 then finds 5 and is told
        // of the change without another step.
        if (result && version == m_nChangeVersion) ++m_nChangeVersion;
        if (version != m_nChangeVersion) {
            result = true;
            version = m_nChangeVersion;
        }
    }
    // Adds to the caller's flag, so a true passed in survives.
    if (changed) *changed = *changed || result;
    return S_OK;
}

HRESULT TestFilter::GetPictureInfo(int* width, int* height, int* hotX, int* hotY, int* origWidth, int* origHeight) {
    bool changed = false;
    int version = -1;
    // Run for its effect: it accepts waiting geometry, so m_output is current when read below.
    IsChanged(&changed, version, false);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (width) *width = m_output.width;
    if (height) *height = m_output.height;
    if (hotX) *hotX = m_output.hotX;
    if (hotY) *hotY = m_output.hotY;
    if (origWidth) *origWidth = m_output.origWidth;
    if (origHeight) *origHeight = m_output.origHeight;
    return S_OK;
}

// The receiving half of a neighbour's SetSource: it sets this side only and does not call back, so
// linking ends here.
HRESULT TestFilter::SetMeAsDest(IUnknown* dest) {
    m_bInputChanged = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    SetLink(m_pDest, dest, IID_IAnimFilterSrcCallsThis);
    return S_OK;
}

HRESULT TestFilter::TransformColor(ColorRGBA& color) { return m_pSource ? m_pSource->TransformColor(color) : S_OK; }

HRESULT TestFilter::HandleEvent(IAnimMessageStruct* message) {
    return m_pSource ? m_pSource->HandleEvent(message) : S_OK;
}

void TestFilter::ProcessRow(unsigned char*, unsigned char*, int) {}

HRESULT InvertFilter::TransformColor(ColorRGBA& color) {
    // Source first, as in Blit, so two inverts in line restore the colour: 10, 245, 10.
    TestFilter::TransformColor(color);
    color.blue = static_cast<unsigned char>(255 - color.blue);
    color.green = static_cast<unsigned char>(255 - color.green);
    color.red = static_cast<unsigned char>(255 - color.red);
    return S_OK;
}

void InvertFilter::ProcessRow(unsigned char* row, unsigned char*, int width) {
    if (!row) return;
    for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<unsigned char>(255 - row[i]);
}

void HoldableFilter::Hold(bool hold) {
    std::lock_guard<std::mutex> lock(m_holdMutex);
    m_bHold = hold;
    m_holdChanged.notify_all();
}

bool HoldableFilter::WaitUntilEntered(int count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_holdMutex);
    // The condition is tested before sleeping, so entries made earlier count at once.
    return m_holdChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_nEntered >= count; });
}

int HoldableFilter::EnteredCount() {
    std::lock_guard<std::mutex> lock(m_holdMutex);
    return m_nEntered;
}

HRESULT HoldableFilter::Blit(int dstX, int dstY, int srcX, int srcY, int width, int height, unsigned char** rows,
                             unsigned char** maskRows) {
    {
        std::unique_lock<std::mutex> lock(m_holdMutex);
        // Counted and announced before the wait, so WaitUntilEntered can return while this call is
        // held. The wait gives up the mutex, which lets Hold and StopBlit in.
        ++m_nEntered;
        m_holdChanged.notify_all();
        m_holdChanged.wait(lock, [&] { return !m_bHold || StopRequested(); });
    }
    if (StopRequested()) return S_FALSE;
    return TestFilter::Blit(dstX, dstY, srcX, srcY, width, height, rows, maskRows);
}

HRESULT HoldableFilter::StopBlit(bool stop) {
    TestFilter::StopBlit(stop);
    // The stop flag is not guarded by m_holdMutex. Taking the mutex before notifying keeps the
    // wake-up from falling between a waiter's test of the flag and its sleep.
    std::lock_guard<std::mutex> lock(m_holdMutex);
    m_holdChanged.notify_all();
    return S_OK;
}

HRESULT CountingChain::GetCount(int* count) {
    if (count) *count = m_nCount;
    return S_OK;
}

// m_filters is declared before m_chain, so the chain's count is read from the vector after it has
// been moved in.
FilterLine::FilterLine(ComFilterPicture* picture, std::vector<TestFilter*> filters, bool withChain)
    : m_pPicture(picture), m_filters(std::move(filters)), m_chain(static_cast<int>(m_filters.size())) {
    if (withChain) m_pPicture->SetFilterChain(&m_chain);
    if (m_filters.empty()) return;
    IUnknown* pictureFace = static_cast<IAnimFilterSrcCallsThis*>(m_pPicture);
    // Each call also tells the neighbour, so two filters need three calls: picture to first, first
    // to second, second to picture.
    m_filters.front()->SetSource(pictureFace);
    for (size_t i = 0; i + 1 < m_filters.size(); ++i) {
        m_filters[i]->SetDest(static_cast<IAnimFilter*>(m_filters[i + 1]));
    }
    m_filters.back()->SetDest(pictureFace);
}

void FilterLine::DeletePicture() {
    if (!m_pPicture) return;
    if (!m_filters.empty()) {
        // The filters let go of the picture first; the picture then releases
        // its own links to them.
        m_filters.front()->SetSource(nullptr);
        m_filters.back()->SetDest(nullptr);
    }
    delete m_pPicture;
    m_pPicture = nullptr;
}

FilterLine::~FilterLine() {
    DeletePicture();
    // Links are cut in a pass of their own, while the line's reference still keeps each filter
    // alive; only then are those references released.
    for (TestFilter* filter : m_filters) {
        filter->SetDest(nullptr);
        filter->SetSource(nullptr);
    }
    for (TestFilter* filter : m_filters) filter->Release();
}

}  // namespace doubles
