#pragma once
// The objects around a chain in its tests: a picture that can stand at
// either end (as the engine's filtered picture does), a filter with a chosen
// name, priority and parameter text that counts its SetParameters calls, and
// a filter directory that makes such filters by name.
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Platform/com/ComObject.h"
#include "VeviVevade/color/framework/CVeviVevade.h"

namespace chaintest {

// Keeps no reference count, as the engine's pictures; the test owns it.  It
// holds counted references on the filters it is linked to, and counts the
// chain lock.
class Picture final : public platform::com::UncountedComObject<IAnimFilterSrcCallsThis, IAnimFilterDestCallsThis> {
public:
    ~Picture() override {
        SetMeAsSrc(nullptr);
        SetMeAsDest(nullptr);
    }

    IAnimFilterDestCallsThis* source = nullptr;  // what feeds this picture
    IAnimFilterSrcCallsThis* dest = nullptr;     // what this picture feeds
    int locks = 0;
    int unlocks = 0;

    // IAnimFilterSrcCallsThis.
    HRESULT STDMETHODCALLTYPE SetSize(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetHotspot(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOrigsize(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMaxsize(int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int*, int*, double) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetScaleFactor(double) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockTarget() override {
        ++locks;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnlockTarget() override {
        ++unlocks;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMeAsSrc(IUnknown* from) override { return Relink(source, from); }
    HRESULT STDMETHODCALLTYPE ResolveDescriptors(const char*, char**) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDPI(double*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SendEvent(const char*, unsigned int, void*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Request(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Unrequest(const char*) override { return S_OK; }

    // IAnimFilterDestCallsThis.
    HRESULT STDMETHODCALLTYPE Blit(int, int, int, int, int, int, unsigned char**, unsigned char**) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE StopBlit(bool) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsChanged(bool*, int&, bool) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPictureInfo(int*, int*, int*, int*, int*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMeAsDest(IUnknown* to) override { return Relink(dest, to); }
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA&) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE HandleEvent(IAnimMessageStruct*) override { return S_OK; }

private:
    template <class Interface>
    static HRESULT Relink(Interface*& link, IUnknown* to) {
        Interface* fresh = nullptr;
        if (to != nullptr)
            to->QueryInterface(platform::com::InterfaceTraits<Interface>::iid, reinterpret_cast<void**>(&fresh));
        Interface* old = link;
        link = fresh;
        if (old != nullptr) old->Release();
        return S_OK;
    }
};

// A filter with a chosen ProgID and priority; its parameter text is kept as
// given.  Counts the live objects and its SetParameters calls.
class Filter final : public CVeviVevade {
public:
    explicit Filter(const char* name, int priority = 5000, std::string parameters = "") : m_parameters(parameters) {
        m_strName = name;
        m_nPriority = priority;
        ++alive;
    }

    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override {
        ++setCalls;
        lastFlag = flag;
        m_parameters = text;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override { return Write(buffer, length); }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override {
        return Write(buffer, length, "accepted:");
    }
    HRESULT STDMETHODCALLTYPE GetName(char* buffer, int length) override {
        if (throwing) throw std::runtime_error("name");
        return CVeviVevade::GetName(buffer, length);
    }
    HRESULT STDMETHODCALLTYPE GetPriority(int* priority) override {
        if (throwing) throw std::runtime_error("priority");
        return CVeviVevade::GetPriority(priority);
    }

    const std::string& Parameters() const { return m_parameters; }

    int setCalls = 0;
    int lastFlag = 0;
    bool throwing = false;  // GetName and GetPriority throw
    static inline int alive = 0;

private:
    ~Filter() override { --alive; }

    HRESULT Write(char* buffer, int length, const char* prefix = "") const {
        const std::string text = prefix + m_parameters;
        if (static_cast<int>(text.size()) < length) std::memcpy(buffer, text.c_str(), text.size() + 1);
        return S_OK;
    }

    std::string m_parameters;
};

// A filter directory over a fixed set of ProgIDs; remembers what it made.
class Creator final : public platform::com::UncountedComObject<IAnimFilterCreator> {
public:
    explicit Creator(std::map<std::string, int> priorities) : m_priorities(std::move(priorities)) {}

    std::vector<Filter*> made;

    HRESULT STDMETHODCALLTYPE CreateByName(const char* progId, REFIID riid, void** out) override {
        *out = nullptr;
        const auto found = m_priorities.find(progId);
        if (found == m_priorities.end()) return E_FAIL;
        Filter* filter = new Filter(progId, found->second);
        made.push_back(filter);
        return CreateFrom(filter, riid, out);
    }
    HRESULT STDMETHODCALLTYPE CreateDialogByName(const char*, IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCount(int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateByIndex(int, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateChain(REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNameAndType(int, char*, int, int*) override { return E_NOTIMPL; }

private:
    static HRESULT CreateFrom(Filter* filter, REFIID riid, void** out) {
        IAnimFilter* face = filter;
        face->AddRef();
        const HRESULT hr = face->QueryInterface(riid, out);
        face->Release();
        return hr;
    }

    std::map<std::string, int> m_priorities;
};

}  // namespace chaintest
