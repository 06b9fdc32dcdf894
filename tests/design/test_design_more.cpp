// The grid's sub-grid and cell layout collections and the components' fonts as the designer
// stores them: text round trips, refused texts, and forms loaded through QUiLoader.
#include "design/xoGrid_Editor.h"
#include "design/xoRegStuff_Tables.h"
#include "gantt/xoGant.h"
#include "grid/xoGrid.h"
#include "platform/plDesign.h"
#include "platform/plGraphics.h"
#include "tree/xoTree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QUiLoader>
#include <QWidget>

#include <memory>

namespace {

const TPublishedProperty& GridProp(const char* name) {
    const TPublishedProperty* p = xo::GridProperties().Find(name);
    EXPECT_NE(p, nullptr) << name;
    return *p;
}

} // namespace

// Checks the grid's SubGrids collection text: it must parse into sub-grids that each carry their
// own column collection, write back the same text, refuse bad texts as a whole, and let empty text
// clear the collection.
TEST(DesignMore, SubGridsRoundTripWithTheirOwnColumns) {
    TxoGrid grid(nullptr);
    const TPublishedProperty& subGrids = GridProp("SubGrids");
    EXPECT_EQ(subGrids.Kind, dkCollection);
    // A new grid has no sub-grids, so its collection text is empty.
    EXPECT_EQ(GetPropertyText(&grid, subGrids), "");
    // The sub-grid's columns are a collection's text inside the sub-grid's text, escaped once more.
    SetPropertyText(&grid, subGrids,
                    R"((Name=Parts;HasHeaders=true;Columns=\(HeaderText\=No\\\;1\;Width\=30\)\(HeaderText\=Qty\)))"
                    "(Name=Tools;ExtendLastColumnToWidth=true)");
    // Each parenthesised group becomes one sub-grid, so the two groups "(Name=Parts;…)" and
    // "(Name=Tools;…)" give a count of 2.
    ASSERT_EQ(grid.SubGrids()->Count(), 2);
    TxoGrid_SubGrid* parts = grid.SubGrids()->SubGrid(0);
    EXPECT_EQ(parts->Name(), "Parts");
    EXPECT_TRUE(parts->HasHeaders());
    ASSERT_EQ(parts->Columns()->Count(), 2);
    // The escapes are removed one level at a time. In the outer text `\;` is a literal semicolon
    // inside the Columns value. That value is itself a collection text, where `\\\;` has become
    // `\;` and then becomes a plain `;`. The header is therefore "No;1" and is not split into two
    // fields.
    EXPECT_EQ(static_cast<TxoGrid_Column*>(parts->Columns()->Items(0))->HeaderText(), "No;1");
    EXPECT_EQ(static_cast<TxoGrid_Column*>(parts->Columns()->Items(0))->Width(), 30);
    EXPECT_EQ(static_cast<TxoGrid_Column*>(parts->Columns()->Items(1))->HeaderText(), "Qty");
    EXPECT_TRUE(grid.SubGrids()->SubGrid(1)->ExtendLastColumnToWidth());
    EXPECT_EQ(grid.SubGrids()->SubGrid(1)->Columns()->Count(), 0);
    // "tools" finds the sub-grid named "Tools", so SubGridByName matches names without regard to
    // case.
    EXPECT_EQ(grid.SubGrids()->SubGridByName("tools"), grid.SubGrids()->SubGrid(1));

    // Round trip: a new grid reads the text the first grid wrote, and must write it back
    // unchanged, nested columns included.
    const String text = GetPropertyText(&grid, subGrids);
    TxoGrid copy(nullptr);
    SetPropertyText(&copy, subGrids, text);
    EXPECT_EQ(GetPropertyText(&copy, subGrids), text);
    ASSERT_EQ(copy.SubGrids()->Count(), 2);
    EXPECT_EQ(static_cast<TxoGrid_Column*>(copy.SubGrids()->SubGrid(0)->Columns()->Items(0))->HeaderText(), "No;1");

    // A bad text, also one whose fault is deep in a sub-grid's columns, changes nothing.
    for (const char* bad : {"(Name=X", "Name=X", "(HasHeaders=maybe)", "(Name=a(b))",
                            "(Name=X)(Columns=\\(Width\\=wide\\))", "(Name=X)(Columns=\\(HeaderText\\=open)",
                            "(Columns=\\(Kind\\=tckNone\\))", "(Columns=\\(Width\\=99999999999\\))", "(Columns=junk)"}) {
        // Every bad text must throw and leave the copy exactly as it was, so nothing is applied in
        // part. The list covers: an unclosed group, text outside a group, a non-boolean value,
        // parentheses inside a value, a bad width or an unclosed group deep in the columns, an
        // unknown enumerator, a width beyond int, and a Columns value with no group.
        EXPECT_THROW(SetPropertyText(&copy, subGrids, bad), Exception) << bad;
        EXPECT_EQ(GetPropertyText(&copy, subGrids), text) << bad;
    }
    // Empty text: no sub-grids.
    SetPropertyText(&copy, subGrids, "");
    // An empty text is accepted and removes all sub-grids.
    EXPECT_EQ(copy.SubGrids()->Count(), 0);
}

