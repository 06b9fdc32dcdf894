// Links between time items: the link entity, the component's link list and its defaults, and the
// drawing of the links as orthogonal connectors with an arrow head at the target.
//
// A paint draws only the links that touch an item of a row on screen: an index from each item to
// the links that start or end at it is kept up to date by the link list's controller and by the
// link's own setters, so links whose ends are both off screen cost nothing per paint.
#include "gantt/xoGant.h"

#include "platform/plDisplay.h"

#include "grid/xoGridTree.h"
#include "scaler/xoScaler.h"

#include <algorithm>
#include <cstdint>

namespace xo {

struct TGantLinkIndex {
    // A link appears once per end (twice for a link from an item to itself).
    TPtrMultiIndex<TxoDataEntity_Link*> byItem;
    // Counts link removals, so a paint notices when a draw hook removed links under it.
    uint64_t removals = 0;

    void Add(TxoDataEntity_Stint* item, TxoDataEntity_Link* link) { byItem.Add(item, link); }
    void Remove(TxoDataEntity_Stint* item, TxoDataEntity_Link* link) { byItem.Remove(item, link); }
    // Keyed by the ends as they were given, also after an end has been freed.
    void AddLink(TxoDataEntity_Link* l) {
        Add(l->fLinkOwner, l);
        Add(l->fLinkedTo, l);
    }
    void RemoveLink(TxoDataEntity_Link* l) {
        Remove(l->fLinkOwner, l);
        Remove(l->fLinkedTo, l);
        ++removals;
    }
};

void TGantLinkIndexFree::operator()(TGantLinkIndex* p) const { delete p; }

void TGantLinkListFree::operator()(TxoDataList* p) const {
    if (p) p->FreeWheneverPossible();
}

} // namespace xo

namespace {
// Far-off items give pixel positions near the ends of the int range; the connector's arithmetic
// is done wide and its points kept well inside it. Every segment but the head's is horizontal or
// vertical, so pulling a far point in does not change what shows in the view.
constexpr int64_t kFar = int64_t(1) << 28;
int Near(int64_t v) { return int(std::clamp<int64_t>(v, -kFar, kFar)); }

// A pen width the platform can draw in reasonable time.
int SanePenWidth(int w) { return std::clamp(w, 1, 256); }

bool IsNoRect(const TRect& r) { return r.Left == -1 && r.Top == -1 && r.Right == -1 && r.Bottom == -1; }

// The charts of the process (main thread only), so that an item's deletion reaches the links that
// other charts hold to it.
std::vector<TxoGant_ComBasic*>& Charts() {
    static auto* charts = new std::vector<TxoGant_ComBasic*>; // outlives charts freed at exit
    return *charts;
}
} // namespace

// ---- TxoDataEntity_Link ---------------------------------------------------------------------
TxoGant_ComBasic* TxoDataEntity_Link::Gant() const {
    TxoDataList* list = GetDataList();
    if (!list) return nullptr;
    auto* g = dynamic_cast<TxoGant_ComBasic*>(list->MiscObjectPointer());
    // Only links in the component's own list are indexed.
    return g && g->fLinksDataList.get() == list ? g : nullptr;
}

void TxoDataEntity_Link::SetLinkOwner(TxoDataEntity_Stint* Value) {
    if (Value == LinkOwner() && Value == fLinkOwner) return;
    TxoGant_ComBasic* g = Gant();
    if (g && g->fLinkIndex) g->fLinkIndex->Remove(fLinkOwner, this);
    fLinkOwner = Value;
    fLinkOwnerAlive.Watch(Value);
    if (g && g->fLinkIndex) g->fLinkIndex->Add(fLinkOwner, this);
}

void TxoDataEntity_Link::SetLinkedTo(TxoDataEntity_Stint* Value) {
    if (Value == LinkedTo() && Value == fLinkedTo) return;
    TxoGant_ComBasic* g = Gant();
    if (g && g->fLinkIndex) g->fLinkIndex->Remove(fLinkedTo, this);
    fLinkedTo = Value;
    fLinkedToAlive.Watch(Value);
    if (g && g->fLinkIndex) g->fLinkIndex->Add(fLinkedTo, this);
}

void TxoDataEntity_Link::SetStartFinishOption(TLinkStartFinishOption Value) {
    fStartFinishOption = Value;
    TxoDataEntity_Stint* owner = LinkOwner();
    if (!owner) return;
    if (TGantRow* row = owner->Row())
        if (TxoGant_ComBasic* g = row->Gant()) g->InvalidateGA();
}

