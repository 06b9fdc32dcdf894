// A method bound to an object that, unlike std::function, can be compared: requests that
// must be recognised again later (deferred calls, withdrawn by their object) are TMethods.
#pragma once

#include "platform/plTypes.h"

#include <cstring>
#include <type_traits>
#include <utility>

template <class Signature> class TMethod;

// A member function of one object, called like a function: TMethod<void(TObject*)> m =
// MakeMethod(this, &TGrid::UpdateScroll_Async); m(data);
//
// Identity: two methods are equal when they hold the same object and the same member
// function, compared with the language's == on member-function pointers. For that, a member
// of any class derived from TObject is kept as a pointer to a member of TObject (a conversion
// the language allows toward a base class), so methods named through different classes of
// the library have one type and compare directly. A virtual function's pointer stands for its
// slot, so naming it through a base class or through a descendant that overrides it gives the
// same method: the same function runs. A member of another class compares equal only to a
// method named through the same class. There is no order: nothing needs one.
//
// An unassigned method (default-constructed, or built from a null object or a null member
// pointer) is empty: false in a test, and equal only to another empty method.
template <class R, class... Args> class TMethod<R(Args...)> {
public:
    TMethod() = default;

    template <class C, class B> TMethod(C* aObject, R (B::*aMethod)(Args...)) noexcept {
        Bind<B>(aObject, aMethod);
    }
    template <class C, class B> TMethod(C* aObject, R (B::*aMethod)(Args...) const) noexcept {
        Bind<B>(aObject, aMethod);
    }

    explicit operator bool() const noexcept { return fInvoke != nullptr; }
    bool Assigned() const noexcept { return fInvoke != nullptr; }
    // The object the method is called on (as a TObject for the library's classes; null when
    // empty).
    void* Object() const noexcept { return fObject; }
    // The object as a TObject when the method is one of the library's classes, else null.
    TObject* LibraryObject() const noexcept {
        return fPlain || fConst ? static_cast<TObject*>(fObject) : nullptr;
    }

    // Calls the method; raises Exception when it is empty.
    R operator()(Args... args) const {
        if (!fInvoke) throw Exception("Call of an unassigned method");
        return fInvoke(*this, std::forward<Args>(args)...);
    }

    friend bool operator==(const TMethod& a, const TMethod& b) noexcept {
        if (!a.fInvoke || !b.fInvoke) return !a.fInvoke && !b.fInvoke;
        return a.fObject == b.fObject && a.fPlain == b.fPlain && a.fConst == b.fConst && a.fSame == b.fSame &&
               (!a.fSame || a.fSame(a, b));
    }

private:
    using Plain = R (TObject::*)(Args...);
    using Const = R (TObject::*)(Args...) const;
    using Invoker = R (*)(const TMethod& aSelf, Args... args);
    using Comparer = bool (*)(const TMethod& a, const TMethod& b);
    // Room for a member-function pointer of a class outside the library (two words in the
    // common ABIs).
    static constexpr std::size_t kOtherSize = 2 * sizeof(void*);

    template <class B, class C, class M> void Bind(C* aObject, M aMethod) noexcept {
        static_assert(std::is_convertible_v<C*, B*>, "the method is not a member of the object's class");
        if (!aObject || !aMethod) return;
        B* object = aObject;
        if constexpr (requires { static_cast<Plain>(std::declval<M>()); }) {
            fObject = static_cast<TObject*>(object);
            fPlain = static_cast<Plain>(aMethod);
            fInvoke = &InvokePlain;
        } else if constexpr (requires { static_cast<Const>(std::declval<M>()); }) {
            fObject = static_cast<TObject*>(object);
            fConst = static_cast<Const>(aMethod);
            fInvoke = &InvokeConst;
        } else {
            static_assert(sizeof(M) <= kOtherSize, "member-function pointer larger than expected");
            static_assert(std::is_trivially_copyable_v<M>);
            fObject = static_cast<void*>(object);
            std::memcpy(fOther, &aMethod, sizeof(M));
            fInvoke = &InvokeOther<B, M>;
            fSame = &SameOther<M>;
        }
    }

    static R InvokePlain(const TMethod& aSelf, Args... args) {
        return (static_cast<TObject*>(aSelf.fObject)->*aSelf.fPlain)(std::forward<Args>(args)...);
    }
    static R InvokeConst(const TMethod& aSelf, Args... args) {
        return (static_cast<const TObject*>(aSelf.fObject)->*aSelf.fConst)(std::forward<Args>(args)...);
    }
    template <class M> static M OtherOf(const TMethod& aSelf) noexcept {
        M method;
        std::memcpy(&method, aSelf.fOther, sizeof(M));
        return method;
    }
    template <class B, class M> static R InvokeOther(const TMethod& aSelf, Args... args) {
        return (static_cast<B*>(aSelf.fObject)->*OtherOf<M>(aSelf))(std::forward<Args>(args)...);
    }
    // Called only for two methods of the same member-pointer type (equal fSame).
    template <class M> static bool SameOther(const TMethod& a, const TMethod& b) noexcept {
        return OtherOf<M>(a) == OtherOf<M>(b);
    }

    void* fObject = nullptr;
    Plain fPlain = nullptr;
    Const fConst = nullptr;
    Invoker fInvoke = nullptr;
    Comparer fSame = nullptr; // members of other classes: compares the stored pointers
    alignas(void*) unsigned char fOther[kOtherSize] = {};
};

// TMethod of aObject's member function aMethod, its signature deduced from aMethod.
template <class C, class B, class R, class... Args>
TMethod<R(Args...)> MakeMethod(C* aObject, R (B::*aMethod)(Args...)) noexcept {
    return TMethod<R(Args...)>(aObject, aMethod);
}

template <class C, class B, class R, class... Args>
TMethod<R(Args...)> MakeMethod(C* aObject, R (B::*aMethod)(Args...) const) noexcept {
    return TMethod<R(Args...)>(aObject, aMethod);
}
