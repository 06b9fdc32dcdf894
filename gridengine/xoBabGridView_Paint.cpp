// The grid view's cell renderer: fills, texts, check boxes, icons, tree buttons and lines, the
// sort symbol, grid lines and focus rectangles, and the measuring of wrapped text.
#include "gridengine/xoBabGridView.h"

#include "platform/plGraphics.h"

#include <algorithm>
#include <cmath>

namespace {
// Format bits that GetFlags combines and passes to TCanvas::TextRect; _OnMeasureHeight adds
// kDT_CALCRECT so that TextRect measures the text instead of drawing it.
constexpr uint32_t kDT_CENTER = 0x1, kDT_RIGHT = 0x2, kDT_VCENTER = 0x4, kDT_WORDBREAK = 0x10, kDT_NOPREFIX = 0x800,
                   kDT_END_ELLIPSIS = 0x8000, kDT_CALCRECT = 0x400;
// All -1 marks a section that is absent: no button or no icon.
const TRect kNoRect(-1, -1, -1, -1);

// A positive d moves every edge inward by d, and a negative d grows the rect, as
// LayoutPropertyLines does with -1 to frame the text section.
TRect Shrunk(const TRect& r, int d) { return TRect(r.Left + d, r.Top + d, r.Right - d, r.Bottom - d); }
} // namespace

bool TBabGridView_Custom::HasFocusNow() {
    return Focused();
}

// On paper selection is white. On screen a focused view uses clHighlight, and an unfocused one
// uses clBtnFace. OnDrawBabCell switches to the highlight text colour only for clHighlight.
TColor TBabGridView_Custom::GetHighLightColor() {
    if (IsPrinting()) return clWhite;
    return HasFocusNow() ? clHighlight : clBtnFace;
}

bool TBabGridView_Custom::CellHasButton(TBabCell* cell) {
    // False for a null cell or when no handler is set; otherwise the handler's answer, obtained
    // through Ask.
    return cell && fOnCellHasButton && Ask(false, [&] { return fOnCellHasButton(this, cell); });
}

// kDT_NOPREFIX is in every result. The layout's own Flags are kept, and the alignment, wrap and
// ellipsis switches are OR'd on top of them.
uint32_t TBabGridView_Custom::GetFlags(TBabCell* cell) {
    TLayoutProp* l = cell ? cell->LayoutProp() : nullptr;
    if (!l) return kDT_NOPREFIX;
    uint32_t f = l->Flags | kDT_NOPREFIX;
    if (l->WrapTextAndFit) f |= kDT_WORDBREAK;
    if (l->HorzAlignRight) f |= kDT_RIGHT;
    if (l->HorzAlignCenter) f |= kDT_CENTER;
    if (l->VertAlignCenter) f |= kDT_VCENTER;
    if (l->EndEllipsis) f |= kDT_END_ELLIPSIS;
    return f;
}

void TBabGridView_Custom::PreDrawGetStringAndSetAttributes(TBabCell* cell, String& text, bool& checked, bool& isString) {
    // The handler runs before the cell data is read, so anything it changes is what gets drawn.
    if (fOnBeforeRenderCell) Raise([&] { fOnBeforeRenderCell(this, cell); });
    isString = true;
    checked = false;
    // Only simple string data yields text. Any other data kind draws as an empty string.
    auto* d = dynamic_cast<TBabSimpleCellStringData*>(cell->BabCellData());
    if (!d) {
        text.clear();
        return;
    }
    text = d->Value();
    // Boolean data is drawn as a check box instead of text. It is checked when the value reads
    // TRUE in any letter case, so "true" and "True" both check it.
    if (d->IsBoolean()) {
        isString = false;
        checked = AnsiUpperCase(text) == "TRUE";
    }
}

