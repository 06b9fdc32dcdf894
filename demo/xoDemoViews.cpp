// The demo's controls: painting and input handling on the platform layer.
#include "demo/xoDemoViews.h"

#include "demo/xoDemoForms.h"

#include "gantt/xoGant.h"
#include "platform/plDateUtils.h"
#include "platform/plDisplay.h"
#include "scaler/xoScaler.h"

#include <algorithm>
#include <cstdio>

namespace {

// The fill of the About view's left-hand stripe.
constexpr TColor kTaskFill = RGB(0x4A, 0x86, 0xC8);

// Draws one line of text vertically centred in r, with & shown as written. The rectangle is copied
// because DrawText takes a rectangle it may change.
void TextLine(TCanvas* c, const TRect& r, const String& s, uint32_t flags) {
    TRect t = r;
    DrawText(c->Handle(), s, -1, t, flags | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}


} // namespace

// ---- TDemoButton ----------------------------------------------------------------------------
TDemoButton::TDemoButton(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clBtnFace);
    SetBounds(0, 0, 84, 26);
    SetCursor(crHandPoint);
}

// While hovered but not pressed, the face is lighter. Pressing swaps the frame's light and dark
// edges and shifts the caption one pixel down and right, so the button looks pushed in.
void TDemoButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(fHot && !fDown ? RGB(0xF6, 0xF7, 0xFA) : Color());
    c->FillRect(r);
    TRect f = r;
    Frame3D(c, f, fDown ? clBtnShadow : clBtnHighlight, fDown ? clBtnHighlight : clBtnShadow, 1);
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    if (fDown) OffsetRect(r, 1, 1);
    TextLine(c, r, Caption(), DT_CENTER);
}

// Only the left button shows the pressed state. The base class is called for every button, so the
// control's mouse events still fire.
void TDemoButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        fDown = true;
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

// Releasing the left button clears the pressed look wherever the mouse is.
void TDemoButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        fDown = false;
        Invalidate();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// Hover state drives the lighter face in Paint; each change repaints.
void TDemoButton::MouseEnter() {
    fHot = true;
    Invalidate();
    TCustomControl::MouseEnter();
}

void TDemoButton::MouseLeave() {
    fHot = false;
    Invalidate();
    TCustomControl::MouseLeave();
}

// ---- TPrimitivesView ------------------------------------------------------------------------
TPrimitivesView::TPrimitivesView(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clWindow);
}

