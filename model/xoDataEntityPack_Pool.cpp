// Where entities and data lists get their memory.
#include "model/xoDataEntityPack.h"
#include "model/xoModelPool.h"

namespace {

// Under the sanitizers every object comes from the global allocator, so that they still see
// each use of a freed entity or list.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Never destroyed: objects may be freed during the program's exit, after static destructors ran.
xo::TModelPool& Pool() {
    static xo::TModelPool* pool = new xo::TModelPool;
    return *pool;
}

void* Allocate(size_t n) {
    return kPooled ? Pool().Allocate(n) : ::operator new(n);
}

void Free(void* p, size_t n) {
    if (kPooled)
        Pool().Free(p, n);
    else
        ::operator delete(p);
}

} // namespace

void* TxoDataEntity::operator new(size_t n) {
    return Allocate(n);
}

void TxoDataEntity::operator delete(void* p, size_t n) {
    Free(p, n);
}

void* TxoDataList::operator new(size_t n) {
    return Allocate(n);
}

void TxoDataList::operator delete(void* p, size_t n) {
    Free(p, n);
}
