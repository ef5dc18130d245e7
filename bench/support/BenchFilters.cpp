/*
 * Picture filters that stand between a picture's two ends, and the line that ties them to it.
 * Pixels are pulled: Blit has the source fill the rows and then changes them in place, so the
 * first filter works before the last. Sizes travel the same way, but in two steps: the setters
 * only store them in input_, and IsChanged takes them over and hands the result to the next
 * filter. mutex_ guards links and geometry, and is let go before sizes or link notices are passed
 * to a neighbour.
 */
#include "bench/support/BenchFilters.h"

#include <cstring>

#include "VodororDLL/pictures/filtered/ComFilterPicture.h"

namespace benchsupport {

namespace {

// The filters' process-wide lock around the change-version test.
std::mutex& VersionLock() {
    static std::mutex lock;
    return lock;
}

// Sets *link to `from` queried for the interface, releasing the old one.
template <class Interface>
void SetLink(Interface*& link, IUnknown* from, REFIID iid) {
    // The new link is queried before the old one is released, so setting the same object again
    // cannot drop its last reference in between. A null `from` simply clears the link.
    Interface* fresh = nullptr;
    if (from) from->QueryInterface(iid, reinterpret_cast<void**>(&fresh));
    Interface* old = link;
    link = fresh;
    if (old) old->Release();
}

HRESULT QueryLink(IUnknown* link, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return link ? link->QueryInterface(riid, out) : E_NOINTERFACE;
}

}  // namespace

BenchFilter::BenchFilter(std::string name) : name_(std::move(name)) {}

BenchFilter::~BenchFilter() {
    if (source_) source_->Release();
    if (dest_) dest_->Release();
}

HRESULT BenchFilter::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IAnimFilter) {
        *object = static_cast<IAnimFilter*>(this);
    } else if (riid == IID_IAnimFilterSrcCallsThis) {
        *object = static_cast<IAnimFilterSrcCallsThis*>(this);
    } else if (riid == IID_IAnimFilterDestCallsThis) {
        *object = static_cast<IAnimFilterDestCallsThis*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG BenchFilter::AddRef() { return ++refs_; }

ULONG BenchFilter::Release() {
    // The count is kept in a local because the members are gone once the object has deleted
    // itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT BenchFilter::GetName(char* buffer, int length) {
    if (buffer && length > 0) {
        // The terminator must fit too: a name of 5 characters needs a length of 6. A shorter
        // buffer gets an empty string, not a cut name, and the answer is still S_OK.
        if (static_cast<int>(name_.size()) < length) {
            std::memcpy(buffer, name_.c_str(), name_.size() + 1);
        } else {
            buffer[0] = '\0';
        }
    }
    return S_OK;
}

HRESULT BenchFilter::CreateInfoObject(REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT BenchFilter::GetPriority(int* priority) {
    if (priority) *priority = 5000;
    return S_OK;
}

HRESULT BenchFilter::GetType(int* type) {
    if (type) *type = 0;
    return S_OK;
}

HRESULT BenchFilter::QueryDest(REFIID riid, void** out) { return QueryLink(dest_, riid, out); }

HRESULT BenchFilter::QuerySource(REFIID riid, void** out) { return QueryLink(source_, riid, out); }

HRESULT BenchFilter::SetDest(IUnknown* dest) {
    outputChanged_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        SetLink(dest_, dest, IID_IAnimFilterSrcCallsThis);
    }
    // The neighbour's SetMeAsSrc only stores the link back and does not call SetDest in turn, so
    // the handshake ends after one step. A null dest clears this side alone; the old neighbour is
    // not told.
    if (dest_) dest_->SetMeAsSrc(static_cast<IAnimFilter*>(this));
    return S_OK;
}

HRESULT BenchFilter::SetSource(IUnknown* source) {
    outputChanged_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        SetLink(source_, source, IID_IAnimFilterDestCallsThis);
    }
    if (source_) source_->SetMeAsDest(static_cast<IAnimFilter*>(this));
    return S_OK;
}

HRESULT BenchFilter::CreateDialog(REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

void BenchFilter::GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) {
    if (srcWidth) *srcWidth = width;
    if (srcHeight) *srcHeight = height;
}

HRESULT BenchFilter::SetSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    input_.width = width;
    input_.height = height;
    return S_OK;
}

HRESULT BenchFilter::SetHotspot(int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    input_.hotX = x;
    input_.hotY = y;
    return S_OK;
}

HRESULT BenchFilter::SetOrigsize(int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    input_.origWidth = width;
    input_.origHeight = height;
    return S_OK;
}