// Lays twelve samples on a grid of 128 by 84 pixel cells, as many columns as the width holds but
// at least one. At 400 pixels there are 3 columns, so sample 7 sits at row 2, column 1, at (136,
// 176). Each box is 112 by 58 pixels with its label below. Pen and brush are reset at the start of
// each cell, because the cases change them.
void TPrimitivesView::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    c->SetFont(Font());
    const char* const labels[] = {"FillRect",    "FrameRect",       "Rectangle",    "Ellipse",
                                  "RoundRect",   "MoveTo / LineTo", "Polyline",     "Polygon",
                                  "Font styles", "DrawText",        "Rotated text", "Inversion"};
    const int cellW = 128, cellH = 84, cols = std::max(1, ClientWidth() / cellW);
    for (int i = 0; i < 12; ++i) {
        int x = 8 + (i % cols) * cellW, y = 8 + (i / cols) * cellH;
        TRect box(x, y, x + cellW - 16, y + cellH - 26);
        c->Pen()->SetColor(clBlack);
        c->Pen()->SetMode(pmCopy);
        c->Pen()->SetWidth(1);
        c->Brush()->SetStyle(bsSolid);
        switch (i) {
        case 0:
            // Four 24 pixel strips, 28 pixels apart, end at 108 pixels and fit the 112 pixel box.
            for (int k = 0; k < 4; ++k) {
                const TColor colours[] = {clRed, clLime, clBlue, clYellow};
                c->Brush()->SetColor(colours[k]);
                c->FillRect(TRect(box.Left + k * 28, box.Top, box.Left + k * 28 + 24, box.Bottom));
            }
            break;
        case 1:
            c->Brush()->SetColor(clNavy);
            // FrameRect draws with the brush colour. Each nested frame is inset 8 pixels more at
            // the sides and 6 more at top and bottom.
            for (int k = 0; k < 4; ++k)
                c->FrameRect(TRect(box.Left + k * 8, box.Top + k * 6, box.Right - k * 8, box.Bottom - k * 6));
            break;
        case 2:
            c->Brush()->SetColor(clAqua);
            // The pen's two pixel outline is drawn around the brush's fill.
            c->Pen()->SetWidth(2);
            c->Rectangle(box.Left + 4, box.Top + 4, box.Right - 4, box.Bottom - 4);
            break;
        case 3:
            c->Brush()->SetColor(clFuchsia);
            c->Ellipse(box.Left + 10, box.Top + 2, box.Right - 10, box.Bottom - 2);
            break;
        case 4:
            c->Brush()->SetColor(RGB(0xFF, 0xD8, 0x80));
            c->RoundRect(box.Left + 4, box.Top + 4, box.Right - 4, box.Bottom - 4, 16, 16);
            break;
        case 5:
            // Nine lines fan out from the bottom-left corner to evenly spaced points on the top
            // edge. Red rises and blue falls by 30 per line: the first line is pure blue (0, 0,
            // 240) and the last pure red (240, 0, 0), and the last ends at the box's right edge.
            for (int k = 0; k <= 8; ++k) {
                c->Pen()->SetColor(RGB(uint8_t(k * 30), 0, uint8_t(240 - k * 30)));
                c->MoveTo(box.Left, box.Bottom - 1);
                c->LineTo(box.Left + k * (box.Width() - 1) / 8, box.Top);
            }
            break;
        case 6: {
            std::vector<TPoint> wave;
            // Thirteen points 9 pixels apart span 108 pixels. Even points lie 6 pixels above the
            // bottom and odd points 6 below the top, which makes a zigzag.
            for (int k = 0; k <= 12; ++k)
                wave.push_back(TPoint(box.Left + k * 9, k % 2 ? box.Top + 6 : box.Bottom - 6));
            c->Pen()->SetColor(clGreen);
            c->Polyline(wave);
            break;
        }
        case 7: {
            int cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
            // Ten points around the box's centre, outer tips alternating with inner corners, give
            // a five-pointed star that is filled yellow and outlined maroon.
            const TPoint star[] = {
                {cx, cy - 26}, {cx + 8, cy - 8},   {cx + 28, cy - 8}, {cx + 12, cy + 4}, {cx + 18, cy + 24},
                {cx, cy + 12}, {cx - 18, cy + 24}, {cx - 12, cy + 4}, {cx - 28, cy - 8}, {cx - 8, cy - 8}};
            c->Brush()->SetColor(clYellow);
            c->Pen()->SetColor(clMaroon);
            c->Polygon(star, 10);
            break;
        }
        case 8: {
            c->Brush()->SetStyle(bsClear);
            const TFontStyles styles[] = {{fsBold}, {fsItalic}, {fsUnderline}, {fsStrikeOut}};
            const char* const names[] = {"Bold", "Italic", "Underline", "Strike out"};
            for (int k = 0; k < 4; ++k) {
                c->Font()->SetStyle(styles[k]);
                c->TextOut(box.Left + 4, box.Top + k * 14, names[k]);
            }
            // The style is cleared so that the label under this cell is plain.
            c->Font()->SetStyle({});
            break;
        }
        // A frame in the button face colour, then three single-line texts 14 pixels apart inside a
        // rectangle inset by 3 and 2 pixels. The third text is cut short with an ellipsis when it
        // is wider than the box.
        case 9: {
            c->Brush()->SetColor(clBtnFace);
            c->FrameRect(box);
            c->Brush()->SetStyle(bsClear);
            TRect r = box;
            InflateRect(r, -3, -2);
            c->TextRect(r, "Centred", DT_CENTER | DT_SINGLELINE);
            TRect r2 = r;
            r2.Top += 14;
            c->TextRect(r2, "Right", DT_RIGHT | DT_SINGLELINE);
            TRect r3 = r;
            r3.Top += 28;
            c->TextRect(r3, "An ellipsis ends a long text", DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
            break;
        }
        case 10: {
            c->Brush()->SetStyle(bsClear);
            // The orientation is given in tenths of a degree, so 900 gives the 90 degrees of the
            // label and 300 the 30. It is set back to 0 so that the cell's label is level.
            c->Font()->SetOrientation(900);
            c->TextOut(box.Left + 6, box.Bottom - 2, "Up 90");
            c->Font()->SetOrientation(300);
            c->TextOut(box.Left + 40, box.Bottom - 8, "Rising 30");
            c->Font()->SetOrientation(0);
            break;
        }
        case 11: {
            // Six 18 pixel strips alternate silver and teal, starting with silver. With pmNot the
            // rectangle's outline inverts the pixels beneath it, so it shows on both colours. The
            // mode returns to pmCopy before the focus rectangle and the later cells are drawn.
            for (int k = 0; k < 6; ++k) {
                c->Brush()->SetColor(k % 2 ? clTeal : clSilver);
                c->FillRect(TRect(box.Left + k * 18, box.Top, box.Left + k * 18 + 18, box.Bottom));
            }
            c->Pen()->SetMode(pmNot);
            c->Brush()->SetStyle(bsClear);
            c->Rectangle(box.Left + 10, box.Top + 8, box.Right - 10, box.Bottom - 8);
            c->Pen()->SetMode(pmCopy);
            TRect focus = box;
            InflateRect(focus, -4, -4);
            c->DrawFocusRect(focus);
            break;
        }
        }
        // The label goes in a 16 pixel strip 4 pixels below the box, in grey. The text colour is
        // then set back for the next cell.
        c->Brush()->SetStyle(bsClear);
        c->Font()->SetColor(clGrayText);
        TextLine(c, TRect(x, box.Bottom + 4, x + cellW - 16, box.Bottom + 20), labels[i], DT_CENTER);
        c->Font()->SetColor(clWindowText);
    }
}