// Clears the three outputs, then fills them for plain cells only. It sets the offscreen canvas's
// pen, brush and font from the cell's layout, or to black on clWindow (clBtnFace for fixed cells)
// when there is no layout.
void TBabGridView_Custom::SetRenderAttributes(TBabCell* cell, TBabDrawStateSet state, String& text, bool& checked,
                                              bool& isString) {
    (void)state;
    text.clear();
    checked = false;
    isString = true;
    if (!cell->AsGridCell()) PreDrawGetStringAndSetAttributes(cell, text, checked, isString);
    TCanvas* c = OffscreenCanvas();
    TLayoutProp* l = cell->LayoutProp();
    if (l) {
        if (!cell->AsGridCell()) c->Font()->SetColor(l->FontColor);
        // The font is rebuilt only when the layout differs from the one used last, which saves
        // work across runs of cells sharing one layout. When printing it is rebuilt every time,
        // because PrintResizeFont rescales it each time.
        if (l != fLastSeenLayoutProp || IsPrinting()) {
            // Rebuilding or copying the font would drop the colour set just above, so the colour
            // is saved and put back afterwards.
            const TColor keep = c->Font()->Color();
            if (l->UseFontInfo) {
                if (!l->FontName.empty()) c->Font()->SetName(l->FontName);
                if (l->FontSize > 0) c->Font()->SetSize(l->FontSize);
                c->Font()->SetStyle(l->FontStyle);
            } else {
                c->SetFont(Font());
            }
            c->Font()->SetColor(keep);
            ++fFontChanges;
            if (IsPrinting()) PrintResizeFont();
        }
        c->Pen()->SetColor(l->FrontColor);
        c->Brush()->SetColor(l->BackColor);
    } else {
        c->Pen()->SetColor(clBlack);
        c->Font()->SetColor(clBlack);
        c->Brush()->SetColor(cell->IsFixed() ? clBtnFace : clWindow);
    }
    c->Brush()->SetStyle(bsSolid);
    fLastSeenLayoutProp = l;
    if (!cell->AsGridCell()) PostDrawGetStringAndSetAttributes(cell, text, checked, isString);
}

void TBabGridView_Custom::OnCellRectTampering(TBabGridCell*, TBabCell* cell, TRect& rect) {
    if (cell && !cell->AsGridCell() && CellHasButton(cell)) {
        // Widened to 64 bits and clamped so the product cannot overflow. The left edge never
        // passes the right edge. For example, an inset of 2 moves Left 30 pixels to the right.
        const int64_t inset = int64_t(std::clamp(CellInset(cell), 0, 100000)) * 15;
        rect.Left = int(std::min<int64_t>(rect.Left + inset, rect.Right));
    }
}

void TBabGridView_Custom::_OnScaleRect(TRect& rect) {
    // Only printing scales. Each edge is multiplied and rounded separately; for example, with sx
    // 2.5 a Left of 10 becomes 25.
    if (!IsPrinting()) return;
    const double sx = PrintScalex(), sy = PrintScaley();
    rect = TRect(int(std::lround(rect.Left * sx)), int(std::lround(rect.Top * sy)), int(std::lround(rect.Right * sx)),
                 int(std::lround(rect.Bottom * sy)));
}

