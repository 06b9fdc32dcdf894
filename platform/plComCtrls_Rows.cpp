// The tree view's rows in counted blocks (see plComCtrlsRows.h).
#include "platform/internal/plComCtrlsRows.h"

#include <algorithm>

namespace xo {

// A node's place within its block is kept in 16 bits.
static_assert(TTreeRows::kMaxBlock <= 0xFFFF);

// Recomputes each block's start as the running total of the sizes of the blocks before it, and
// only when fStartsValid has been cleared. For example, blocks of 3, 5 and 2 nodes get the starts
// 0, 3 and 8.
void TTreeRows::EnsureStarts() {
    if (fStartsValid) return;
    int start = 0;
    for (auto& b : fBlocks) {
        b->start = start;
        start += int(b->nodes.size());
    }
    fStartsValid = true;
}

// The binary search needs correct starts, so EnsureStarts runs first. With starts 0, 3 and 8, row
// 5 makes upper_bound stop at the block starting at 8, and the index before it, 1, is returned. A
// row past the end maps to the last block.
size_t TTreeRows::BlockOf(int aRow) {
    EnsureStarts();
    // The last block starting at or before the row.
    auto it = std::upper_bound(fBlocks.begin(), fBlocks.end(), aRow,
                               [](int row, const std::unique_ptr<TRowBlock>& b) { return row < b->start; });
    // An empty list, or a row before the first start, gives block 0, so callers must make sure a
    // block exists.
    return it == fBlocks.begin() ? 0 : size_t(it - fBlocks.begin()) - 1;
}

// Inserts and erases shift nodes inside a block without touching their stored positions. This pass
// rewrites them all and marks the block so RowOf renumbers it only once.
void TTreeRows::Number(TRowBlock& b) {
    for (size_t i = 0; i < b.nodes.size(); ++i)
        b.nodes[i]->fRowPos = std::uint16_t(i);
    b.numbered = true;
}

// Points the nodes from aFrom onwards at block b, stamps them with the current generation and
// gives them their positions. It is used after nodes have moved into a different block.
void TTreeRows::Own(TRowBlock& b, size_t aFrom) {
    for (size_t i = aFrom; i < b.nodes.size(); ++i) {
        TTreeNode* n = b.nodes[i];
        n->fRowBlock = &b;
        n->fRowGen = fGeneration;
        n->fRowPos = std::uint16_t(i);
    }
}

TTreeNode* TTreeRows::At(int aRow) {
    // Rows outside 0 to fCount - 1 give nullptr. Otherwise the node sits at the row's offset from
    // its block's start.
    if (aRow < 0 || aRow >= fCount) return nullptr;
    TRowBlock& b = *fBlocks[BlockOf(aRow)];
    return b.nodes[size_t(aRow - b.start)];
}

// A row is the block's start plus the node's place in the block. For example, start 128 and
// fRowPos 5 give row 133. A stale block is renumbered first.
int TTreeRows::RowOf(const TTreeNode* aNode) {
    if (!aNode || !Contains(aNode)) return -1;
    EnsureStarts();
    TRowBlock& b = *aNode->fRowBlock;
    if (!b.numbered) Number(b);
    return b.start + aNode->fRowPos;
}

void TTreeRows::Insert(int aRow, const std::vector<TTreeNode*>& aNodes) {
    if (aNodes.empty()) return;
    // Out-of-range rows are clamped, so aRow == fCount appends after the last node: BlockOf
    // returns the last block, and pos is its size.
    aRow = std::clamp(aRow, 0, fCount);
    // The first insert into an empty list needs one block for BlockOf to return.
    if (fBlocks.empty()) fBlocks.push_back(std::make_unique<TRowBlock>());
    const size_t bi = BlockOf(aRow);
    TRowBlock& b = *fBlocks[bi];
    const size_t pos = size_t(aRow - b.start);
    // Fast path: the new nodes go into the block in place. Their positions, and those of the nodes
    // after them, are left stale and are renumbered lazily.
    if (b.nodes.size() + aNodes.size() <= kMaxBlock) {
        b.nodes.insert(b.nodes.begin() + std::ptrdiff_t(pos), aNodes.begin(), aNodes.end());
        for (TTreeNode* n : aNodes) {
            n->fRowBlock = &b;
            n->fRowGen = fGeneration;
        }
        b.numbered = false;
    } else {
        // The block with the new rows, cut again into blocks of kBlock: the first one stays.
        std::vector<TTreeNode*> all;
        all.reserve(b.nodes.size() + aNodes.size());
        all.insert(all.end(), b.nodes.begin(), b.nodes.begin() + std::ptrdiff_t(pos));
        all.insert(all.end(), aNodes.begin(), aNodes.end());
        all.insert(all.end(), b.nodes.begin() + std::ptrdiff_t(pos), b.nodes.end());
        std::vector<std::unique_ptr<TRowBlock>> more;
        // The rows past the first kBlock are cut into new blocks of kBlock each, with the last one
        // possibly shorter. For example, 2.5 × kBlock nodes give two new blocks: one of kBlock and
        // one of half kBlock.
        for (size_t from = kBlock; from < all.size(); from += kBlock) {
            auto nb = std::make_unique<TRowBlock>();
            nb->nodes.assign(all.begin() + std::ptrdiff_t(from),
                             all.begin() + std::ptrdiff_t(std::min(all.size(), from + kBlock)));
            Own(*nb, 0);
            more.push_back(std::move(nb));
        }
        all.resize(kBlock);
        b.nodes.swap(all);
        // Every node in b may have moved or be new, so all of them are re-owned. That also leaves
        // b correctly numbered.
        Own(b, 0);
        b.numbered = true;
        // The new blocks go right after b, so the rows keep their order.
        fBlocks.insert(fBlocks.begin() + std::ptrdiff_t(bi + 1), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
    }
    fCount += int(aNodes.size());
    // Every later block's start has changed.
    fStartsValid = false;
}

void TTreeRows::Erase(int aRow, int aCount) {
    // A negative start drops the rows before 0 from the count. For example, aRow -2 with aCount 5
    // erases rows 0 to 2.
    if (aRow < 0) {
        aCount += aRow;
        aRow = 0;
    }
    // The count is clipped to the rows that exist; nothing is left to do for zero or less.
    aCount = std::min(aCount, fCount - aRow);
    if (aCount <= 0) return;
    size_t bi = BlockOf(aRow);
    size_t pos = size_t(aRow - fBlocks[bi]->start);
    // The first block is cut from pos onwards; each following block is cut from its beginning.
    while (aCount > 0 && bi < fBlocks.size()) {
        TRowBlock& b = *fBlocks[bi];
        const size_t take = std::min(size_t(aCount), b.nodes.size() - pos);
        for (size_t i = pos; i < pos + take; ++i)
            b.nodes[i]->fRowBlock = nullptr;
        b.nodes.erase(b.nodes.begin() + std::ptrdiff_t(pos), b.nodes.begin() + std::ptrdiff_t(pos + take));
        // Positions shift only when nodes remain after the cut; cutting a block's tail leaves the
        // earlier positions correct.
        if (pos < b.nodes.size()) b.numbered = false;
        aCount -= int(take);
        fCount -= int(take);
        // After an empty block is removed, bi already names the next block, so it is not advanced.
        if (b.nodes.empty())
            fBlocks.erase(fBlocks.begin() + std::ptrdiff_t(bi));
        else
            ++bi;
        pos = 0;
    }
    // A small block joins its successor when both fit in one, so that removals do not leave
    // many small blocks behind.
    if (bi > 0 && bi <= fBlocks.size()) {
        // The block before bi and the one after it are joined only when their total is at most
        // kBlock. Only the moved nodes need re-owning, and their positions continue after a's own
        // nodes.
        const size_t at = bi - 1;
        if (at + 1 < fBlocks.size() && fBlocks[at]->nodes.size() + fBlocks[at + 1]->nodes.size() <= kBlock) {
            TRowBlock& a = *fBlocks[at];
            const size_t from = a.nodes.size();
            a.nodes.insert(a.nodes.end(), fBlocks[at + 1]->nodes.begin(), fBlocks[at + 1]->nodes.end());
            Own(a, from);
            fBlocks.erase(fBlocks.begin() + std::ptrdiff_t(at + 1));
        }
    }
    fStartsValid = false;
}

// The generation is bumped on each reset, so nodes stamped earlier no longer match fGeneration.
void TTreeRows::Reset() {
    fBlocks.clear();
    fCount = 0;
    fStartsValid = true;
    if (++fGeneration == 0) ++fGeneration; // 0 is never a generation of rows
}

void TTreeRows::Append(TTreeNode* aNode) {
    // A new block is started once the last one holds kBlock nodes. Its start is known to be
    // fCount, so the starts stay valid without a recount.
    if (fBlocks.empty() || fBlocks.back()->nodes.size() >= kBlock) {
        fBlocks.push_back(std::make_unique<TRowBlock>());
        fBlocks.back()->start = fCount;
    }
    TRowBlock& b = *fBlocks.back();
    aNode->fRowBlock = &b;
    aNode->fRowGen = fGeneration;
    // The node goes at the block's end, so its position is simply the old size.
    aNode->fRowPos = std::uint16_t(b.nodes.size());
    b.nodes.push_back(aNode);
    ++fCount;
}

} // namespace xo
