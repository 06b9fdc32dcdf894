// Weak references: a TWatch<T> reads none once the object it watches (which holds a
// TWatchAnchor named fWatchAnchor and befriends TWatch) has been destroyed. Lets a caller hold on
// to an object across callbacks that may free it.
#pragma once

namespace xo {

class TWatchAnchor;

// Links a weak reference to the object it watches; the anchor clears it when the object goes.
class TWatchLink {
public:
    TWatchLink() = default;
    TWatchLink(const TWatchLink&) = delete;
    TWatchLink& operator=(const TWatchLink&) = delete;
    ~TWatchLink() { Detach(); }

protected:
    void Attach(TWatchAnchor* anAnchor);
    void Detach();
    bool Attached() const { return fAnchor != nullptr; }

private:
    friend class TWatchAnchor;
    TWatchAnchor* fAnchor = nullptr;
    TWatchLink* fPrev = nullptr;
    TWatchLink* fNext = nullptr;
};

// A member of a watchable object: when it is destroyed, every watch on the object reads none.
class TWatchAnchor {
public:
    TWatchAnchor() = default;
    TWatchAnchor(const TWatchAnchor&) = delete;
    TWatchAnchor& operator=(const TWatchAnchor&) = delete;
    ~TWatchAnchor();

private:
    friend class TWatchLink;
    TWatchLink* fFirst = nullptr;
};

// A weak reference to an entity, a data list or a list of lists: Get() answers none once the
// object has been freed. Lets a caller hold on to a model object across callbacks that may free it.
template <class T> class TWatch : public TWatchLink {
public:
    TWatch() = default;
    explicit TWatch(T* anObject) { Watch(anObject); }
    // A copy watches the same object (or nothing, when the original's object has gone).
    TWatch(const TWatch& other) : TWatchLink() { Watch(other.Get()); }
    TWatch& operator=(const TWatch& other) {
        if (this != &other) Watch(other.Get());
        return *this;
    }
    void Watch(T* anObject) {
        Detach();
        fObject = anObject;
        if (anObject) Attach(&anObject->fWatchAnchor);
    }
    T* Get() const { return Attached() ? fObject : nullptr; }
    explicit operator bool() const { return Attached(); }
    T* operator->() const { return Get(); }

private:
    T* fObject = nullptr;
};

// Watches usually live on the stack of an operation; they unlink themselves when they go, which
// the compiler's dangling-pointer analysis cannot see.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
inline void TWatchLink::Attach(TWatchAnchor* anAnchor) {
    fAnchor = anAnchor;
    fPrev = nullptr;
    fNext = anAnchor->fFirst;
    if (fNext) fNext->fPrev = this;
    anAnchor->fFirst = this;
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

inline void TWatchLink::Detach() {
    if (!fAnchor) return;
    if (fPrev)
        fPrev->fNext = fNext;
    else
        fAnchor->fFirst = fNext;
    if (fNext) fNext->fPrev = fPrev;
    fAnchor = nullptr;
    fPrev = fNext = nullptr;
}

inline TWatchAnchor::~TWatchAnchor() {
    for (TWatchLink* l = fFirst; l;) {
        TWatchLink* next = l->fNext;
        l->fAnchor = nullptr;
        l->fPrev = l->fNext = nullptr;
        l = next;
    }
}

} // namespace xo