// Checks the CellLayouts collection: colours, a font, frame options and flags must parse, write
// back unchanged, and bad texts must be refused without any change.
TEST(DesignMore, CellLayoutsRoundTripWithFontFramesAndColours) {
    TxoGrid grid(nullptr);
    const TPublishedProperty& layouts = GridProp("CellLayouts");
    EXPECT_EQ(layouts.Kind, dkCollection);
    // The text uses each value form: colours as $ and hexadecimal, the font as name,size,styles,
    // frame options as a bracketed set, and WindowsFlags as a full unsigned 32-bit number.
    SetPropertyText(&grid, layouts,
                    "(Name=Late;BackColor=$000000FF;FrontColor=$00FFFFFF;UseFontInfo=true;Font=DejaVu Sans,12,bold,italic;"
                    "MinHeight=20;FrameOptionsUse=true;FrameOptions=[foLeft,foBottom];FrameKind=fk3d;EndEllipsis=true)"
                    "(Name=Plain;WindowsFlags=4294967295)");
    ASSERT_EQ(grid.CellLayouts()->Count(), 2);
    TxoCellLayout* late = grid.CellLayouts()->CellLayout(0);
    EXPECT_EQ(late->Name(), "Late");
    EXPECT_EQ(late->BackColor(), TColor(0x000000FF));
    EXPECT_EQ(late->FrontColor(), TColor(0x00FFFFFF));
    EXPECT_TRUE(late->UseFontInfo());
    EXPECT_EQ(late->Font()->Name(), "DejaVu Sans");
    EXPECT_EQ(late->Font()->Size(), 12);
    EXPECT_TRUE(late->Font()->Style().Contains(fsBold));
    EXPECT_TRUE(late->Font()->Style().Contains(fsItalic));
    EXPECT_FALSE(late->Font()->Style().Contains(fsUnderline));
    EXPECT_EQ(late->MinHeight(), 20);
    EXPECT_TRUE(late->FrameOptions().Contains(foLeft));
    EXPECT_TRUE(late->FrameOptions().Contains(foBottom));
    EXPECT_FALSE(late->FrameOptions().Contains(foTop));
    EXPECT_EQ(late->FrameKind(), fk3d);
    EXPECT_TRUE(late->EndEllipsis());
    // 4294967295 is 2^32−1, the largest unsigned 32-bit value, so it reads back as 0xFFFFFFFF.
    EXPECT_EQ(grid.CellLayouts()->CellLayout(1)->WindowsFlags(), 0xFFFFFFFFu);

    const String text = GetPropertyText(&grid, layouts);
    // The font is written in the same name,size,styles form that was read, with bold before
    // italic.
    EXPECT_NE(text.find("Font=DejaVu Sans,12,bold,italic"), String::npos) << text;
    TxoGrid copy(nullptr);
    SetPropertyText(&copy, layouts, text);
    EXPECT_EQ(GetPropertyText(&copy, layouts), text);

    for (const char* bad : {"(Name=X;Font=DejaVu Sans)", "(Name=X)(Font=,9)", "(Font=Arial,9,heavy)",
                            "(FrameOptions=[foMiddle])", "(FrameKind=fk4d)", "(WindowsFlags=4294967296)",
                            "(WindowsFlags=-1)", "(MinWidth=99999999999)", "(Name=X"}) {
        // Each bad text throws and leaves the stored text unchanged. The cases are: a font without
        // a size, an empty font name, an unknown style, an unknown frame option or frame kind,
        // flags one past the 32-bit range or negative, a MinWidth beyond int, and an unclosed
        // group.
        EXPECT_THROW(SetPropertyText(&copy, layouts, bad), Exception) << bad;
        EXPECT_EQ(GetPropertyText(&copy, layouts), text) << bad;
    }
}