// Splits rect from left to right into a button section, an icon section and the text section. The
// button takes 15 pixels plus a 1-pixel gap, and the icon takes the image width plus 1. The rest,
// shrunk by 1, is the text section. For example, with rect 0..100, a button and a 16-wide icon,
// the icon starts at 16, the rest starts at 33, and the text spans 34..99. Every section is
// clamped to Right.
void TBabGridView_Custom::DivideTheRectIntoSections(TBabCell* cell, TBabDrawStateSet state, bool doDraw, const TRect& rect,
                                                    TRect& buttonRect, TRect& iconRect, TRect& textRect) {
    (void)state;
    buttonRect = kNoRect;
    iconRect = kNoRect;
    TRect rest = rect;
    if (!cell->IsFixed() && CellHasButton(cell) && !IsPrinting()) {
        // Only drawing passes register the cell. DrawButtonsAndLines later draws buttons and tree
        // lines for exactly these cells, while measuring passes (doDraw false) leave the list
        // alone.
        if (doDraw) fCellsThatNeedButtonsAndLines.push_back(cell);
        buttonRect = TRect(rest.Left, rest.Top, std::min(rest.Left + 15, rest.Right), rest.Bottom);
        rest.Left = std::min(rest.Left + 16, rest.Right);
    }
    if (fImageList && CellHasIcon(cell)) {
        int w = fImageList->Width();
        if (IsPrinting()) w = int(std::lround(w * PrintScalex()));
        iconRect = TRect(rest.Left, rest.Top, std::min(rest.Left + w, rest.Right), rest.Bottom);
        if (doDraw) fImageList->Draw(OffscreenCanvas(), iconRect.Left, iconRect.Top, CellIconIndex(cell), true);
        rest.Left = std::min(rest.Left + w + 1, rest.Right);
    }
    textRect = Shrunk(rest, 1);
}

void TBabGridView_Custom::OnDrawBabCell(const TRect& rect, TBabCell* cell, TBabDrawStateSet state) {
    if (!cell || (IsPrinting() && !AssignedPrintingCanvas())) return;
    TCanvas* c = OffscreenCanvas();
    const TRect inner = Shrunk(rect, 1);
    const bool fixed = state.Contains(babFixed);
    const bool selected = state.Contains(babSelected);
    // Fixed cells get a raised bevel: highlight along the top and left edges, shadow along the
    // bottom and right.
    if (fixed) {
        TLayoutProp* l = cell->LayoutProp();
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(l ? l->BackColor : clBtnFace);
        c->FillRect(rect);
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(clBtnHighlight);
        c->MoveTo(inner.Right, inner.Top);
        c->LineTo(inner.Left, inner.Top);
        c->LineTo(inner.Left, inner.Bottom);
        c->Pen()->SetColor(clBtnShadow);
        c->LineTo(inner.Right, inner.Bottom);
        c->LineTo(inner.Right, inner.Top);
    }
    if (!cell->AsGridCell()) {
        const TRect v = cell->VisibleRect_Untampered();
        // Built from the untampered visible rect, so the background also covers any area that
        // OnCellRectTampering cut off for the button.
        TRect F(v.Left + 1, v.Top + 1, v.Right, v.Bottom + 1);
        String text;
        bool checked = false, isString = true;
        SetRenderAttributes(cell, state, text, checked, isString);
        const bool nested = cell->getGridCell() && cell->getGridCell() != MainGrid();
        if (!selected || fixed || IsPrinting()) {
            if (!fixed) {
                TRect f = F;
                // A cell inside a nested grid fills one pixel higher.
                if (nested) f.Top -= 1;
                c->FillRect(f);
            }
        } else {
            // The plain background is filled first. The highlight is then filled one pixel higher,
            // leaving the plain background visible in the bottom row.
            c->FillRect(F);
            const TColor hl = GetHighLightColor();
            c->Brush()->SetColor(hl);
            if (hl == clHighlight) c->Font()->SetColor(clHighlightText);
            c->FillRect(TRect(F.Left, F.Top - 1, F.Right, F.Bottom - 1));
        }
        TRect b, i, t;
        DivideTheRectIntoSections(cell, state, true, inner, b, i, t);
        bool aDefaultDraw = true;
        // The handler may redraw the cell itself and set aDefaultDraw to false to suppress the
        // text or check box. It receives t, the text section.
        if (fOnUserRenderCell)
            Raise([&] { fOnUserRenderCell(this, c, cell, text, checked, isString, state, t, aDefaultDraw); });
        if (aDefaultDraw) {
            if (isString) {
                if (!text.empty() && t.Width() > 0 && t.Height() > 0) {
                    c->Brush()->SetStyle(bsClear);
                    TRect tr = t;
                    c->TextRect(tr, text, GetFlags(cell));
                    c->Brush()->SetStyle(bsSolid);
                }
            } else {
                DrawCheckBox(c, t, checked);
            }
        }
        // The sort symbol is drawn after the content, at the right end of the text section.
        if (cell == fCurrentSortCol) DrawSortingSymbol(cell, fCurrentSortUpNotDown, t);
    } else {
        TLayoutProp* l = cell->LayoutProp();
        if (l) {
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(l->BackColor);
            c->FillRect(TRect(rect.Left, rect.Top + 1, rect.Right, rect.Bottom));
        }
        if (selected && !fixed) {
            TBabGridCell* g = cell->AsGridCell();
            // When both axes of a nested grid have items, the brush is not switched to the
            // highlight colour, so the fill uses the brush left by the layout's back colour.
            const bool both = g->AxisContentListX()->Count() > 0 && g->AxisContentListY()->Count() > 0;
            if (!both) c->Brush()->SetColor(GetHighLightColor());
            c->FillRect(TRect(inner.Left, inner.Top, inner.Right + 1, inner.Bottom + 1));
        }
    }
    DoLines(rect, cell, state);
    // Only the focused cell of its own grid gets the frame, and never the main grid itself. For
    // plain cells the frame extends 2 pixels beyond the inner rect.
    if (HasFocusNow() && !IsPrinting() && fFocusRect_Cell && cell != MainGrid() && cell->getGridCell() &&
        cell->getGridCell()->FocusedCell() == cell) {
        if (!cell->AsGridCell())
            DrawFocusRect(TRect(inner.Left - 2, inner.Top - 2, inner.Right + 2, inner.Bottom + 2));
        else
            DrawFocusRect(TRect(inner.Left, inner.Top, inner.Right + 1, inner.Bottom + 1));
    }
}

