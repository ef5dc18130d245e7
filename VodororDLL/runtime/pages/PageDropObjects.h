#pragma once
// A page's OLE drag-and-drop objects: the drop target registered for its
// window, which hands a drag to the page's hooks and to the button under the
// mouse, and the drop source of the drags the page starts.  Both are counted
// COM objects; the page holds one reference to each and tells them when it
// ends (Detach), so a reference held elsewhere never reaches a dead page.
#include "Platform/ole/DragDrop.h"

class OnButton;
class Page;

class CPageDropTarget final : public IDropTarget {
public:
    explicit CPageDropTarget(Page* page);
    CPageDropTarget(const CPageDropTarget&) = delete;
    CPageDropTarget& operator=(const CPageDropTarget&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    // The page has ended: the target answers drags without it.
    void Detach() { m_pPage = nullptr; }
    ULONG GetRefCount() const { return m_nCount; }

private:
    ~CPageDropTarget() = default;
    // The effect the keys ask for among the allowed ones.
    bool QueryDrop(DWORD keyState, DWORD* effect);
    // Lets the page run a turn without waiting (and its top page, for a
    // window page).
    void StepPage();

    ULONG m_nCount = 0;
    Page* m_pPage;
    bool m_bCanEmbed = false;
    bool m_bCanLink = false;
    bool m_bFeedbackDrawn = false;
    DWORD m_dwKeyState = 0;
    IDataObject* m_pData = nullptr;
    OnButton* m_pTrackedButton = nullptr;
};

class CPageDropSource final : public IDropSource {
public:
    explicit CPageDropSource(Page* page);
    CPageDropSource(const CPageDropSource&) = delete;
    CPageDropSource& operator=(const CPageDropSource&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // Cancel on Escape, drop when the left button is up, else go on.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

    void Detach() { m_pPage = nullptr; }

private:
    ~CPageDropSource() = default;

    ULONG m_nCount = 0;
    Page* m_pPage;
};
