#pragma once
// A recording filter of the host (RecordingFilter, PageHost.h) owned for a
// scope: made by short name, released when the holder goes.  Test thread
// only.
#include "tests/pagehost/PageHost.h"

namespace pagehost {

class SpiedFilter {
public:
    SpiedFilter(Host& host, const char* name, const char* parameters = nullptr)
        : m_pSpy(new RecordingFilter(host, name, parameters)) {
        m_pSpy->AddRef();
    }
    ~SpiedFilter() { m_pSpy->Release(); }
    SpiedFilter(const SpiedFilter&) = delete;
    SpiedFilter& operator=(const SpiedFilter&) = delete;

    bool Ready() const { return m_pSpy->Ready(); }
    RecordingFilter& operator*() { return *m_pSpy; }
    RecordingFilter* operator->() { return m_pSpy; }
    RecordingFilter* get() { return m_pSpy; }

private:
    RecordingFilter* m_pSpy;
};

}  // namespace pagehost