void TBabGridView_Custom::DoLines(const TRect& rect, TBabCell* cell, TBabDrawStateSet state) {
    // Fixed cells are skipped, since they already have their bevel. A layout with FrameOptionsUse
    // gets its own frame lines, and every other cell gets the default lines.
    if (!cell || state.Contains(babFixed) || cell->IsFixed()) return;
    TLayoutProp* l = cell->LayoutProp();
    if (l && l->FrameOptionsUse)
        LayoutPropertyLines(rect, cell);
    else
        DefaultLines(rect, cell);
}

void TBabGridView_Custom::DefaultLines(const TRect& rect, TBabCell* cell) {
    TCanvas* c = OffscreenCanvas();
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(clBtnFace);
    // A plain cell draws only its right edge. A grid cell draws its left, bottom and right edges.
    if (!cell->AsGridCell()) {
        c->MoveTo(rect.Right, rect.Top);
        c->LineTo(rect.Right, rect.Bottom);
        TBabGridCell* parent = cell->getGridCell();
        // After a cell inside a nested grid, the enclosing grid's lines are drawn again. The
        // recursion climbs until it reaches the main grid or a cell without a parent.
        if (parent && parent != MainGrid()) DoLines(parent->getVisibleRect(), parent, {});
    } else {
        c->MoveTo(rect.Left, rect.Top);
        c->LineTo(rect.Left, rect.Bottom - 1);
        c->LineTo(rect.Right, rect.Bottom - 1);
        c->LineTo(rect.Right, rect.Top);
    }
}

