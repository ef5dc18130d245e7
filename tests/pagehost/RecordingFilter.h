#pragma once
// A spy in front of a real filter of the host: every parameter text a
// settings page sends goes on to the filter and is kept in order, so that a
// test can read what was sent and in which order (the filter itself keeps
// only its latest values).  Test thread only; the spy holds a reference on
// the filter's parameter face.
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Platform/com/ComObject.h"
#include "tests/pagehost/PageHost.h"

namespace pagehost {

class RecordingFilter final : public platform::com::ComObject<IAnimFilterParameter> {
public:
    explicit RecordingFilter(IAnimFilterParameter* filter) : m_pFilter(filter) { m_pFilter->AddRef(); }
    ~RecordingFilter() { m_pFilter->Release(); }

    std::vector<std::string> sent;

    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override {
        sent.emplace_back(text != nullptr ? text : "");
        return m_pFilter->SetParameters(text, flag);
    }
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override {
        return m_pFilter->GetParameters(buffer, length);
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override {
        return m_pFilter->GetAcceptedParameters(buffer, length);
    }
    HRESULT STDMETHODCALLTYPE SetNamedValue(const char* name, const char* value) override {
        return m_pFilter->SetNamedValue(name, value);
    }
    HRESULT STDMETHODCALLTYPE GetNamedValue(const char* name, char* buffer, int length) override {
        return m_pFilter->GetNamedValue(name, buffer, length);
    }
    // The filter's own text now.
    std::string Text() {
        char text[1024] = {};
        m_pFilter->GetParameters(text, 1023);
        return text;
    }

private:
    IAnimFilterParameter* m_pFilter;
};

// A filter of the host by its short name behind a spy; released with it.
class SpiedFilter {
public:
    SpiedFilter(Host& host, const char* name, const char* parameters = nullptr)
        : m_pFilter(host.MakeFilter(name, parameters)) {
        IAnimFilterParameter* face = nullptr;
        if (m_pFilter != nullptr) m_pFilter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&face));
        if (face != nullptr) {
            m_pSpy = new RecordingFilter(face);
            m_pSpy->AddRef();
            face->Release();
        }
    }
    ~SpiedFilter() {
        if (m_pSpy != nullptr) m_pSpy->Release();
        if (m_pFilter != nullptr) m_pFilter->Release();
    }
    SpiedFilter(const SpiedFilter&) = delete;
    SpiedFilter& operator=(const SpiedFilter&) = delete;

    bool Ready() const { return m_pSpy != nullptr; }
    RecordingFilter& operator*() { return *m_pSpy; }
    RecordingFilter* operator->() { return m_pSpy; }
    RecordingFilter* get() { return m_pSpy; }

private:
    IAnimFilter* m_pFilter;
    RecordingFilter* m_pSpy = nullptr;
};

}  // namespace pagehost