// ---- TAboutView -----------------------------------------------------------------------------
TAboutView::TAboutView(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clWindow);
}

// An 8 pixel stripe runs down the left edge, then a bold title in size 16 is drawn at (28, 20),
// and below it a grey subtitle. Each line moves y down by the current font's text height plus a
// gap.
void TAboutView::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    c->Brush()->SetColor(kTaskFill);
    c->FillRect(TRect(0, 0, 8, r.Bottom));
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    c->Font()->SetSize(16);
    c->Font()->SetStyle({fsBold});
    c->TextOut(28, 20, "xoStint");
    int y = 20 + c->TextHeight("X") + 2;
    c->Font()->SetSize(9);
    c->Font()->SetStyle({});
    c->Font()->SetColor(clGrayText);
    c->TextOut(28, y, "Visual components for planning and scheduling");
    y += c->TextHeight("X") + 12;
    c->Font()->SetColor(clWindowText);
    const char* const paragraphs[] = {
        "A Gantt chart, a schedule view, a virtualised data grid, a tree view over data entities, a date "
        "scale, "
        "splitters and printing, in C++20 on Qt 6 Widgets.",
        "Applications place the components on their own forms or inside any Qt widget, hand them their data "
        "through operations or as virtual content loaded on demand, and hear of every change the user makes "
        "through events.",
        "This demo shows the platform layer the components stand on: controls laid out by alignment, mouse "
        "and "
        "keyboard input, the painting primitives, and a sample plan."};
    for (const char* p : paragraphs) {
        TRect t(28, y, r.Right - 24, r.Bottom);
        // DrawText wraps the paragraph to the width left of the right margin and returns the
        // height it used. That height plus 8 pixels moves y to the next paragraph.
        int h = DrawText(c->Handle(), p, -1, t, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        y += h + 8;
    }
}