void TBabGridView_Custom::LayoutPropertyLines(const TRect& rect, TBabCell* cell) {
    TCanvas* c = OffscreenCanvas();
    TLayoutProp* l = cell->LayoutProp();
    TRect fr = rect;
    if (!cell->AsGridCell()) {
        TRect b, i, t;
        // For plain cells the frame surrounds only the text section, grown by 1, so the button and
        // icon sections stay outside it.
        DivideTheRectIntoSections(cell, {}, false, Shrunk(rect, 1), b, i, t);
        fr = Shrunk(t, -1);
    }
    for (TFrameOption side : {foLeft, foRight, foTop, foBottom}) {
        if (!l->FrameOptions.Contains(side)) continue;
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(l->FrameColor);
        TPoint a, z;
        switch (side) {
        case foLeft: a = TPoint(fr.Left, fr.Top); z = TPoint(fr.Left, fr.Bottom); break;
        case foRight: a = TPoint(fr.Right, fr.Top); z = TPoint(fr.Right, fr.Bottom); break;
        case foTop: a = TPoint(fr.Left, fr.Top); z = TPoint(fr.Right, fr.Top); break;
        case foBottom: a = TPoint(fr.Left, fr.Bottom); z = TPoint(fr.Right, fr.Bottom); break;
        }
        if (l->OnFrameLineDraw) {
            // doDefault starts false, so a hook that does not set it replaces the line entirely.
            bool doDefault = false;
            l->OnFrameLineDraw(l, side, cell, fr, a, z, doDefault, c);
            if (!doDefault) continue;
        }
        c->MoveTo(a.X, a.Y);
        c->LineTo(z.X, z.Y);
        if (l->FrameKind == fk3d) {
            const TColor base = ColorToRGB(l->FrameColor);
            // The second line is drawn one pixel left of a vertical side, or one pixel above a
            // horizontal side. Its colour is base plus a quarter of base as one number, capped at
            // 0xFFFFFF; for example, 128 becomes 160.
            c->Pen()->SetColor(TColor(std::min<int64_t>(int64_t(base) + std::llround(base / 4.0), 0xFFFFFF)));
            const bool vertical = side == foLeft || side == foRight;
            const int dx = vertical ? -1 : 0, dy = vertical ? 0 : -1;
            c->MoveTo(a.X + dx, a.Y + dy);
            c->LineTo(z.X + dx, z.Y + dy);
        }
    }
    TBabGridCell* parent = cell->getGridCell();
    if (parent && parent != MainGrid()) DoLines(parent->getVisibleRect(), parent, {});
}

TRect TBabGridView_Custom::GetButtonDrawRect(TBabCell* cell) {
    if (!cell || !CellHasButton(cell) || cell->IsFixed()) return kNoRect;
    const TRect v = cell->getVisibleRect();
    // A visible rect with both horizontal edges negative means the cell is not on screen.
    if (v.Left < 0 && v.Right < 0) return kNoRect;
    const TRect inner = Shrunk(v, 1);
    // Same 15-pixel button section as DivideTheRectIntoSections produces from the inner rect.
    return TRect(inner.Left, inner.Top, std::min(inner.Left + 15, inner.Right), inner.Bottom);
}

// Must run after the cells are drawn, because it walks the cells that drawing registered in
// fCellsThatNeedButtonsAndLines. All lines are drawn before any button, so the buttons cover the
// line ends.
void TBabGridView_Custom::DrawButtonsAndLines() {
    TCanvas* c = OffscreenCanvas();
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(clSilver);
    auto registered = [this](TBabCell* x) {
        return x && std::find(fCellsThatNeedButtonsAndLines.begin(), fCellsThatNeedButtonsAndLines.end(), x) !=
                        fCellsThatNeedButtonsAndLines.end();
    };
    if (fShowLinesTree) {
        for (TBabCell* cell : fCellsThatNeedButtonsAndLines) {
            const TRect B = GetButtonDrawRect(cell);
            TBabCell* parent = GetParentButtonCell(cell);
            TPoint P;
            // A line normally starts at the parent's button. A root cell's line starts at the top
            // of its grid's draw rect instead, or, when the grid has fixed rows, at the button
            // area of the first loaded column in the last fixed row.
            if (registered(parent)) {
                P = GetMiddleOfButton(GetButtonDrawRect(parent));
            } else {
                TBabGridCell* g = cell->getGridCell();
                P.Y = g->DrawRect().Top;
                if (g->FixedRows() > 0) {
                    TAxisContentList* y = g->AxisContentListY();
                    TAxisContentList* x = g->AxisContentListX();
                    if (x->LoadedCount() > 0) {
                        TBabCell* hc = g->CellMatris()->LoadedCell(0, y->IndexConvert_RealToLoaded(g->FixedRows() - 1));
                        if (hc) {
                            const TRect hv = Shrunk(hc->getVisibleRect(), 1);
                            P = GetMiddleOfButton(TRect(hv.Left, hv.Top, hv.Left + 15, hv.Bottom));
                        }
                    }
                }
            }
            const TPoint M = GetMiddleOfButton(B);
            // Vertical line from 8 pixels below the start point down to this button's middle, then
            // 10 pixels to the right.
            c->MoveTo(M.X, P.Y + 8);
            c->LineTo(M.X, M.Y);
            c->LineTo(M.X + 10, M.Y);
        }
    }
    c->Pen()->SetColor(clBlack);
    for (TBabCell* cell : fCellsThatNeedButtonsAndLines) RenderButton(cell, GetButtonDrawRect(cell));
}

