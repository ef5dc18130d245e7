#pragma once
// An optional face of a filter's source (asked for with QueryInterface on
// its IAnimFilterDestCallsThis): a source that can draw rows that do not
// overlap on several threads at once, so that a filter spreads the pull of
// a large picture over its threads instead of pulling it on one.
//
// The thread that pulls calls BeginSharedBlit.  When it answers S_OK,
// SharedBlit may be called from any thread, several at once, each call for
// rows that no other call running at the same time writes (a call writes
// the rows it is asked for and, as Blit does, may clear the rows below
// dstY of its row table), until the same thread calls EndSharedBlit once
// every SharedBlit has returned.  Between the two the source stays as it
// was at BeginSharedBlit, as during one Blit: it is neither reloaded nor
// changed.  S_FALSE means the source cannot deliver (as when Blit would
// answer S_FALSE): the pull answers S_FALSE without a Blit.  Any other
// answer (E_NOTIMPL for a source that cannot draw on several threads just
// now) means: pull with Blit on the pulling thread.  No EndSharedBlit
// follows either.
//
// SharedBlit takes the arguments of IAnimFilterDestCallsThis::Blit, draws
// what Blit would draw there and answers S_OK, or the source's failure.
//
// An extension of the filter interfaces (AnimFilter.h): sources and
// filters that do not know it keep pulling with Blit.
#include "Interfaces/AnimFilter.h"

inline constexpr IID IID_IAnimFilterSharedBlit = platform::GuidFromText("{7ECDD664-4E2C-4EA7-AD87-01294045B950}");

struct IAnimFilterSharedBlit : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE BeginSharedBlit() = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE SharedBlit(int dstX, int dstY, int srcX, int srcY, int width, int height,
                                                 unsigned char** rows, unsigned char** maskRows) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE EndSharedBlit() = 0;                                             // 5

protected:
    ~IAnimFilterSharedBlit() = default;
};

template <>
struct platform::com::InterfaceTraits<IAnimFilterSharedBlit> : platform::com::InterfaceIs<IID_IAnimFilterSharedBlit> {};