HRESULT BenchFilter::SetMaxsize(int width, int height) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        input_.maxWidth = width;
        input_.maxHeight = height;
    }
    // Unlike the other sizes, the maximum is passed on at once and does not wait for IsChanged.
    return dest_ ? dest_->SetMaxsize(width, height) : S_OK;
}

HRESULT BenchFilter::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double scale) {
    int w = -1, h = -1;
    if (dest_) dest_->GetBestFitPictureSizeWithCurrentParameters(&w, &h, scale);
    // The next filter's answer is mapped back to the size this filter needs as input. Both sides
    // must be positive: 320 by 0 counts as no answer and gives -1 for both, as does a missing
    // dest.
    if (w > 0 && h > 0) {
        GetSrcSizeForDestSize(w, h, width, height);
    } else {
        if (width) *width = -1;
        if (height) *height = -1;
    }
    return S_OK;
}

HRESULT BenchFilter::SetScaleFactor(double factor) { return dest_ ? dest_->SetScaleFactor(factor) : S_OK; }

HRESULT BenchFilter::LockTarget() { return dest_ ? dest_->LockTarget() : S_OK; }

HRESULT BenchFilter::UnlockTarget() { return dest_ ? dest_->UnlockTarget() : S_OK; }

HRESULT BenchFilter::SetMeAsSrc(IUnknown* source) {
    inputChanged_ = true;
    std::lock_guard<std::mutex> lock(mutex_);
    SetLink(source_, source, IID_IAnimFilterDestCallsThis);
    return S_OK;
}

HRESULT BenchFilter::ResolveDescriptors(const char* text, char** result) {
    return dest_ ? dest_->ResolveDescriptors(text, result) : S_OK;
}

HRESULT BenchFilter::GetDPI(double* dpi) { return dest_ ? dest_->GetDPI(dpi) : S_OK; }

HRESULT BenchFilter::SendEvent(const char* dispatcher, unsigned int message, void* data) {
    return dest_ ? dest_->SendEvent(dispatcher, message, data) : S_OK;
}

HRESULT BenchFilter::Request(const char* name) { return dest_ ? dest_->Request(name) : E_FAIL; }

HRESULT BenchFilter::Unrequest(const char* name) { return dest_ ? dest_->Unrequest(name) : S_OK; }

HRESULT BenchFilter::Blit(int dstX, int dstY, int srcX, int srcY, int width, int height, unsigned char** rows,
                          unsigned char** maskRows) {
    if (source_) {
        const HRESULT pulled = source_->Blit(dstX, dstY, srcX, srcY, width, height, rows, maskRows);
        // S_FALSE from a stopped source ends here as well, so half-filled rows are not processed
        // and the change flags stay set.
        if (pulled != S_OK) return pulled;
    }
    for (int y = dstY + height - 1; y >= dstY; --y) {
        if (stop_) return S_FALSE;  // both change flags stay set
        // Rows hold 3 bytes a pixel and the mask 1, so with dstX 10 the work starts at byte 30 of
        // the row and byte 10 of the mask. Either array may be null.
        ProcessRow(rows ? rows[y] + 3 * dstX : nullptr, maskRows ? maskRows[y] + dstX : nullptr, width);
    }
    outputChanged_ = false;
    inputChanged_ = false;
    ++blits_;
    return S_OK;
}

HRESULT BenchFilter::StopBlit(bool stop) {
    if (source_) source_->StopBlit(stop);
    // The flag holds until StopBlit(false); Blit tests it before each row but does not reset it.
    stop_ = stop;
    return S_OK;
}

HRESULT BenchFilter::IsChanged(bool* changed, int& version, bool track) {
    if (source_) {
        bool input = inputChanged_;
        int scratch = -1;
        // The source is asked first, without mutex_ held, because a BenchFilter source calls this
        // filter's SetSize from inside its own IsChanged, and that locks mutex_. An untracked call
        // passes scratch, leaving sourceVersion_ as it was.
        source_->IsChanged(&input, track ? sourceVersion_ : scratch, track);
        if (input) inputChanged_ = true;
    }
    Geometry output;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!(input_ == accepted_) || IsParamChanged()) {
            accepted_ = input_;
            output_ = accepted_;
            // Runs with mutex_ held, as IsParamChanged does, so an override must not call the size
            // setters. It comes after output_ is reset, so a size it changes there is kept.
            AcceptParams();
            outputChanged_ = true;
        }
        output = output_;
    }
    if (dest_) {
        dest_->SetSize(output.width, output.height);
        dest_->SetOrigsize(output.origWidth, output.origHeight);
        dest_->SetHotspot(output.hotX, output.hotY);
    }
    bool result = outputChanged_ || inputChanged_;
    {
        std::lock_guard<std::mutex> lock(VersionLock());
        // A new version is issued only when the caller already has the current one. With
        // changeVersion_ 7 and a change pending, a caller at 7 moves both to 8; a second caller
        // still at 7 is then merely brought up to 8. Without a change, a caller at 7 gets false.
        if (result && version == changeVersion_) ++changeVersion_;
        if (version != changeVersion_) {
            result = true;
            version = changeVersion_;
        }
    }
    // Added to the caller's value, so a change found earlier is not lost.
    if (changed) *changed = *changed || result;
    return S_OK;
}