void TBabGridView_Custom::RenderButton(TBabCell* cell, const TRect& B) {
    TCanvas* c = OffscreenCanvas();
    // A handler replaces the default button drawing completely.
    if (fOnRenderButton) {
        Raise([&] { fOnRenderButton(this, c, cell, B); });
        return;
    }
    // Terminal cells, and cells whose children are all hidden, get no button.
    if (IsButtonTerminal(cell) || !ButtonHasNonHiddenChildren(cell)) return;
    const TRect box = GetButtonRectFromButtonDrawRect(B);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(box);
    c->Brush()->SetColor(clGray);
    c->FrameRect(box);
    c->Pen()->SetColor(clBlack);
    // The horizontal minus bar is always drawn. The vertical bar is added only while the cell is
    // collapsed, turning it into a plus.
    c->MoveTo(B.Left + 4, B.Top + 8);
    c->LineTo(B.Left + 9, B.Top + 8);
    if (!IsButtonExpanded(cell)) {
        c->MoveTo(B.Left + 6, B.Top + 6);
        c->LineTo(B.Left + 6, B.Top + 11);
    }
}

void TBabGridView_Custom::DrawCheckBox(TCanvas* canvas, const TRect& rect, bool checked) {
    canvas->Brush()->SetStyle(bsSolid);
    // The whole section is first filled with the current brush, which is the cell background. The
    // 11 by 11 box then sits 1 pixel in from the left and 3 down from the top.
    canvas->FillRect(rect);
    const TPoint b(rect.Left + 1, rect.Top + 3);
    canvas->Brush()->SetColor(clWindow);
    canvas->FillRect(TRect(b.X, b.Y, b.X + 11, b.Y + 11));
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    // A sunken bevel: dark on the top and left, light on the bottom and right, plus a second dark
    // line just inside the top and left.
    canvas->Pen()->SetColor(cl3DDkShadow);
    canvas->MoveTo(b.X + 11, b.Y);
    canvas->LineTo(b.X, b.Y);
    canvas->LineTo(b.X, b.Y + 11);
    canvas->Pen()->SetColor(cl3DLight);
    canvas->LineTo(b.X + 11, b.Y + 11);
    canvas->LineTo(b.X + 11, b.Y);
    canvas->Pen()->SetColor(cl3DDkShadow);
    canvas->MoveTo(b.X + 10, b.Y + 1);
    canvas->LineTo(b.X + 1, b.Y + 1);
    canvas->LineTo(b.X + 1, b.Y + 11);
    if (checked) {
        // When checked, the tick is drawn as six short black strokes, each given as offsets from o
        // in the table below.
        const TPoint o(rect.Left + 3, rect.Top + 5);
        canvas->Pen()->SetColor(clBlack);
        const int strokes[6][4] = {{1, 3, 5, 7}, {1, 4, 4, 7}, {1, 5, 4, 8}, {7, 1, 3, 5}, {7, 2, 3, 6}, {7, 3, 3, 7}};
        for (const auto& s : strokes) {
            canvas->MoveTo(o.X + s[0], o.Y + s[1]);
            canvas->LineTo(o.X + s[2], o.Y + s[3]);
        }
    }
}

