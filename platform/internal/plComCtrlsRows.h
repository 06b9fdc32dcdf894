// Private to platform/: the rows of a tree view (its visible nodes in display order) kept in
// counted blocks, so that "which node is at this row" and "which row is this node" cost a
// binary search over the blocks, and inserting or removing k rows costs O(k + block size +
// blocks) instead of a walk over every row.
#pragma once

#include "platform/plComCtrls.h"

#include <memory>
#include <vector>

namespace xo {

struct TRowBlock {
    std::vector<TTreeNode*> nodes;
    int start = 0;         // first row, while the rows' starts are up to date
    bool numbered = true;  // every node's position in the block is up to date
};

class TTreeRows {
public:
    TTreeRows() = default;
    TTreeRows(const TTreeRows&) = delete;
    TTreeRows& operator=(const TTreeRows&) = delete;

    int Count() const { return fCount; }
    bool Empty() const { return fCount == 0; }
    // The node at a row, none outside 0..Count-1.
    TTreeNode* At(int aRow);
    // The node's row, -1 when it is not among the rows.
    int RowOf(const TTreeNode* aNode);
    bool Contains(const TTreeNode* aNode) const {
        return aNode->fRowBlock && aNode->fRowGen == fGeneration;
    }
    // The nodes become rows aRow.. (0..Count).
    void Insert(int aRow, const std::vector<TTreeNode*>& aNodes);
    // Rows aRow..aRow+aCount-1 leave (clamped to the rows).
    void Erase(int aRow, int aCount);
    // Forgets every row without touching the nodes (they may be gone): nodes that still point
    // here belong to an older generation and count as not among the rows.
    void Reset();
    // Appends a node while the rows are being built afresh after Reset.
    void Append(TTreeNode* aNode);

    static constexpr size_t kBlock = 512;     // blocks are cut to this size
    static constexpr size_t kMaxBlock = 1024; // and grow in place up to this one

private:
    void EnsureStarts();
    // Index of the block holding aRow (the last block for aRow == Count).
    size_t BlockOf(int aRow);
    void Number(TRowBlock& b);
    void Own(TRowBlock& b, size_t aFrom);

    std::vector<std::unique_ptr<TRowBlock>> fBlocks;
    int fCount = 0;
    bool fStartsValid = true;
    unsigned fGeneration = 1;
};

} // namespace xo