// ---- The plan in a Gantt chart --------------------------------------------------------------
namespace {

// Muted fills, one per top-level phase, and their darker edges for progress.
constexpr TColor kPhaseFills[] = {RGB(0x6A, 0x9F, 0xD8), RGB(0x7C, 0xBF, 0x8E), RGB(0xE8, 0xA8, 0x5C),
                                  RGB(0xA8, 0x8F, 0xD0), RGB(0x5F, 0xB8, 0xB8), RGB(0xD8, 0x86, 0x8C)};
constexpr TColor kMilestone = RGB(0xB0, 0x30, 0x30);

// Scales each channel by (100 - percent) / 100 with integer division. For example, a channel of
// 200 at 30 percent becomes 140.
TColor Darker(TColor c, int percent) {
    auto d = [&](int v) { return v * (100 - percent) / 100; };
    return RGB(d(GetRValue(c)), d(GetGValue(c)), d(GetBValue(c)));
}

// A delivery milestone's flag in r: a pole and a swallow-tailed pennant, drawn as shapes so
// that it is as sharp as the text beside it at any device pixel ratio.
void DrawFlag(TCanvas* c, const TRect& r, TColor aColor) {
    xo::TSmoothEdges smooth(c);
    // The pole is 2 pixels wide and runs the full height at r.Left + 2. The pennant starts at the
    // pole's right edge, with width w and height fh, each at least 4. In a 12 by 12 rectangle, w
    // and fh are both 8, and the notch point sits at x + 7, halfway down, which makes the swallow
    // tail.
    const int h = r.Bottom - r.Top, x = r.Left + 2, top = r.Top;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(DemoTint(clWindowText, clWindow, 25));
    c->FillRect(TRect(x, top, x + 2, r.Bottom));
    c->Brush()->SetColor(aColor);
    c->Pen()->SetColor(Darker(aColor, 20));
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetWidth(1);
    const int w = std::max(r.Right - r.Left - 4, 4), fh = std::max(h * 2 / 3, 4);
    const TPoint pennant[] = {TPoint(x + 2, top), TPoint(x + 2 + w, top),
                              TPoint(x + 2 + w * 2 / 3, top + fh / 2), TPoint(x + 2 + w, top + fh),
                              TPoint(x + 2, top + fh)};
    c->Polygon(pennant, 5);
}

} // namespace