// ---- The charts of the process --------------------------------------------------------------
void TxoGant_ComBasic::RegisterChart(bool on) {
    auto& charts = Charts();
    std::erase(charts, this);
    if (on) charts.push_back(this);
}

void TxoGant_ComBasic::DropLinksOfItemEverywhere(TxoDataEntity_Stint* theDataEntity) {
    if (!theDataEntity) return;
    DropAllLinks(theDataEntity);
    // Other charts' links to the item. Removing a link tells the application nothing, yet the
    // list is copied and each chart watched all the same.
    const std::vector<TxoGant_ComBasic*> charts = Charts();
    if (charts.size() < 2) return;
    xo::TWatch<TxoDataEntity> item(theDataEntity);
    for (TxoGant_ComBasic* c : charts) {
        if (c == this || !item) continue;
        if (std::find(Charts().begin(), Charts().end(), c) == Charts().end()) continue;
        if (!c->Destroying()) c->DropAllLinks(theDataEntity);
    }
}

// ---- The component's link list --------------------------------------------------------------
TxoDataList* TxoGant_ComBasic::CreateLinkList() {
    auto* l = new TxoDataList();
    l->AfterCreate(fLinkDataListController.get(), fClassOfDataEntity_Link);
    return l;
}

void TxoGant_ComBasic::EnsureLinkList() {
    if (fLinksDataList || Destroying()) return;
    if (!fLinkIndex) fLinkIndex.reset(new xo::TGantLinkIndex());
    if (!fLinkDataListController) {
        // The application sees no effect of the link list's notifications; inside, they keep
        // the index of links by item in step with the list.
        fLinkDataListController = std::make_unique<TxoListController>();
        TxoListController* c = fLinkDataListController.get();
        xo::TGantLinkIndex* index = fLinkIndex.get();
        auto add = [index](TxoDataEntity* e) {
            if (auto* l = dynamic_cast<TxoDataEntity_Link*>(e)) index->AddLink(l);
        };
        auto remove = [index](TxoDataEntity* e) {
            if (auto* l = dynamic_cast<TxoDataEntity_Link*>(e)) index->RemoveLink(l);
        };
        c->SetOnInsertItem(add);
        c->SetOnEnterOwnerAfterChange(add);
        c->SetOnDeleteItem(remove);
        c->SetOnLeaveOwnerBeforeChange(remove);
        c->SetOnBeforeCanEditItem([this](TxoDataEntity* e) { _OnBeforeCanEditItem_Link(e); });
    }
    TxoDataList* l = CreateLinkList();
    if (!l) return;
    l->SetMiscObjectPointer(this);
    fLinksDataList.reset(l);
    // Links a descendant's factory may have put in the list already.
    for (int i = 0; i < l->LoadedCount(); ++i)
        if (auto* link = dynamic_cast<TxoDataEntity_Link*>(l->GetLoaded(i))) fLinkIndex->AddLink(link);
}

TxoDataList* TxoGant_ComBasic::GetLinks() {
    EnsureLinkList();
    return fLinksDataList.get();
}

void TxoGant_ComBasic::SetClassOfDataEntity_Link(TxoDataEntityClass Value) {
    if (!Value.InheritsFrom(ClassOf<TxoDataEntity_Link>()))
        throw Exception("The class of links must be TxoDataEntity_Link or derive from it");
    fClassOfDataEntity_Link = Value;
    if (fLinksDataList) fLinksDataList->AfterCreate(fLinkDataListController.get(), Value);
}

void TxoGant_ComBasic::SetLinkShow(TLinkShow Value) {
    fLinkShow = Value;
    InvalidateGA();
}

TxoDataEntity_Link* TxoGant_ComBasic::AddLink() {
    TxoDataList* list = GetLinks();
    if (!list) return nullptr;
    auto* l = dynamic_cast<TxoDataEntity_Link*>(list->Add());
    if (!l) return nullptr;
    l->SetLinkStyle(fDefaultLinkStyle);
    l->SetLinkColor(fDefaultLinkColor);
    l->SetLinkPenWidth(FDefaultLinkPenWidth);
    return l;
}

