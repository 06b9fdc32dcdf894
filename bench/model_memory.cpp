// Memory and build time of the data model alone, on the shape a tree view shows: N entities in
// 10 levels with 1 to 5 children per parent, one owning data list per parent, every list held
// by one list of lists (as the tree holds its sub-lists). Heap bytes are counted by the
// allocator (mallinfo2), so the figures are exact and include the allocator's own overhead.
//
//   bench_model_memory     the table (object sizes, heap bytes per entity and per list at 10k,
//                          100k, 1M), then the build benchmarks
#include "model/xoDataEntityPack.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

struct TGenNode {
    int parent;
    int level;
};

// Depth first, as the tree view comparison generates it.
std::vector<TGenNode> Generate(int n) {
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> kids(1, 5);
    std::vector<TGenNode> nodes;
    nodes.reserve(size_t(n));
    std::vector<std::pair<int, int>> stack;
    while (int(nodes.size()) < n) {
        if (stack.empty()) {
            nodes.push_back({-1, 0});
            stack.push_back({int(nodes.size()) - 1, kids(rng)});
            continue;
        }
        auto& [id, left] = stack.back();
        if (left == 0) {
            stack.pop_back();
            continue;
        }
        --left;
        const int level = nodes[size_t(id)].level + 1;
        nodes.push_back({id, level});
        stack.push_back({int(nodes.size()) - 1, level + 1 < 10 ? kids(rng) : 0});
    }
    return nodes;
}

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

void Table() {
    std::printf("Object sizes: entity %zu B, data list %zu B, list of lists %zu B\n\n", sizeof(TxoDataEntity),
                sizeof(TxoDataList), sizeof(TxoDataList2lev));
    std::printf("| entities | lists | heap bytes per entity (all) | with references set | per list (with its slot) "
                "|\n|---|---|---|---|---|\n");
    for (int n : {10000, 100000, 1000000}) {
        const std::vector<TGenNode> gen = Generate(n);
        malloc_trim(0);
        const size_t before = HeapInUse();
        TModel m;
        m.Build(gen);
        const size_t all = HeapInUse() - before;
        // The entities alone: a flat list of N of them, less the list's own cost.
        const size_t lists = m.subLists.size() + 1;
        m.Free();
        malloc_trim(0);
        const size_t beforeRefs = HeapInUse();
        TModel withRefs;
        withRefs.Build(gen, true);
        const size_t allRefs = HeapInUse() - beforeRefs;
        withRefs.Free();
        const size_t before2 = HeapInUse();
        TxoListController c;
        TxoDataList* flat = xo::NewDataList(TxoDataListClass::Of<TxoDataList>(), &c, TxoDataEntityClass::Of<TxoDataEntity>());
        for (int i = 0; i < n; ++i)
            flat->Add();
        const double perEntity = double(HeapInUse() - before2) / n;
        flat->FreeWheneverPossible();
        const double perList = (double(all) - perEntity * n) / double(lists);
        std::printf("| %d | %zu | %.0f | %.0f | %.0f |\n", n, lists, double(all) / n, double(allRefs) / n, perList);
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