HRESULT BenchFilter::GetPictureInfo(int* width, int* height, int* hotX, int* hotY, int* origWidth, int* origHeight) {
    bool changed = false;
    int version = -1;
    // Brings output_ up to date first; it must run before the lock below, since IsChanged takes
    // mutex_ itself.
    IsChanged(&changed, version, false);
    std::lock_guard<std::mutex> lock(mutex_);
    if (width) *width = output_.width;
    if (height) *height = output_.height;
    if (hotX) *hotX = output_.hotX;
    if (hotY) *hotY = output_.hotY;
    if (origWidth) *origWidth = output_.origWidth;
    if (origHeight) *origHeight = output_.origHeight;
    return S_OK;
}

HRESULT BenchFilter::SetMeAsDest(IUnknown* dest) {
    inputChanged_ = true;
    std::lock_guard<std::mutex> lock(mutex_);
    SetLink(dest_, dest, IID_IAnimFilterSrcCallsThis);
    return S_OK;
}

HRESULT BenchFilter::TransformColor(ColorRGBA& color) { return source_ ? source_->TransformColor(color) : S_OK; }

HRESULT BenchFilter::HandleEvent(IAnimMessageStruct* message) { return source_ ? source_->HandleEvent(message) : S_OK; }

void BenchFilter::ProcessRow(unsigned char*, unsigned char*, int) {}

HRESULT InvertFilter::TransformColor(ColorRGBA& color) {
    // The source's change comes first, the same order in which Blit treats the pixels.
    BenchFilter::TransformColor(color);
    color.blue = static_cast<unsigned char>(255 - color.blue);
    color.green = static_cast<unsigned char>(255 - color.green);
    color.red = static_cast<unsigned char>(255 - color.red);
    return S_OK;
}

void InvertFilter::ProcessRow(unsigned char* row, unsigned char*, int width) {
    if (!row) return;
    for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<unsigned char>(255 - row[i]);
}

HRESULT CountingChain::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IAnimFilterChain) {
        *object = static_cast<IAnimFilterChain*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CountingChain::GetCount(int* count) {
    if (count) *count = count_;
    return S_OK;
}

// chain_ counts the member filters_, as the parameter has been moved from; filters_ must therefore
// be declared before chain_. The picture becomes both the source of the first filter and the dest
// of the last. With three filters the loop links 0 to 1 and 1 to 2; with one it does nothing and
// both ends meet the picture.
FilterLine::FilterLine(ComFilterPicture* picture, std::vector<BenchFilter*> filters, bool withChain)
    : picture_(picture), filters_(std::move(filters)), chain_(static_cast<int>(filters_.size())) {
    if (withChain) picture_->SetFilterChain(&chain_);
    if (filters_.empty()) return;
    IUnknown* pictureFace = static_cast<IAnimFilterSrcCallsThis*>(picture_);
    filters_.front()->SetSource(pictureFace);
    for (size_t i = 0; i + 1 < filters_.size(); ++i) {
        filters_[i]->SetDest(static_cast<IAnimFilter*>(filters_[i + 1]));
    }
    filters_.back()->SetDest(pictureFace);
}

void FilterLine::DeletePicture() {
    // Callers may delete the picture early; the destructor's second call then ends here.
    if (!picture_) return;
    if (!filters_.empty()) {
        // The filters let go of the picture first; the picture then releases
        // its own links to them.
        filters_.front()->SetSource(nullptr);
        filters_.back()->SetDest(nullptr);
    }
    delete picture_;
    picture_ = nullptr;
}

FilterLine::~FilterLine() {
    DeletePicture();
    for (BenchFilter* filter : filters_) {
        // Neighbours hold references to each other, so both links of every filter are cleared
        // before the line gives up its own reference. Releasing alone would leave the counts above
        // zero.
        filter->SetDest(nullptr);
        filter->SetSource(nullptr);
    }
    for (BenchFilter* filter : filters_) filter->Release();
}

}  // namespace benchsupport
