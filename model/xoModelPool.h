// Memory for the model's many small objects (entities, data lists): chunks of one size carved
// from 64 KiB slabs, without the allocator's per-block header, and reused by the next object of
// that size. Slabs are kept for the life of the pool. Thread-safe (a spin lock per size).
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

namespace xo {

class TModelPool {
public:
    // Sizes up to kMaxSize in steps of kGranule; larger requests go to the global allocator.
    static constexpr size_t kGranule = 16;
    static constexpr size_t kMaxSize = 512;
    static constexpr size_t kSlab = 64 * 1024;

    TModelPool() = default;
    TModelPool(const TModelPool&) = delete;
    TModelPool& operator=(const TModelPool&) = delete;
    ~TModelPool() {
        for (TClass& c : fClasses)
            for (void* s : c.slabs)
                ::operator delete(s);
    }

    void* Allocate(size_t n) {
        if (n == 0) n = 1;
        if (n > kMaxSize) return ::operator new(n);
        TClass& c = fClasses[ClassOf(n)];
        TLock lock(c.busy);
        if (TFree* f = c.free) {
            c.free = f->next;
            return f;
        }
        const size_t size = (ClassOf(n) + 1) * kGranule;
        if (c.left < size) {
            c.slabs.reserve(c.slabs.size() + 1); // so that push_back cannot lose the slab
            c.next = static_cast<char*>(::operator new(kSlab));
            c.slabs.push_back(c.next);
            c.left = kSlab;
        }
        void* p = c.next;
        c.next += size;
        c.left -= size;
        return p;
    }
    // p came from Allocate(n) with the same n.
    void Free(void* p, size_t n) {
        if (!p) return;
        if (n == 0) n = 1;
        if (n > kMaxSize) {
            ::operator delete(p);
            return;
        }
        TClass& c = fClasses[ClassOf(n)];
        TLock lock(c.busy);
        auto* f = static_cast<TFree*>(p);
        f->next = c.free;
        c.free = f;
    }
    // Bytes held in slabs (in use or free).
    size_t SlabBytes() const {
        size_t total = 0;
        for (const TClass& c : fClasses)
            total += c.slabs.size() * kSlab;
        return total;
    }

private:
    struct TFree {
        TFree* next;
    };
    struct TClass {
        std::atomic_flag busy = ATOMIC_FLAG_INIT;
        TFree* free = nullptr;
        char* next = nullptr;
        size_t left = 0;
        std::vector<void*> slabs;
    };
    struct TLock {
        std::atomic_flag& flag;
        explicit TLock(std::atomic_flag& f) : flag(f) {
            while (flag.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~TLock() { flag.clear(std::memory_order_release); }
    };
    static size_t ClassOf(size_t n) { return (n - 1) / kGranule; }

    TClass fClasses[kMaxSize / kGranule];
};

} // namespace xo