// Sets the chart's look and its drawing callback, hides weekends, and builds the tree rows and
// their items in one pass over the tasks. Rows come in outline order, so each parent's row exists
// before its children ask for it. After that it adds the links, expands two levels, and sets the
// visible date range.
void FillDemoGantt(TxoGant* g, const TDemoPlan& aPlan, TDateTime aStatusDate) {
    // A quiet chart: rows in the window's colour striped with a tint of the highlight, week
    // lines, a red status line; texts and summaries in the window's text colour, softened (a
    // dark palette gives a dark chart).
    g->SetGantBackColor(clWindow);
    g->SetGantPyjamasColor(DemoTint(clWindow, clHighlight, 10));
    g->SetDrawLongLines(true);
    g->SetDrawShortLines(true);
    g->SetTodayLineColor(RGB(0xE0, 0x40, 0x40));
    g->SetToday(aStatusDate);
    g->SetTodayLineOnOff(true);
    // The softened text colour goes to all three text fonts. Below, AddTextEx is given style 1 for
    // tasks, 2 for summaries and 3 for milestones, and the next lines make style 2 bold and style
    // 3 milestone red.
    const TColor text = DemoTint(clWindowText, clWindow, 15);
    for (TFont* f : {g->FontTimeItemStyle1(), g->FontTimeItemStyle2(), g->FontTimeItemStyle3()}) f->SetColor(text);
    g->FontTimeItemStyle2()->SetStyle(TFontStyles{fsBold});
    g->FontTimeItemStyle3()->SetColor(kMilestone);

    // Tasks with progress are drawn by the application: the done part darker; so are the
    // delivery milestones' flags (items of a fixed size).
    g->SetOnUserDrawTime([](TxoGant_ComBasic*, TxoDataEntity_Stint* e, TCanvas* c, const TRect& r) {
        // Items with a fixed size get a flag. Here only milestones get a fixed size, and among
        // them only deliveries use the user-drawn style.
        if (e->FixedSize() > 0) {
            DrawFlag(c, r, e->Color());
            return;
        }
        // The user integer carries the progress percentage set below. For example, a bar from x
        // 100 to x 300 at 40 percent is darker up to x 180.
        const int done = r.Left + (r.Right - r.Left) * e->UserIntegerReference() / 100;
        c->Brush()->SetColor(e->Color());
        c->FillRect(r);
        if (done > r.Left) {
            c->Brush()->SetColor(Darker(e->Color(), 30));
            c->FillRect(TRect(r.Left, r.Top, done, r.Bottom));
        }
        c->Brush()->SetColor(Darker(e->Color(), 45));
        c->FrameRect(r);
    });

    // Saturdays and Sundays are hidden from the date scale.
    TxoHiddenDays weekend;
    weekend.Include(thdSAT);
    weekend.Include(thdSUN);
    g->DateScaler()->SetHiddenDays(weekend);
    g->DateScaler()->SetDateFormat("d mmm");

    // Plan ids are used as indexes, so the vectors are one longer than the task count and index 0
    // stays unused.
    std::vector<TxoDataEntity_Tree*> byId(aPlan.Tasks.size() + 1, nullptr);
    std::vector<TxoDataEntity_Stint*> itemById(aPlan.Tasks.size() + 1, nullptr);
    std::vector<int> phaseOf(aPlan.Tasks.size() + 1, 0);
    int phases = 0, taskNo = 0, milestoneNo = 0;
    for (const TDemoTask& t : aPlan.Tasks) {
        // A row whose parent id is 0 or out of range is a top-level row and starts a new phase.
        // Every other row takes its parent's phase, which was recorded when the parent came by.
        const bool known = t.Parent > 0 && size_t(t.Parent) < byId.size();
        TxoDataEntity_Tree* parent = known ? byId[size_t(t.Parent)] : nullptr;
        TxoDataEntity_Tree* node = g->AddDataEntityTree(parent);
        node->SetText(t.Text);
        node->SetImageIndex(-1); // the chart's images are for its items, not the tree
        node->SetSelectedIndex(-1);
        if (t.Type == dttSummary) node->SetFontStyle(TFontStyles{fsBold});
        byId[size_t(t.Id)] = node;
        const int phase = known ? phaseOf[size_t(t.Parent)] : phases++;
        phaseOf[size_t(t.Id)] = phase;

        TxoDataEntity_Stint* e = g->AddStint(node, 0);
        itemById[size_t(t.Id)] = e;
        e->SetStart(t.Start);
        // A milestone's item has no length: its stop is its start, and the fixed size of 12 gives
        // it its width.
        e->SetStop(t.Type == dttMilestone ? t.Start : t.End);
        TxoTimeItemTextCollection* texts = e->TextCollection();
        // Phase colours cycle, so phase 7 takes the second fill.
        const TColor fill = kPhaseFills[size_t(phase) % std::size(kPhaseFills)];
        switch (t.Type) {
        case dttSummary:
            e->SetStyle(stsSpan);
            e->SetColor(DemoTint(clWindowText, clWindow, 25));
            e->SetTopInset(3);
            texts->AddTextEx(t.Text, 6, 1, 2, trpOutsideFar, trpInside);
            break;
        case dttMilestone: {
            // Every other milestone is a delivery (a flag); the others are diamonds.
            const bool delivery = milestoneNo++ % 2 == 0;
            e->SetStyle(delivery ? stsUser : stsRomb);
            e->SetColor(kMilestone);
            e->SetFixedSize(12);
            e->SetTopInset(2);
            e->SetBottomInset(2);
            texts->AddTextEx(t.Text + "  " + FormatDateTime("d mmm", t.Start, TFormatSettings::Invariant()), 4, 1, 3,
                             trpOutsideFar, trpInside);
            break;
        }
        case dttTask: {
            // A mix of the shapes a plan needs: progress bars, plain and graded bars, review
            // windows with end marks, waiting time as a line, and buffers as a wave.
            static constexpr TStintStyle kMix[] = {stsUser, stsSquare, stsUser, stsPipe, stsLineWEnd, stsUser,
                                                   stsSquare, stsLine, stsUser, stsWave, stsSquare, stsPipe};
            // Tasks cycle through the twelve styles in plan order, so the thirteenth task is a
            // progress bar again.
            const TStintStyle style = kMix[size_t(taskNo) % std::size(kMix)];
            e->SetStyle(style);
            // Lines and waves are thinner than bars, so their colour is 25 percent darker than the
            // phase fill.
            e->SetColor(style == stsLine || style == stsLineWEnd || style == stsWave ? Darker(fill, 25) : fill);
            e->SetTopInset(3);
            e->SetBottomInset(3);
            int progress = 0;
            // A task that has ended by the status date counts as done. A task running across it
            // gets the elapsed share: one from day 10 to day 20 with the status at day 13 gets 30.
            // In the divisor, durations under a day count as a full day.
            if (t.End <= aStatusDate)
                progress = 100;
            else if (t.Start < aStatusDate)
                progress = int((aStatusDate - t.Start) * 100 / std::max(t.End - t.Start, 1.0));
            e->SetUserIntegerReference(progress);
            // The name, its progress, and who works on it, as a planning tool labels a bar.
            String label = t.Text;
            // Only the user-drawn bars show progress, so only their labels carry the percentage.
            if (style == stsUser) label += "  " + std::to_string(progress) + "%";
            const String who = DemoAssignees(t);
            if (!who.empty()) label += "  \u00B7  " + who;
            texts->AddTextEx(label, 5, -2, 1, trpOutsideFar, trpInside); // centred on the bar
            ++taskNo;
            break;
        }
        }
        e->DoInfoPush();
    }
    // The plan's finish-to-start links: onto a task's top or bottom edge, bent into a milestone.
    g->SetDefaultLinkColor(RGB(0xC8, 0x64, 0x1E)); // apart from the bars, the week lines and the status line
    // A link is skipped when either id is 0, out of range, or has no item.
    for (const TDemoLink& l : aPlan.Links) {
        const bool known = l.Source > 0 && l.Target > 0 && size_t(l.Source) < itemById.size() &&
                           size_t(l.Target) < itemById.size();
        if (!known || !itemById[size_t(l.Source)] || !itemById[size_t(l.Target)]) continue;
        TxoDataEntity_Link* link = g->AddLink();
        link->SetLinkOwner(itemById[size_t(l.Source)]);
        link->SetLinkedTo(itemById[size_t(l.Target)]);
        // Target - 1 treats ids as one-based positions in Tasks. Links into milestones keep the
        // default bent style, and links into anything else use the top-or-bottom edge style.
        link->SetLinkStyle(aPlan.Tasks[size_t(l.Target) - 1].Type == dttMilestone ? tlsDefault : tlsMSProject);
        link->SetStartFinishOption(tlsfFS);
    }
    g->TreeView()->SetAutoExpandLevels(2);
    // The scale opens 3 days before the plan's first date and runs 110 days past it.
    g->DateScaler()->SetStart(aPlan.First - 3);
    g->DateScaler()->SetStop(aPlan.First + 110);
}

