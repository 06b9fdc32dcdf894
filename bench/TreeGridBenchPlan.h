// The plan of the tree-grid benchmarks: phases of 8 work packages of 24 tasks, start days spread
// over two years from 2027-01-04, the same plan for the same row count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xo::bench {

struct TTreeGridTask {
    std::string Name;
    int Parent = -1;  // index of the owning entry, -1 for a phase
    int StartDay = 0; // days after 2027-01-04
    int Duration = 0, Progress = 0;
    bool Done = false;
};

inline std::vector<TTreeGridTask> MakeTreeGridPlan(int rows) {
    std::vector<TTreeGridTask> tasks;
    tasks.reserve(size_t(rows));
    int phase = -1, package = -1, inPhase = 0, inPackage = 0;
    uint32_t rnd = 12345;
    auto next = [&rnd] { return rnd = rnd * 1664525u + 1013904223u; };
    while (int(tasks.size()) < rows) {
        TTreeGridTask t;
        const int n = int(tasks.size());
        if (phase < 0 || (inPhase == 8 && inPackage == 24)) {
            phase = n;
            inPhase = 0;
            inPackage = 24;
            t.Name = "Phase " + std::to_string(n);
        } else if (inPackage == 24) {
            package = n;
            t.Parent = phase;
            ++inPhase;
            inPackage = 0;
            t.Name = "Package " + std::to_string(n);
        } else {
            t.Parent = package;
            ++inPackage;
            t.Name = "Task " + std::to_string(next() % 100000);
        }
        t.Duration = int(next() % 20) + 1;
        t.StartDay = int(next() % 700);
        t.Progress = int(next() % 101);
        t.Done = t.Progress == 100;
        tasks.push_back(t);
    }
    return tasks;
}

} // namespace xo::bench