TEST(DesignMore, FontTextRoundTripsAndBadTextKeepsTheFont) {
    struct {
        const char* text;
        const char* back; // what the font gives back as text
    } good[] = {
        {"DejaVu Sans,9,bold", "DejaVu Sans,9,bold"},
        {" DejaVu Serif , 14 , ITALIC , underline ", "DejaVu Serif,14,italic,underline"},
        {"Tahoma,8", "Tahoma,8"},
        {"Tahoma,10,strikeout,bold,$000000FF", "Tahoma,10,bold,strikeout,$000000FF"},
        {"Courier New,-12", "Courier New,-12"},
    };
    // Each good text is parsed, and the text written back is compared with the expected form. That
    // form is parsed again and must write back the same, so the written text is a fixed point. For
    // example, " DejaVu Serif , 14 , ITALIC , underline " loses its spaces and its style names are
    // lowercased. "strikeout,bold" comes back with bold first. A negative size is kept as given.
    for (const auto& c : good) {
        TFont f;
        xo::SetFontText(&f, c.text);
        EXPECT_EQ(xo::FontToText(&f), c.back) << c.text;
        TFont again;
        xo::SetFontText(&again, xo::FontToText(&f));
        EXPECT_EQ(xo::FontToText(&again), c.back) << c.text;
    }
    // Refused: an empty text, a missing or empty name, a missing, zero, non-numeric,
    // trailing-garbage, overflowing or too-large size, an unknown style, a trailing comma, an
    // empty colour, two colours, a colour wider than 32 bits, and a non-hexadecimal colour.
    const char* bad[] = {"", ",", "DejaVu Sans", "DejaVu Sans,", "DejaVu Sans,0", "DejaVu Sans,nine",
                         "DejaVu Sans,9x", "DejaVu Sans,99999999999999", "DejaVu Sans,5000", ",9",
                         "DejaVu Sans,9,heavy", "DejaVu Sans,9,bold,", "DejaVu Sans,9,$", "DejaVu Sans,9,$1,$2",
                         "DejaVu Sans,9,$1FFFFFFFF", "DejaVu Sans,9,$zz"};
    for (const char* t : bad) {
        TFont f;
        const String before = xo::FontToText(&f);
        EXPECT_THROW(xo::SetFontText(&f, t), Exception) << t;
        // A refused text leaves the font exactly as it was before.
        EXPECT_EQ(xo::FontToText(&f), before) << t;
    }
    // Setting a null font throws, while writing a null font gives an empty text.
    EXPECT_THROW(xo::SetFontText(nullptr, "Tahoma,8"), Exception);
    EXPECT_EQ(xo::FontToText(nullptr), "");
}