// ---- The chart under the mouse --------------------------------------------------------------
namespace {
// The new item takes the look and the texts of the one it copies.
TxoDataEntity_Stint* CopyInto(TxoGant_ComBasic* g, TxoDataEntity_Stint* from, TGantRow* to, TDateTime s, TDateTime t) {
    // Returns null when the row takes no new item. The copy gets the original's times as given,
    // its look, its progress and all its texts, but none of its links.
    TxoDataEntity_Stint* e = g->AddStintToGantRow(to, 0);
    if (!e) return nullptr;
    e->SetStart(s);
    e->SetStop(t);
    e->SetStyle(from->Style());
    e->SetColor(from->Color());
    e->SetTopInset(from->TopInset());
    e->SetBottomInset(from->BottomInset());
    e->SetFixedSize(from->FixedSize());
    e->SetImageIndex(from->ImageIndex());
    e->SetUserIntegerReference(from->UserIntegerReference());
    if (TxoTimeItemTextCollection* texts = from->TextCollection())
        for (int i = 0; i < texts->Count(); ++i) {
            const TxoTimeItemText* x = texts->GetTimeItemText(i);
            e->TextCollection()->AddTextEx(x->Text(), x->Pos().X, x->Pos().Y, x->Style(), x->TextRectPlaceX(),
                                           x->TextRectPlaceY());
        }
    e->DoInfoPush();
    return e;
}
} // namespace

