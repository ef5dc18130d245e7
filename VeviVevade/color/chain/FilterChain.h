#pragma once
// VeviVevadeChain ("QVFilter.Chain.1"): an ordered line of filters between a
// source picture and a destination picture, linked so that the destination
// computes source -> filter 1 -> ... -> filter n.
//
// Only the first filter is held by the chain itself: every further filter
// is reached through its predecessor's QueryDest for IAnimFilter and lives
// on its neighbours' link references.  The last filter's destination is the
// destination picture, which does not answer IAnimFilter, so a walk ends
// there.  With no filter, the two pictures are linked to each other
// directly.  The line is fully linked after every operation.
//
// Locked operations take the destination picture's chain lock (its
// LockTarget), so they wait for a running computation and hold off new ones
// until they are done.  SetDest, the queries, GetChainAsText and
// SetChainFromText rely on their caller to hold the lock or to call them
// while nothing computes.
//
// An exception met inside an operation is written to the trace log and
// answered E_FAIL, the chain lock released.
#include "Interfaces/AnimFilter.h"
#include "Platform/com/ComObject.h"

class VeviVevadeChain final : public platform::com::ComObject<IAnimFilterChain> {
public:
    VeviVevadeChain();

    // IAnimFilterChain.
    HRESULT STDMETHODCALLTYPE SetSource(IUnknown* source) override;
    HRESULT STDMETHODCALLTYPE SetDest(IUnknown* dest) override;
    HRESULT STDMETHODCALLTYPE GetCount(int* count) override;
    // Index 0 is the first filter, any negative index the last; out := null
    // and E_FAIL when there is none.
    HRESULT STDMETHODCALLTYPE QueryFilterByIndex(int index, REFIID riid, void** out) override;
    // The first filter whose name equals `name`; S_FALSE with out untouched
    // when none does.
    HRESULT STDMETHODCALLTYPE QueryFilterByName(const char* name, REFIID riid, void** out) override;
    // Before the first filter of greater priority (after every filter of
    // equal or lower priority).  E_FAIL for null.
    HRESULT STDMETHODCALLTYPE InsertByPriority(IUnknown* filter) override;
    // Index 0 or an empty chain: first; otherwise after the filter at
    // index - 1, at the end when the chain is shorter, and after the first
    // filter for a negative index.
    HRESULT STDMETHODCALLTYPE InsertAt(int index, IUnknown* filter) override;
    HRESULT STDMETHODCALLTYPE Clear() override;
    // The filter at index (a negative index: the last); nothing when there
    // is none.
    HRESULT STDMETHODCALLTYPE RemoveAt(int index) override;
    HRESULT STDMETHODCALLTYPE RemoveByName(const char* name) override;
    // Removes every filter of that name.
    HRESULT STDMETHODCALLTYPE RemoveByNameUnlocked(const char* name) override;
    // Takes and releases the chain lock.
    HRESULT STDMETHODCALLTYPE Sync(int, int) override;
    // The chain text (FilterChainText.h) of the filters that answer
    // IAnimFilterParameter, with their accepted or current parameters;
    // E_FAIL with buffer untouched when the text does not fit below length.
    HRESULT STDMETHODCALLTYPE GetChainAsText(char* buffer, int length, const char* separator1, const char* separator2,
                                             bool accepted) override;
    HRESULT STDMETHODCALLTYPE SetChainFromTextLocked(const char* text, const char* separator1, const char* separator2,
                                                     IAnimFilterCreator* creator) override;
    // Rebuilds the line from a chain text with the fewest changes: a filter
    // that already stands at an item's place with its name and parameters is
    // kept, one with its name gets the item's parameters, one of another
    // name is dropped when the next filter matches the item, else the item's
    // filter is created through `creator` and put before it; missing filters
    // are created and appended; filters beyond the last item go.  An item
    // whose ProgID the creator does not know is left out.  With a source
    // and no destination, the source becomes the destination too.
    HRESULT STDMETHODCALLTYPE SetChainFromText(const char* text, const char* separator1, const char* separator2,
                                               IAnimFilterCreator* creator) override;
    HRESULT STDMETHODCALLTYPE Reserved(intptr_t) override { return S_OK; }

protected:
    // Runs FinalRelease.
    ~VeviVevadeChain() override;
    // Forgets the two picture links (the engine's pictures keep no
    // reference count and may be gone already), then unlinks and releases
    // every filter.
    virtual void FinalRelease();

private:
    class ChainLock;

    // Cursor steps: the filter after / before `filter` (null at the end),
    // without a reference.
    static IAnimFilter* NextOf(IAnimFilter* filter);
    static IAnimFilter* PreviousOf(IAnimFilter* filter);
    // The filter at index (a negative index: the last), null when none;
    // *passed := the number of filters walked over.
    IAnimFilter* FindAt(int index, int* passed = nullptr) const;
    // The first filter from `from` on whose name equals `name`.
    static IAnimFilter* FindNamedFrom(IAnimFilter* from, const char* name);

    void LinkPicturesDirectly();
    void LinkPicturesIfEmpty();
    void InsertAsFirst(IAnimFilter* filter);
    void InsertAfter(IAnimFilter* cursor, IAnimFilter* filter);
    // Takes the filter out of the line; answers the filter that followed it.
    IAnimFilter* RemoveAtCursor(IAnimFilter* cursor);
    void ClearFilters();
    void RemoveNamed(const char* name);
    void RebuildFromText(const char* text, const char* separator1, const char* separator2, IAnimFilterCreator* creator);

    IAnimFilterDestCallsThis* m_pSource = nullptr;
    IAnimFilterSrcCallsThis* m_pDest = nullptr;
    IAnimFilter* m_pFirst = nullptr;  // the chain's one reference
};