void TBabGridView_Custom::DrawSortingSymbol(TBabCell*, bool upNotDown, const TRect& rect) {
    TCanvas* c = OffscreenCanvas();
    // A two-tone triangle ending 3 pixels before rect.Right and spanning 3 pixels above and below
    // the vertical middle. For example, Top 0 and Bottom 20 give a middle of 10, so y runs from 7
    // to 13.
    const int x = rect.Right, m = rect.Top + (rect.Bottom - rect.Top) / 2;
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    if (upNotDown) {
        c->Pen()->SetColor(cl3DDkShadow);
        c->MoveTo(x - 3, m - 3);
        c->LineTo(x - 10, m - 3);
        c->LineTo(x - 7, m + 3);
        c->Pen()->SetColor(clWhite);
        c->MoveTo(x - 6, m + 3);
        c->LineTo(x - 3, m - 3);
    } else {
        c->Pen()->SetColor(clWhite);
        c->MoveTo(x - 10, m + 3);
        c->LineTo(x - 3, m + 3);
        c->LineTo(x - 6, m - 3);
        c->Pen()->SetColor(cl3DDkShadow);
        c->MoveTo(x - 7, m - 3);
        c->LineTo(x - 10, m + 3);
    }
}

void TBabGridView_Custom::DrawFocusRect(const TRect& rect) {
    TCanvas* c = OffscreenCanvas();
    // Resets the canvas's text colours before the inverting frame, off the visible area.
    c->Brush()->SetColor(clBtnHighlight);
    c->Font()->SetColor(clBlack);
    c->TextOut(-10, -10, "**");
    c->DrawFocusRect(rect);
}

void TBabGridView_Custom::_OnMeasureHeight(TBabGridCell*, TBabCell* cell, int& height) {
    // Only layouts with WrapTextAndFit change the height. Otherwise, or during destruction, the
    // caller's value is left untouched.
    if (fDestroying || !cell) return;
    TLayoutProp* l = cell->LayoutProp();
    if (!l || !l->WrapTextAndFit) return;
    TAxisContentItem* col = cell->AxisContentItemX();
    TAxisContentItem* row = cell->AxisContentItemY();
    if (!col || !row) return;
    const int width = GetWidthOffAxisContentItemForHeightCalculation(cell->getGridCell(), col);
    TRect r(0, 0, width, row->CalculatedSize());
    // When printing, the rect is first scaled to printer units, so the text is measured in the
    // printer font.
    _OnScaleRect(r);
    String text;
    bool checked = false, isString = true;
    TLayoutProp* keep = fLastSeenLayoutProp;
    SetRenderAttributes(cell, {}, text, checked, isString);
    // SetRenderAttributes changed the canvas font and recorded l as last seen. The cache keeps l
    // only if it was already l, and is cleared otherwise. This forces the next draw to apply its
    // own font again.
    fLastSeenLayoutProp = keep == l ? l : nullptr;
    const uint32_t format = GetFlags(cell);
    // Repeats the insets used when drawing: shrink by 1, the button inset, then the button and
    // icon sections. This keeps the measured text width equal to the drawn width.
    r = Shrunk(r, 1);
    OnCellRectTampering(cell->getGridCell(), cell, r);
    TRect b, i, t;
    DivideTheRectIntoSections(cell, {}, false, r, b, i, t);
    // Keeps the width at least 1, so that wrapping has room for at least one character per line.
    t.Right = std::max(t.Right, t.Left + 1);
    // Measured text height plus 3. When printing, the result is divided back to screen units. For
    // example, 26 pixels of text with MinHeight 18 gives a height of 29.
    int h = OffscreenCanvas()->TextRect(t, text, format | kDT_CALCRECT) + 3;
    if (IsPrinting()) h = int(std::lround(h / PrintScaley()));
    height = std::max(l->MinHeight, h);
}
