// Page navigation: built next.  Until then requests are not queued and the
// moves do nothing.
#include "VodororDLL/runtime/pages/Page.h"

Page::NavigateRequest::NavigateRequest(RequestType type, short code) : m_Type(type), m_nCode(code) {}

Page::NavigateRequest::NavigateRequest(RequestType type, const CString& page, const CString& param)
    : m_Type(type), m_strPage(page), m_strParam(param) {}

Page::NavigateRequest::NavigateRequest(RequestType type, const CString& page, const CString& param, int x, int y,
                                       short z, TransformMatrix* matrix, Project* project)
    : m_Type(type),
      m_strPage(page),
      m_strParam(param),
      m_nX(x),
      m_nY(y),
      m_nZ(z),
      m_pMatrix(matrix),
      m_pProject(project) {}

Page::NavigateRequest::NavigateRequest(RequestType type, Page* page) : m_Type(type), m_pPage(page) {}

void Page::Goto(const char*, const char*) {}

void Page::Gosub(const char*, const char*) {}

Page* Page::ChildPage(const char*, const char*, int, int, short, TransformMatrix*, Project*) { return nullptr; }

void Page::LeavePage() {}

void Page::Deactivate(SoundServer*) {}

void Page::Reactivate(SoundServer*, LiveScreen*) {}

int Page::GotoGosubFilter(const char*, const char*) { return 0; }

void Page::Return(int) {}

void Page::Abort(int) {}