void TxoGant_ComBasic::DropAllLinks(TxoDataEntity_Stint* theDataEntity) {
    if (!theDataEntity || !fLinksDataList || !fLinkIndex) return;
    // Last to first, as a walk of the whole list would delete them.
    std::vector<std::pair<int, TxoDataEntity_Link*>> doomed;
    fLinkIndex->byItem.ForEach(theDataEntity, [&](TxoDataEntity_Link* l) { doomed.emplace_back(0, l); });
    if (doomed.empty()) return;
    for (auto& d : doomed) d.first = fLinksDataList->IndexOf(d.second);
    std::sort(doomed.begin(), doomed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    TxoDataList* list = fLinksDataList.get();
    for (auto& d : doomed) {
        TxoDataEntity_Link* l = d.second;
        // Still in the list (IndexOf answers -1 otherwise) and still pointing at the item.
        if (list->IndexOf(l) < 0) continue;
        if (l->LinkOwner() == theDataEntity || l->LinkedTo() == theDataEntity) list->Remove(l);
    }
}

void TxoGant_ComBasic::_OnBeforeCanEditItem_Link(TxoDataEntity*) {}

// ---- Drawing --------------------------------------------------------------------------------
bool TxoGant_ComBasic::LinePassesThroughWindow(TxoDataEntity_Stint* first, TxoDataEntity_Stint* second) {
    if (!first || !second || !fDateScaler) return false;
    const TDateTime S = fDateScaler->Start(), E = fDateScaler->Stop();
    if (first->Stop() < S && second->Start() < S) return false;
    if (first->Stop() > E && second->Start() > E) return false;
    return true;
}

std::vector<TxoDataEntity_Link*> TxoGant_ComBasic::LinksToDraw() {
    std::vector<TxoDataEntity_Link*> out;
    TxoDataList* list = fLinksDataList.get();
    if (!list || list->Count() == 0) return out;
    if (fUseGridNotTree || !fLinkIndex || fLinkShow == lsAlways) {
        // Grid rows scrolled out of view still give a link an end at the view's edge, and a
        // link shown always may cross the view between two rows out of it: every link is a
        // candidate.
        out.reserve(size_t(list->Count()));
        for (int i = 0; i < list->Count(); ++i)
            if (auto* l = dynamic_cast<TxoDataEntity_Link*>(list->Items(i))) out.push_back(l);
        return out;
    }
    // Tree mode, an end in view required: only links with an end in a row on screen.
    if (fLinkIndex->byItem.Empty()) return out;
    for (TGantRow* row : fRowsOnScreen) {
        if (!row->fOnScreen || !row->fDataListList) continue;
        TxoDataList2lev* layers = row->fDataListList;
        for (int k = 0; k < layers->Count(); ++k) {
            TxoDataList* layer = layers->GetDataList(k);
            if (!layer) continue;
            for (int i = 0; i < layer->LoadedCount(); ++i) {
                auto* item = static_cast<TxoDataEntity_Stint*>(layer->GetLoaded(i));
                fLinkIndex->byItem.ForEach(item, [&](TxoDataEntity_Link* l) { out.push_back(l); });
            }
        }
    }
    // Drawn in list order, each once.
    std::vector<std::pair<int, TxoDataEntity_Link*>> keyed;
    keyed.reserve(out.size());
    for (TxoDataEntity_Link* l : out) keyed.emplace_back(l->ListIndex(), l);
    std::sort(keyed.begin(), keyed.end());
    keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
    out.clear();
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

bool TxoGant_ComBasic::RowShownForLinks(TGantRow* row) {
    if (!fUseGridNotTree) return row->GetVisible();
    // Grid mode: the node's visibility; a line scrolled out of view still gives an end.
    TxoDataEntity_GridTreeNode* node = row->GridTreeNode();
    return node && node->Visible() && node->IsVisible();
}

int TxoGant_ComBasic::GridLineOf(TGantRow* row) {
    if (!fGrid || !row || !row->GridTreeNode()) return -1;
    TAxisContentItem* line = row->GridTreeNode()->AxisContentItem();
    if (!line || line->AxisContentList() != fGrid->MainGrid()->AxisContentListY()) return -1;
    return line->ListIndex();
}

void TxoGant_ComBasic::RenderLinks() {
    if (!fLinksDataList || !fGA || !fDateScaler || Destroying()) return;
    TCanvas* canvas = fGA->OffscreenCanvas();
    const std::vector<TxoDataEntity_Link*> links = LinksToDraw();
    if (links.empty()) return;
    const TDateTime S = fDateScaler->Start(), E = fDateScaler->Stop();
    const int height = fGA->IsPrinting() ? int(Round(std::clamp(fGA->Height() * fGA->Scaley(), 0.0, 1e9))) : fGA->Height();
    const uint64_t removals = fLinkIndex ? fLinkIndex->removals : 0;
    canvas->Pen()->SetMode(pmCopy);
    canvas->Pen()->SetStyle(psSolid);
    for (TxoDataEntity_Link* link : links) {
        // A draw hook removed links: the rest of the candidates may be gone.
        if (fLinkIndex && fLinkIndex->removals != removals) break;
        TxoDataEntity_Stint* owner = link->LinkOwner();
        TxoDataEntity_Stint* target = link->LinkedTo();
        if (!owner || !target) continue;
        TGantRow* rowA = owner->Row();
        TGantRow* rowB = target->Row();
        if (!rowA || !rowB || !RowShownForLinks(rowA) || !RowShownForLinks(rowB)) continue;
        if (!LinePassesThroughWindow(owner, target)) continue;

        TRect A = RectFromDataEntity(owner);
        TRect B = RectFromDataEntity(target);
        // Grid lines scrolled out of view: the end stands in just above or just below the area,
        // at its times, so that the connector runs towards the edge it lies beyond.
        if (fUseGridNotTree) {
            const int lineA = GridLineOf(rowA), lineB = GridLineOf(rowB);
            if (lineA >= 0 && lineB >= 0) {
                const int top = fGrid->MainGrid()->Top();
                auto standIn = [&](TxoDataEntity_Stint* item, int line, int otherLine) {
                    const bool above = line < top || (line == top && !(otherLine < line));
                    const int y = above ? -10 : height + 10;
                    return TRect(Near(fDateScaler->DateToPixel(item->Start())), y,
                                 Near(fDateScaler->DateToPixel(item->Stop())), y);
                };
                if (A.Top == -1) A = standIn(owner, lineA, lineB);
                if (B.Top == -1) B = standIn(target, lineB, lineA);
            }
        }
        const bool hasA = !IsNoRect(A), hasB = !IsNoRect(B);
        // The tree gives rows scrolled out of view their positions too: an end is in view when
        // its band overlaps the area, not merely when it has a rectangle.
        bool visA = hasA && A.Bottom > 0 && A.Top < height, visB = hasB && B.Bottom > 0 && B.Top < height;
        if (owner->Start() > E || owner->Stop() < S) visA = false;
        if (target->Start() > E || target->Stop() < S) visB = false;

        // An end without a rectangle is put beside the other end, so that the connector still
        // runs towards the edge of the view.
        if (!hasA && hasB) {
            const int64_t w = int64_t(B.Right) - B.Left;
            A = TRect(Near(int64_t(B.Right) + 10), B.Top, Near(int64_t(B.Right) + 10 + w), B.Bottom);
        }
        if (!hasB && hasA) {
            const int64_t w = int64_t(A.Right) - A.Left;
            B = TRect(Near(int64_t(A.Left) - 10 - w), A.Top, Near(int64_t(A.Left) - 10), A.Bottom);
        }

        bool shown = false;
        switch (fLinkShow) {
        case lsOneEndVisible: shown = visA || visB; break;
        case lsBothEndsVisible: shown = visA && visB; break;
        case lsAlways: shown = hasA || hasB; break;
        }
        if (!shown) continue;
        // Both ends wholly above the area, or both below: nothing of the connector can show.
        const int64_t reach = 16 + int64_t(SanePenWidth(link->LinkPenWidth()));
        if (int64_t(std::max(A.Bottom, B.Bottom)) + reach < 0 || int64_t(std::min(A.Top, B.Top)) - reach > height)
            continue;

        int64_t ay = int64_t(A.Top) + (int64_t(A.Bottom) - A.Top) / 2;
        int64_t ax = int64_t(A.Left) + (int64_t(A.Right) - A.Left) / 2;
        int64_t bx = int64_t(B.Left) + (int64_t(B.Right) - B.Left) / 2;
        TLinkStyle s = link->LinkStyle();
        if (rowA == rowB) s = tlsDefault;
        int64_t by = s == tlsMSProject ? (A.Top < B.Top ? B.Top : B.Bottom)
                                       : int64_t(B.Top) + (int64_t(B.Bottom) - B.Top) / 2;
        int adj = 0;
        switch (link->StartFinishOption()) {
        case tlsfNormal:
            if (ax < bx) {
                ax = A.Right, bx = B.Left, adj = 3;
            } else {
                ax = A.Left, bx = B.Right, adj = -3;
            }
            break;
        case tlsfSS:
            ax = A.Left, bx = B.Left, adj = 0;
            by = int64_t(B.Top) + (int64_t(B.Bottom) - B.Top) / 2;
            break;
        case tlsfSF: ax = A.Left, bx = B.Right, adj = -3; break;
        case tlsfFS: ax = A.Right, bx = B.Left, adj = 3; break;
        case tlsfFF: ax = A.Right, bx = B.Right, adj = -3; break;
        }
        if (s == tlsMSProject) bx += adj;
        const TPoint P(Near(ax), Near(ay)), Q(Near(bx), Near(by));
        if (link->LinkStyle() == tlsUserDraw) {
            if (fOnUserDrawLinks) {
                fLinksDrawn = true;
                xo::TGantAlive alive(this);
                fOnUserDrawLinks(this, link, canvas, P, Q);
                if (!alive) return;
            }
            continue;
        }
        fRecordLinkLines = true;
        DrawLink(P, Q, canvas, s, link->LinkColor(), link->LinkPenWidth(), link);
        fRecordLinkLines = false;
        fLinksDrawn = true;
    }
}

void TxoGant_ComBasic::DrawLink(TPoint theStartPoint, TPoint theStopPoint, TCanvas* theCanvas, TLinkStyle theLinkStyle,
                                TColor theLinkColor, int theLinkPenWidth, TxoDataEntity_Link* aDataEntity_Link) {
    if (!theCanvas) return;
    TPen* pen = theCanvas->Pen();
    const int oldWidth = pen->Width();
    struct Restore {
        TPen* pen;
        int width;
        ~Restore() { pen->SetWidth(width); }
    } restore{pen, oldWidth};
    pen->SetColor(theLinkColor);
    pen->SetWidth(SanePenWidth(theLinkPenWidth));
    const int64_t px = Near(theStartPoint.X), py = Near(theStartPoint.Y);
    const int64_t qx = Near(theStopPoint.X), qy = Near(theStopPoint.Y);
    theCanvas->MoveTo(int(px), int(py));

    int ah = 3, av = 3, gap = 7, dir = 1;
    if (fGA && fGA->IsPrinting()) {
        const double sx = std::clamp(fGA->PrintScalex(), 0.0, 1000.0), sy = std::clamp(fGA->PrintScaley(), 0.0, 1000.0);
        ah = int(Round(3 * sx));
        av = int(Round(3 * sy));
        gap = int(Round(7 * sx));
    }
    int64_t ex = qx, ey = qy;
    // The connector's lines, kept for the texts drawn after the links (each as the rectangle
    // its pen covers).
    const int half = SanePenWidth(theLinkPenWidth) / 2 + 1;
    int64_t cx = px, cy = py;
    auto lineTo = [&](int64_t x, int64_t y) {
        theCanvas->LineTo(Near(x), Near(y));
        if (fRecordLinkLines)
            fLinkLines.push_back(TRect(Near(std::min(cx, x) - half), Near(std::min(cy, y) - half),
                                       Near(std::max(cx, x) + half), Near(std::max(cy, y) + half)));
        cx = x;
        cy = y;
    };
    enum { kOpen, kFilled } head;
    if (aDataEntity_Link && aDataEntity_Link->StartFinishOption() == tlsfSS) {
        // Start to start: round the left of both starts.
        const int64_t xg = std::min(px, qx) - gap;
        lineTo(xg, py);
        lineTo(xg, qy);
        lineTo(qx, qy);
        head = kOpen;
    } else if (theLinkStyle == tlsDefault) {
        if (px > qx) dir = -1;
        ex = qx - dir;
        const int64_t mx = px + (ex - px) / 2;
        lineTo(mx, py);
        lineTo(mx, qy);
        lineTo(ex, qy);
        head = kOpen;
    } else if (theLinkStyle == tlsMSProject) {
        if (py < qy) dir = -1; // the target is below: drop onto its top edge
        ex = px < qx ? qx + av : qx - av;
        ey = qy + dir;
        lineTo(ex, py);
        lineTo(ex, ey + int64_t(av) * dir);
        head = kFilled;
    } else {
        return;
    }

    const TRect clip = theCanvas->ClipRect();
    if (ex < clip.Left || ex > clip.Right || ey < clip.Top || ey > clip.Bottom) return;
    xo::TSmoothEdges smooth(theCanvas); // the head's slants at the screen's resolution
    if (head == kOpen) {
        const int64_t bx = ex - int64_t(ah) * dir;
        lineTo(bx, ey - ah);
        lineTo(bx, ey + ah);
        lineTo(ex, ey);
    } else {
        TBrush* brush = theCanvas->Brush();
        const TColor oldColor = brush->Color();
        brush->SetColor(theLinkColor);
        const int y2 = Near(ey + int64_t(av) * dir);
        const TPoint pts[3] = {TPoint(int(ex), int(ey)), TPoint(Near(ex - av), y2), TPoint(Near(ex + av), y2)};
        theCanvas->Polygon(pts, 3);
        brush->SetColor(oldColor);
    }
}