// Each component's font properties must be published as strings whose text is the font's own text
// form. A good value must reach the font object, and a bad value must throw and keep the previous
// value.
TEST(DesignMore, EveryComponentPublishesItsFonts) {
    TxoGrid grid(nullptr);
    TxoTree tree(nullptr);
    TxoGant gant(nullptr);
    struct {
        const TPropertyTable* table;
        TPersistent* obj;
        const char* name;
        TFont* font;
    } cases[] = {
        {&xo::GridProperties(), &grid, "Font", grid.Font()},
        {&xo::TreeProperties(), &tree, "Font", tree.Font()},
        {&xo::GantProperties(), &gant, "Font", gant.Font()},
        {&xo::GantProperties(), &gant, "FontTree", gant.FontTree()},
        {&xo::GantProperties(), &gant, "FontScaler", gant.FontScaler()},
    };
    for (const auto& c : cases) {
        const TPublishedProperty* p = c.table->Find(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->Kind, dkString);
        const String before = GetPropertyText(c.obj, *p);
        EXPECT_EQ(before, xo::FontToText(c.font));
        // The bad values include an empty text, a name without a size, a non-numeric size and an
        // unknown style.
        for (const char* bad : {"", "Arial", "Arial,x", "Arial,9,fat"}) {
            EXPECT_THROW(SetPropertyText(c.obj, *p, bad), Exception) << c.name << " " << bad;
            EXPECT_EQ(GetPropertyText(c.obj, *p), before) << c.name << " " << bad;
        }
        // The check reads the font object itself as well as the property text, so the value must
        // actually be applied to the font.
        SetPropertyText(c.obj, *p, "DejaVu Sans Mono,11,underline");
        EXPECT_EQ(c.font->Name(), "DejaVu Sans Mono") << c.name;
        EXPECT_EQ(c.font->Size(), 11) << c.name;
        EXPECT_EQ(GetPropertyText(c.obj, *p), "DejaVu Sans Mono,11,underline") << c.name;
    }
    // The schema and date scaler tables only need to have a Font entry here.
    for (const TPropertyTable* t : {&xo::SchemaProperties(), &xo::DateScalerProperties()})
        EXPECT_NE(t->Find("Font"), nullptr);
}

#ifndef XO_NO_DESIGNER

namespace {

// Calls the widget's "publishedValue" method by name through Qt's meta-object system. If the call
// fails, the test records a failure and an empty string is returned.
QString PublishedText(QWidget* w, const QString& name) {
    QString r;
    EXPECT_TRUE(QMetaObject::invokeMethod(w, "publishedValue", Q_RETURN_ARG(QString, r), Q_ARG(QString, name)));
    return r;
}

// Returns the widget's answer from "setPublishedValue": false means the widget refused the value.
bool SetPublishedText(QWidget* w, const QString& name, const QString& value) {
    bool ok = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(w, "setPublishedValue", Q_RETURN_ARG(bool, ok), Q_ARG(QString, name),
                                          Q_ARG(QString, value)));
    return ok;
}

// Builds a form from XML held in memory. The plugin search is limited to the designer directory
// given at build time, so the custom widget classes come from that directory. When loading fails,
// the loader's error text is reported with the failure.
std::unique_ptr<QWidget> LoadForm(const char* xml) {
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QString::fromLatin1(XO_DESIGNER_DIR));
    QByteArray bytes(xml);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    EXPECT_NE(form, nullptr) << loader.errorString().toStdString();
    return form;
}

} // namespace

