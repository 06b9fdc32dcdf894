// The generated tree the tree benchmarks share: 10 levels, 1 to 5 children per parent.
#pragma once

#include <random>
#include <utility>
#include <vector>

namespace treebench {

constexpr int kLevels = 10;

struct TGenNode {
    int parent; // -1 for a root
    int level;
};

// Depth first: a root, then for every node above the last level 1 to 5 children, until n
// nodes exist (further roots as needed). The same seed always gives the same tree.
inline std::vector<TGenNode> Generate(int n) {
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> kids(1, 5);
    std::vector<TGenNode> nodes;
    nodes.reserve(size_t(n > 0 ? n : 0));
    std::vector<std::pair<int, int>> stack; // node, children still to make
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
        stack.push_back({int(nodes.size()) - 1, level + 1 < kLevels ? kids(rng) : 0});
    }
    return nodes;
}

} // namespace treebench
