/*
 * Moves pictures, strings and script texts from a storage into a host page, all from within the
 * constructor. Pictures go first, then the string table, then the page script and its sequence
 * script, whose texts are kept even without a host. The host is optional: without its IAnimPage
 * only the texts are read. Missing pieces are passed over silently, so a caller learns of a
 * missing script only by its empty text.
 */
#include "VeviVevade/color/pageframework/FilterBox.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/Dib.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"

namespace {

// The picture prefixes whose pictures went to an engine page.
struct HandedPrefixes {
    std::mutex mutex;
    std::vector<std::string> prefixes;
};

// The local static is built on first use, so the order in which other statics are initialised does
// not matter.
HandedPrefixes& Handed() {
    static HandedPrefixes handed;
    return handed;
}

// True for the first asker of the prefix in this process.
bool FirstHandOver(const char* prefix) {
    HandedPrefixes& handed = Handed();
    std::lock_guard lock(handed.mutex);
    for (const std::string& known : handed.prefixes)
        if (known == prefix) return false;
    // The prefix is recorded before any picture is read, so a hand-over that finds none is not
    // tried again.
    handed.prefixes.emplace_back(prefix);
    return true;
}

// The whole stream of the storage; nothing when it is missing.
std::optional<std::string> ReadStream(IWyStorage& storage, const char* name) {
    std::optional<std::string> text;
    std::unique_ptr<IWyStorageStream> stream(storage.OpenStream(name, WyOpenMode::kRead));
    if (stream == nullptr) return text;
    const DWORD length = stream->stLength();
    text.emplace(length, '\0');
    const DWORD read = length != 0 ? stream->stRead(text->data(), length) : 0;
    // The count is limited to the buffer's length, and a short read shortens the text. An empty
    // stream yields an empty text, unlike a missing one, which yields no value.
    text->resize(read <= length ? read : length);
    // The text ends at its first zero byte, as the engine's parsers read it.
    text->resize(std::strlen(text->c_str()));
    return text;
}

}  // namespace

FilterBox::FilterBox(IUnknown* host, IWyStorage* storage, const char* pageFile, const char* picturePrefix)
    : m_pStorage(storage) {
    // A successful query leaves a reference, which the destructor releases.
    if (host != nullptr && FAILED(host->QueryInterface(IID_IAnimPage, reinterpret_cast<void**>(&m_pPage))))
        m_pPage = nullptr;
    if (m_pPage != nullptr && m_pStorage != nullptr && picturePrefix != nullptr) AddPictures(picturePrefix);
    ParseStringTableOnce();
    if (m_pStorage != nullptr && pageFile != nullptr) ReadScripts(pageFile);
}

FilterBox::~FilterBox() {
    if (m_pStorage != nullptr) m_pStorage->Close();
    if (m_pPage != nullptr) m_pPage->Release();
}

void FilterBox::AddPictures(const char* prefix) {
    if (!FirstHandOver(prefix)) return;
    const size_t prefixLength = std::strlen(prefix);
    wyPicBox box(m_pStorage, WyOpenMode::kRead, nullptr, false, false);
    for (WyString name = box.FindFirst(); !name.IsEmpty(); name = box.FindNext()) {
        if (std::strncmp(name, prefix, prefixLength) != 0) continue;
        BITMAPINFOHEADER* picture = nullptr;
        BITMAPINFOHEADER* mask = nullptr;
        int hotspotX = 0;
        int hotspotY = 0;
        box.GetPic(name, &picture, &mask, &hotspotX, &hotspotY);
        if (picture != nullptr && mask != nullptr) m_pPage->AddPictureFromPdib(name, picture, mask, hotspotX, hotspotY);
        // Both bitmaps belong to this loop and are freed whether or not they were handed over, so
        // the page cannot go on using them after the call.
        DibFree(reinterpret_cast<PDIB>(picture));
        DibFree(reinterpret_cast<PDIB>(mask));
    }
}

void FilterBox::ParseStringTableOnce() {
    // The exchange comes last in the condition: a loader without host or storage leaves the flag
    // alone, and of two threads only one sees false.
    if (m_pPage == nullptr || m_pStorage == nullptr || filter_detail::StringTableParsed().exchange(true)) return;
    IWyStorage* scripts = m_pStorage->OpenStorage("Scripts", WyOpenMode::kRead, false, false);
    if (scripts == nullptr) return;
    const std::optional<std::string> text = ReadStream(*scripts, "color.strings");
    scripts->Close();
    if (!text) return;
    IAnimCompilerPage* compiler = nullptr;
    if (SUCCEEDED(m_pPage->QueryInterface(IID_IAnimCompilerPage, reinterpret_cast<void**>(&compiler))) &&
        compiler != nullptr) {
        compiler->ParseStringTable(text->c_str());
        compiler->Release();
    }
}

void FilterBox::ReadScripts(const char* pageFile) {
    IWyStorage* scripts = m_pStorage->OpenStorage("Scripts", WyOpenMode::kRead, false, false);
    if (scripts == nullptr) return;
    // Reads one script into text and, with a host page, has its compiler
    // parse it.
    auto load = [this, scripts](const char* name, WyString& text,
                                HRESULT (STDMETHODCALLTYPE IAnimCompilerPage::*parse)(const char*)) {
        const std::optional<std::string> read = ReadStream(*scripts, name);
        if (!read) return;
        // Stored before the page test, so GetPageText and GetSeqText work without a host.
        text = read->c_str();
        if (m_pPage == nullptr) return;
        IAnimCompilerPage* compiler = nullptr;
        if (FAILED(m_pPage->QueryInterface(IID_IAnimCompilerPage, reinterpret_cast<void**>(&compiler))))
            compiler = nullptr;
        QVDebugMonitor("FilterBox_Parse", "%s", static_cast<const char*>(text));
        if (compiler != nullptr) {
            (compiler->*parse)(text);
            compiler->Release();
        }
    };
    load(pageFile, m_strPageText, &IAnimCompilerPage::ParsePageObjects);
    const size_t length = std::strlen(pageFile);
    // A name shorter than four characters gives just "seq". Page objects are parsed before the
    // sequences.
    const std::string seqFile = std::string(pageFile, length >= 4 ? length - 4 : 0) + "seq";
    load(seqFile.c_str(), m_strSeqText, &IAnimCompilerPage::ParseSequenceObjects);
    scripts->Close();
}

std::atomic<bool>& filter_detail::StringTableParsed() {
    static std::atomic<bool> parsed{false};
    return parsed;
}