// Loads a form whose widgets carry good and bad property texts. Bad texts must leave defaults in
// place, and stored values must transfer between widgets unchanged.
TEST(DesignMoreForm, SubGridsCellLayoutsAndFontsLoadFromAForm) {
    // Refused values are reported as warnings; they are expected here.
    const QtMessageHandler old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Restores the previous message handler when the scope ends, including an early return from a
    // failed ASSERT.
    struct TRestore {
        QtMessageHandler h;
        ~TRestore() { qInstallMessageHandler(h); }
    } restore{old};
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>F</class><widget class="QWidget" name="F">
 <property name="geometry"><rect><x>0</x><y>0</y><width>600</width><height>300</height></rect></property>
 <widget class="TxoGrid" name="grid1">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>300</height></rect></property>
  <property name="Font"><string>DejaVu Sans,10,bold</string></property>
  <property name="SubGrids"><string>(Name=Parts;HasHeaders=true;Columns=\(HeaderText\=Part\;Width\=50\))</string></property>
  <property name="CellLayouts"><string>(Name=Late;BackColor=$000000FF;Font=DejaVu Serif,9,italic)</string></property>
 </widget>
 <widget class="TxoGrid" name="grid2">
  <property name="geometry"><rect><x>300</x><y>0</y><width>300</width><height>150</height></rect></property>
  <property name="Font"><string>DejaVu Sans,0</string></property>
  <property name="SubGrids"><string>(Name=Parts;Columns=\(Width\=wide\))</string></property>
  <property name="CellLayouts"><string>(Name=Late;Font=DejaVu Serif)</string></property>
 </widget>
 <widget class="TxoGant" name="gant1">
  <property name="geometry"><rect><x>300</x><y>150</y><width>300</width><height>150</height></rect></property>
  <property name="FontTree"><string>DejaVu Sans Mono,11</string></property>
  <property name="FontScaler"><string>DejaVu Sans,8,underline,$00FF0000</string></property>
 </widget></widget></ui>)";
    auto form = LoadForm(xml);
    ASSERT_NE(form, nullptr);
    QWidget* g1 = form->findChild<QWidget*>("grid1");
    QWidget* g2 = form->findChild<QWidget*>("grid2");
    QWidget* gant = form->findChild<QWidget*>("gant1");
    ASSERT_TRUE(g1 && g2 && gant);
    EXPECT_EQ(PublishedText(g1, "Font"), "DejaVu Sans,10,bold");
    const QString subGrids = PublishedText(g1, "SubGrids");
    // The stored text lists further fields after Name, such as HasInfoCol, so the checks use
    // prefix and substring tests rather than exact equality.
    EXPECT_TRUE(subGrids.startsWith("(Name=Parts;HasInfoCol=")) << subGrids.toStdString();
    EXPECT_TRUE(subGrids.contains(";HasHeaders=true;")) << subGrids.toStdString();
    // Inside the stored text, the nested column collection is escaped once more.
    EXPECT_TRUE(subGrids.contains("Columns=\\(HeaderText\\=Part\\;Width\\=50\\;")) << subGrids.toStdString();
    const QString layouts = PublishedText(g1, "CellLayouts");
    EXPECT_TRUE(layouts.contains("Font=DejaVu Serif,9,italic;")) << layouts.toStdString();
    // The bad values of the second grid left its defaults: the font is the one the widget has
    // from its form.
    const QFont shown = g2->font();
    // "DejaVu Sans,0" was refused because its size is zero. The published font is therefore the
    // widget's current font, as family and point size without styles.
    EXPECT_EQ(PublishedText(g2, "Font"), shown.family() + "," + QString::number(shown.pointSize()));
    // The bad SubGrids and CellLayouts texts were refused entirely, so both collections stay
    // empty.
    EXPECT_EQ(PublishedText(g2, "SubGrids"), "");
    EXPECT_EQ(PublishedText(g2, "CellLayouts"), "");
    EXPECT_EQ(PublishedText(gant, "FontTree"), "DejaVu Sans Mono,11");
    EXPECT_EQ(PublishedText(gant, "FontScaler"), "DejaVu Sans,8,underline,$00FF0000");

    // What one grid stores, another reads back the same; a bad text leaves it.
    for (const char* name : {"SubGrids", "CellLayouts", "Font"}) {
        // Copying each value from grid1 to grid2 must succeed and read back equal. An unclosed
        // group is then refused and the copied value stays.
        ASSERT_TRUE(SetPublishedText(g2, name, PublishedText(g1, name))) << name;
        EXPECT_EQ(PublishedText(g2, name), PublishedText(g1, name)) << name;
        EXPECT_FALSE(SetPublishedText(g2, name, "(Name=X")) << name;
        EXPECT_EQ(PublishedText(g2, name), PublishedText(g1, name)) << name;
    }
    // Showing the form and grabbing it makes the loaded widgets paint; the check only requires
    // that the grab produced an image.
    form->show();
    QApplication::processEvents();
    EXPECT_FALSE(form->grab().toImage().isNull());
}

#endif