std::function<void()> MakeDemoGanttInteractive(TxoGant* g, std::function<void(const String&)> aOnHint) {
    g->SetMoveOver12Then24(true); // on a scale of weeks, drags move by whole days
    g->SetOnTimeChangeRow([](TxoGant_ComBasic*, TxoDataEntity_Stint* e, TGantRow*, TGantRow* to, TDateTime s, TDateTime t) {
        // The bar keeps its look, texts and links: the same item goes to the other row.
        e->SetStart(s);
        e->SetStop(t);
        // The item moves to the end of layer 0 in the target row, at index LoadedCount. If there
        // is no target row or layer, only its times change.
        TxoDataList* layer = to ? to->Layer(0) : nullptr;
        if (layer) e->ChangeOwner(layer, layer->LoadedCount());
        e->DoInfoPush();
    });
    g->SetOnTimeCopy([](TxoGant_ComBasic* gg, TxoDataEntity_Stint* e, TGantRow*, TGantRow* to, TDateTime s, TDateTime t) {
        CopyInto(gg, e, to, s, t);
    });
    g->SetOnDependencyAction([g](TxoDataEntity_Stint* a, TxoDataEntity_Stint* b) {
        // A link from an item to itself is ignored. Any other pair gets a new finish-to-start
        // link.
        if (a == b) return;
        TxoDataEntity_Link* link = g->AddLink();
        link->SetLinkOwner(a);
        link->SetLinkedTo(b);
        link->SetLinkStyle(tlsMSProject);
        link->SetStartFinishOption(tlsfFS);
    });
    if (aOnHint)
        g->SetOnHintInfo([g, aOnHint](TObject* o, TDateTime s, TDateTime e, TDateTime len) {
            // No object and zero start and end mean the hint should be cleared, so an empty text
            // is passed on.
            if (!o && s == 0 && e == 0) {
                aOnHint("");
                return;
            }
            const TFormatSettings& f = TFormatSettings::Invariant();
            // The length is in days, shown in hours rounded to the nearest hour, so 1.5 days shows
            // as 36 h. When there is no object under the mouse and a mouse move mode is active,
            // the line starts with "Drop at".
            String line = FormatDateTime("ddd d mmm hh:nn", s, f) + " to " + FormatDateTime("ddd d mmm hh:nn", e, f) +
                          ", " + std::to_string(int(len * 24 + 0.5)) + " h";
            aOnHint(o ? line : (g->GetMouseMoveMode() == TGantMouseMoveMode::mmNone ? line : "Drop at " + line));
        });
    // The returned function puts the chart in sticky dependency mode. The caller runs it when the
    // user should start drawing a link.
    return [g]() { g->SetStickyMode(smDependency); };
}
