// Memory and build time of the data model alone, on the shape a tree view shows: N entities in
// 10 levels with 1 to 5 children per parent, one owning data list per parent, every list held
// by one list of lists (as the tree holds its sub-lists). Heap bytes are counted by the
// allocator (mallinfo2), so the figures are exact and include the allocator's own overhead.
//
//   bench_model_memory     the table (object sizes, heap bytes per entity and per list at 10k,
//                          100k, 1M), then the build benchmarks
#include "model/xoDataEntityPack.h"

#include "TreeBenchShape.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

using treebench::Generate;
using treebench::TGenNode;

// Bytes in use: the heap's chunks and the large blocks the allocator maps on their own.
size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The model of a generated tree: the roots' list, one list per parent (made when its first
// child comes), all of them in one list of lists.
struct TModel {
    TxoListController controller;
    TxoDataList2lev* lists = nullptr;
    TxoDataList* roots = nullptr;
    std::vector<TxoDataList*> subLists;

    void Build(const std::vector<TGenNode>& gen, bool withReferences = false) {
        lists = new TxoDataList2lev();
        lists->AfterCreate();
        auto newList = [this] {
            TxoDataList* l = xo::NewDataList(TxoDataListClass::Of<TxoDataList>(), &controller,
                                             TxoDataEntityClass::Of<TxoDataEntity>());
            lists->Add(l);
            return l;
        };
        roots = newList();
        std::vector<TxoDataList*> listOf(gen.size(), nullptr);
        for (size_t i = 0; i < gen.size(); ++i) {
            TxoDataList* owner = roots;
            if (gen[i].parent >= 0) {
                TxoDataList*& sub = listOf[size_t(gen[i].parent)];
                if (!sub) {
                    sub = newList();
                    subLists.push_back(sub);
                }
                owner = sub;
            }
            TxoDataEntity* e = owner->Add();
            // As applications tie entities to their own objects.
            if (withReferences) {
                e->SetUserReference(e);
                e->SetUserIntegerReference(int(i));
            }
        }
    }
    void Free() {
        lists->FreeWheneverPossible();
        for (TxoDataList* l : subLists)
            l->FreeWheneverPossible();
        roots->FreeWheneverPossible();
        subLists.clear();
    }
};

// The model's pool keeps freed chunks for the next object of their size, so a second build in
// the same process would reuse the first one's memory: each figure is taken in a child process.
template <class F> double InChild(F measure) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double v = measure();
        ssize_t w = write(fds[1], &v, sizeof v);
        (void)w;
        _exit(0);
    }
    close(fds[1]);
    double v = -1;
    if (pid < 0 || read(fds[0], &v, sizeof v) != ssize_t(sizeof v)) v = -1;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return v;
}

void Table() {
    std::printf("Object sizes: entity %zu B, data list %zu B, list of lists %zu B\n\n", sizeof(TxoDataEntity),
                sizeof(TxoDataList), sizeof(TxoDataList2lev));
    std::printf("| entities | lists | heap bytes per entity (all) | with references set | per list (with its slot) "
                "|\n|---|---|---|---|---|\n");
    for (int n : {10000, 100000, 1000000}) {
        const std::vector<TGenNode> gen = Generate(n);
        size_t lists = 1;
        auto build = [&gen](bool refs) {
            malloc_trim(0);
            const size_t before = HeapInUse();
            TModel m;
            m.Build(gen, refs);
            return double(HeapInUse() - before);
        };
        const double all = InChild([&] { return build(false); });
        const double allRefs = InChild([&] { return build(true); });
        {
            TModel m;
            m.Build(gen);
            lists = m.subLists.size() + 1;
            m.Free();
        }
        // The entities alone: a flat list of N of them, less the list's own cost.
        const double perEntity = InChild([n] {
            malloc_trim(0);
            const size_t before = HeapInUse();
            TxoListController c;
            TxoDataList* flat =
                xo::NewDataList(TxoDataListClass::Of<TxoDataList>(), &c, TxoDataEntityClass::Of<TxoDataEntity>());
            for (int i = 0; i < n; ++i)
                flat->Add();
            return double(HeapInUse() - before) / n;
        });
        const double perList = (all - perEntity * n) / double(lists);
        std::printf("| %d | %zu | %.0f | %.0f | %.0f |\n", n, lists, all / n, allRefs / n, perList);
    }
    std::printf("\n");
    std::fflush(stdout);
}

void BM_BuildTreeModel(benchmark::State& state) {
    const std::vector<TGenNode> gen = Generate(int(state.range(0)));
    for (auto _ : state) {
        TModel m;
        m.Build(gen);
        state.PauseTiming();
        m.Free();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BuildTreeModel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Table();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
