#pragma once
// The common part of every COM object: IUnknown over a fixed list of
// interfaces.
//
//   class Thing final : public platform::com::ComObject<IThing, IOther> { ... };
//
// The object derives from each listed interface, in the order given, so each
// keeps its own vtable with the Windows slot order.  QueryInterface answers
// IUnknown with the first listed face (the object's identity: the same
// pointer whatever face it is asked through), each listed interface with its
// face, and each interface that a listed one extends (InterfaceTraits::Base)
// with that face; anything else is E_NOINTERFACE with a null result.
// Aggregation is not supported.
//
// Lifetime::kCounted (ComObject): an atomic reference count that starts at
// 0; the last Release deletes the object through the virtual destructor.
// Creators hand out the first reference (AddRef, or a QueryInterface that
// gives the caller the only one).
// Lifetime::kOwnedElsewhere (UncountedComObject): the object's owner deletes
// it; AddRef and Release answer 0 and do nothing.
//
// Servers that count module locks keep the lock in their own object base
// (taken in its constructor, given back in its destructor).
#include <atomic>
#include <type_traits>

#include "Platform/com/Unknown.h"

namespace platform::com {

enum class Lifetime { kCounted, kOwnedElsewhere };

template <Lifetime kLifetime, class... Interfaces>
class ComObjectBase : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0, "a COM object implements at least one interface");
    static_assert((std::is_base_of_v<IUnknown, Interfaces> && ...), "every face derives from IUnknown");
    static_assert((!std::is_same_v<IUnknown, Interfaces> && ...), "IUnknown is not listed: the first face answers it");

public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = FindFace(riid);
        if (*ppvObject == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override {
        if constexpr (kLifetime == Lifetime::kCounted) {
            return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
        } else {
            return 0;
        }
    }

    ULONG STDMETHODCALLTYPE Release() override {
        if constexpr (kLifetime == Lifetime::kCounted) {
            // acq_rel: every earlier use of the object happens before the
            // delete on the thread that releases last.
            const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
            if (left == 0) delete this;
            return left;
        } else {
            return 0;
        }
    }

    // The object's IUnknown: its first face.  No reference is added.
    IUnknown* GetUnknown() { return static_cast<First*>(this); }

protected:
    ComObjectBase() = default;
    virtual ~ComObjectBase() = default;
    ComObjectBase(const ComObjectBase&) = delete;
    ComObjectBase& operator=(const ComObjectBase&) = delete;

private:
    template <class Head, class...>
    struct FirstOf {
        using Type = Head;
    };
    using First = typename FirstOf<Interfaces...>::Type;

    // The face for the interface id, or null.
    void* FindFace(REFIID riid) {
        if (riid == IID_IUnknown) return GetUnknown();
        void* face = nullptr;
        ((face = face != nullptr ? face : FaceOf<Interfaces, Interfaces>(riid)), ...);
        return face;
    }

    // Face answers for Interface and, through it, for every interface that
    // Interface extends.
    template <class Face, class Interface>
    void* FaceOf(REFIID riid) {
        if (riid == InterfaceTraits<Interface>::iid) return static_cast<Interface*>(static_cast<Face*>(this));
        using Base = typename InterfaceTraits<Interface>::Base;
        if constexpr (std::is_same_v<Base, IUnknown>) {
            return nullptr;
        } else {
            static_assert(std::is_base_of_v<Base, Interface>, "InterfaceTraits::Base is a base of the interface");
            return FaceOf<Face, Base>(riid);
        }
    }

    struct NoCount {};
    [[no_unique_address]] std::conditional_t<kLifetime == Lifetime::kCounted, std::atomic<ULONG>, NoCount> refs_{};
};

template <class... Interfaces>
using ComObject = ComObjectBase<Lifetime::kCounted, Interfaces...>;

template <class... Interfaces>
using UncountedComObject = ComObjectBase<Lifetime::kOwnedElsewhere, Interfaces...>;

}  // namespace platform::com
