/*
 * Serves tests as the host: code under test queries it for one of three interfaces and calls it,
 * and the test then reads the public vectors to see what arrived. ParseStringTable fills a map
 * that StringLocalize reads, so a table must come before the ids it defines. The recorded data
 * belongs to one page object, so a table given to one page does not help another. Calls with
 * nothing to record report success, so the caller runs on as if the engine had obeyed.
 */
#pragma once
// An engine page as the filter server's objects see it through their host:
// it records the pictures added to it and the string tables handed to it,
// and localises a string id with the English text of the last table that
// defined it ("<id>" when none did).  Each face can be left out, to stand
// for hosts that are not engine pages.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Interfaces/AnimPageServices.h"
#include "Platform/com/ComObject.h"
#include "Platform/win32/GdiTypes.h"
#include "Sources/WyString.h"

namespace creatortest {

// Holds what one AddPictureFromPdib call passed, reduced to numbers a test can compare; no pixels
// are kept. The page fills it by position in a braced list, so the order of the fields must stay
// in step with that list.
struct AddedPicture {
    std::string name;
    int width;
    int height;
    int pictureBits;
    int maskBits;
    int hotspotX;
    int hotspotY;
};

class FakeEnginePage final : public platform::com::UncountedComObject<IAnimPage, IAnimPageObjects, IAnimCompilerPage> {
public:
    // These flags are read on each QueryInterface call, so a test sets them before handing the
    // page out. A pointer the caller already holds keeps working when its flag is cleared later.
    bool answersPage = true;
    bool answersObjects = true;
    bool answersCompiler = true;

    // Entries stand in call order and nothing removes duplicates, so a picture or table handed
    // over twice shows up twice. Tests use this to prove that something happened once only.
    std::vector<AddedPicture> pictures;
    std::vector<std::string> stringTables;
    std::vector<std::string> localised;  // the ids asked for

    // Refuses a switched-off interface before the base class can answer. Flags act singly: with
    // answersObjects false, IID_IAnimPage is still passed on to the base class. The refusal also
    // nulls the output, as COM requires of a failed query.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if ((riid == IID_IAnimPage && !answersPage) || (riid == IID_IAnimPageObjects && !answersObjects) ||
            (riid == IID_IAnimCompilerPage && !answersCompiler)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return platform::com::UncountedComObject<IAnimPage, IAnimPageObjects, IAnimCompilerPage>::QueryInterface(riid,
                                                                                                                 out);
    }

    // IAnimPage.
    HRESULT STDMETHODCALLTYPE SetTimer(int, const char*, const char*) override { return S_OK; }
    // Reads only the two bitmap headers at the start of the memory blocks and neither keeps nor
    // frees them; the name is copied. Both headers are dereferenced unchecked, so dib and mask
    // must both be non-null. A 24-bit picture with an 8-bit mask is recorded with pictureBits 24
    // and maskBits 8.
    HRESULT STDMETHODCALLTYPE AddPictureFromPdib(const char* name, void* dib, void* mask, int hotX, int hotY) override {
        const auto* picture = static_cast<const BITMAPINFOHEADER*>(dib);
        const auto* maskHeader = static_cast<const BITMAPINFOHEADER*>(mask);
        pictures.push_back(
            {name, picture->biWidth, picture->biHeight, picture->biBitCount, maskHeader->biBitCount, hotX, hotY});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddPictureFromFile(const char*, const char*, const char*, int, int) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUniqueIdentifierPrefix(char*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddRunnable(const char*, IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveRunnable(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PageToTop() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DoDragDrop(IDataObject*, DWORD, DWORD*) override { return S_OK; }
    // Callers are told of success yet get a null page, so code that goes on to use the pointer
    // must check it.
    HRESULT STDMETHODCALLTYPE GetPagePtr(Page** page) override {
        *page = nullptr;
        return S_OK;
    }

    // IAnimCompilerPage.
    HRESULT STDMETHODCALLTYPE ParsePageObjects(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ParseSequenceObjects(const char*) override { return S_OK; }
    // Keeps the raw text first, so a table without a single matching entry is still counted as
    // handed over. Entries are then added to those of earlier tables, and a repeated id takes the
    // newer text.
    HRESULT STDMETHODCALLTYPE ParseStringTable(const char* text) override {
        stringTables.emplace_back(text);
        // The text IDS_X = ENGLISH("Blur") yields the id IDS_X and the value Blur. A value ends at
        // the first quote, as escaped quotes are not understood. The delimiter re is needed
        // because the pattern itself contains a parenthesis followed by a quote, which would end a
        // plain raw string.
        static const std::regex entry(R"re((\w+)\s*=\s*ENGLISH\("([^"]*)"\))re");
        // The regex iterator refers into the string it searches, so this copy has to live until
        // the loop is over.
        const std::string table = text;
        for (std::sregex_iterator it(table.begin(), table.end(), entry), end; it != end; ++it)
            m_english[(*it)[1]] = (*it)[2];
        return S_OK;
    }

    // IAnimPageObjects.
    HRESULT STDMETHODCALLTYPE StringLocalize(const char* name, WyString* out) override {
        // The id is logged before the lookup, so unknown ids are recorded as well. An id defined
        // with an empty text yields that empty text, not the id.
        localised.emplace_back(name);
        const auto found = m_english.find(name);
        *out = found != m_english.end() ? found->second.c_str() : name;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ObjectOn(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ObjectOff(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ObjectMoveTo(const char*, int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MenuOn(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MenuOff(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonOn(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonOff(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonMoveTo(const char*, int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonDisable(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonEnable(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonDisableAll() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonEnableAll() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonGetDragRegion(const char*, bool*, int*, int*, int*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonGetRDragRegion(const char*, bool*, int*, int*, int*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonSetState(const char*, int) override { return S_OK; }
    // Like the other getters that only return S_OK, this writes nothing to its output, so callers
    // keep whatever value they had put there.
    HRESULT STDMETHODCALLTYPE ButtonGetState(const char*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonSetStateSet(const char*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonGetStateSet(const char*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonSetPicture(const char*, int, int, const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TextSet(const char*, const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TextGet(const char*, char*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextOn(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextOff(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextSet(const char*, const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextSetRange(const char*, int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextGet(const char*, char*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextPaste(const char*, const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextEnable(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextDisable(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextIsEnabled(const char*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DialogOn(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DialogOff(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GroupGetPosition(const char*, int*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GroupSetPosition(const char*, int, int) override { return S_OK; }
    // Nulls the output so that a caller never reads an unset pointer after the S_OK.
    HRESULT STDMETHODCALLTYPE PictureCreate(const char*, const char*, void** out) override {
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PictureDelete(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PictureCalculate(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MouseGetPosition(int*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MouseGetLeftClick(int*, int*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MouseGetRightClick(int*, int*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RadioOn(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RadioOff(const char*) override { return S_OK; }

private:
    // Id to English text. It is filled only by ParseStringTable, and entries are never removed
    // while the page lives.
    std::map<std::string, std::string> m_english;
};

}  // namespace creatortest
