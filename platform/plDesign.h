// The form designer's services for a design-time package: the component palette
// (RegisterComponents), component editors (RegisterComponentEditor, TComponentEditor), the
// published properties of a class and their enumeration (GetComponentProperties). The designer
// behind them is Qt Designer: the design-time library is one of its custom-widget plug-ins, and
// forms saved there load at run time through QUiLoader with the plug-in on its path.
//
// Built into the design-time library only; nothing of the runtime library includes it.
#pragma once

#include "platform/plClasses.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class TWinControl;

// What kind of value a published property holds.
enum TDesignKind {
    dkBool, dkInteger, dkFloat, dkString, dkColor, dkDateTime, dkEnum, dkSet, dkCollection, dkMethod
};
using TDesignKinds = TSet<TDesignKind, 16>;
// Every kind but event (method) properties.
TDesignKinds AllDesignKindsButMethods();

// A property's value: dkBool is bool; dkInteger, dkColor, dkEnum (the ordinal) and dkSet (bit n
// for element n) are int64_t; dkFloat and dkDateTime are double; dkString is String.
using TDesignValue = std::variant<bool, int64_t, double, String>;

class TPropertyTable;

// One published property of a class: how to read and write it on an object of that class.
struct TPublishedProperty {
    String Name;
    TDesignKind Kind = dkString;
    std::vector<String> Names;                                // enumerators / set elements
    std::function<TDesignValue(TPersistent*)> Get;            // none for dkCollection, dkMethod
    std::function<void(TPersistent*, const TDesignValue&)> Set;
    std::function<TCollection*(TPersistent*)> Collection;     // dkCollection
    const TPropertyTable* ItemProperties = nullptr;           // of the collection's items
    // Moves an item to another index, for items whose class moves more than the item (none:
    // the item's SetIndex).
    std::function<void(TCollectionItem*, int)> MoveItem;
    // Raises Exception when Set would refuse the value: run on every item of a collection's text
    // before the collection changes (a value that is itself a collection's text, say).
    std::function<void(const TDesignValue&)> Check;
    String DisplayText(TPersistent* Obj) const;               // the value as text (see ValueToText)
};

// The published properties of a class, in the order the designer lists them.
class TPropertyTable {
public:
    TPropertyTable() = default;
    TPropertyTable(std::initializer_list<TPublishedProperty> Props) : fProps(Props) {}
    void Add(TPublishedProperty Prop) { fProps.push_back(std::move(Prop)); }
    int Count() const { return int(fProps.size()); }
    // Raises EListError out of range.
    const TPublishedProperty& Items(int Index) const;
    // Case-insensitive; nullptr when there is none of that name.
    const TPublishedProperty* Find(const String& Name) const;

private:
    std::vector<TPublishedProperty> fProps;
};

// Values as text, as the property editor shows them and as forms store them: "true"/"false",
// decimal numbers, "$00BBGGRR" colours, "yyyy-mm-dd hh:nn:ss" dates, enumerator names, sets as
// "[a,b]", collections as "(Name=Value;...)(...)" (one group per item, "\" escapes ;()=\).
String ValueToText(const TPublishedProperty& Prop, const TDesignValue& Value);
// Raises Exception "Invalid property value" when Text is not a value of the property.
TDesignValue TextToValue(const TPublishedProperty& Prop, const String& Text);
// Reads and writes a property as text, collections included (their items are rebuilt).
String GetPropertyText(TPersistent* Obj, const TPublishedProperty& Prop);
void SetPropertyText(TPersistent* Obj, const TPublishedProperty& Prop, const String& Text);
// Raises Exception when SetPropertyText would refuse Text; changes nothing.
void CheckPropertyText(const TPublishedProperty& Prop, const String& Text);

// ---- The palette -------------------------------------------------------------------------
// A class the palette can place on a form: its name, the header that declares it, how to create
// one, and its published properties.
struct TComponentClass {
    String Name;
    String IncludeFile;
    std::function<TWinControl*(TComponent* AOwner)> Create;
    const TPropertyTable* Properties = nullptr;
};

// The form a designer edits; a component editor tells it what it changed.
class TFormDesigner : public TObject {
public:
    // The form is changed and must be saved again.
    virtual void Modified() {}
};

class TComponentEditor : public TObject {
public:
    TComponentEditor(TComponent* AComponent, TFormDesigner* ADesigner);
    TComponent* Component() const { return fComponent; }
    TFormDesigner* Designer() const { return fDesigner; }
    virtual int GetVerbCount();
    // Raises EListError when Index is out of range.
    virtual String GetVerb(int Index);
    virtual void ExecuteVerb(int Index);
    // A double-click: the first verb, when there is one.
    virtual void Edit();

private:
    TComponent* fComponent;
    TFormDesigner* fDesigner;
};
using TComponentEditorClass =
    std::function<std::unique_ptr<TComponentEditor>(TComponent* AComponent, TFormDesigner* ADesigner)>;

// Puts each class on the palette page Page, after those already registered.
void RegisterComponents(const String& Page, const std::vector<TComponentClass>& Classes);
// The editor the designer creates for components of the class named ComponentClass.
void RegisterComponentEditor(const String& ComponentClass, TComponentEditorClass EditorClass);

// What was registered, in order (the plug-in reads it; so can tests).
struct TRegisteredComponent {
    String Page;
    TComponentClass Class;
};
const std::deque<TRegisteredComponent>& RegisteredComponents();
const TRegisteredComponent* FindRegisteredComponent(const String& ClassName);
// nullptr when the class has no editor.
const TComponentEditorClass* FindComponentEditor(const String& ClassName);
// Forgets every registration (tests).
void ClearRegistrations();

// ---- Property enumeration ----------------------------------------------------------------
// Components selected in the designer.
class TDesignerSelections : public TObject {
public:
    void Add(TPersistent* Item) { fItems.push_back(Item); }
    int Count() const { return int(fItems.size()); }
    TPersistent* Items(int Index) const;

private:
    std::vector<TPersistent*> fItems;
};

// A property of the selection as the designer edits it.
class TPropertyEditor : public TObject {
public:
    TPropertyEditor(TFormDesigner* ADesigner, TPersistent* AObject, const TPublishedProperty& AProp)
        : fDesigner(ADesigner), fObject(AObject), fProp(AProp) {}
    String GetName() const { return fProp.Name; }
    TDesignKind Kind() const { return fProp.Kind; }
    String GetValue() const;
    void SetValue(const String& Value);
    // Opens the property's own editor: for a collection, the collection editor.
    virtual void Edit();

private:
    TFormDesigner* fDesigner;
    TPersistent* fObject;
    const TPublishedProperty& fProp;
};
using TGetPropProc = std::function<void(TPropertyEditor* Prop)>;

// Calls Proc with each published property, of a kind in Filter, that every selected component
// has (the properties of the first one, when they are all of one class).
void GetComponentProperties(TDesignerSelections* Components, TDesignKinds Filter,
                            TFormDesigner* Designer, const TGetPropProc& Proc);

// The properties of a component of a registered class (nullptr for others).
const TPropertyTable* PublishedPropertiesOf(TPersistent* Obj);

// Opens the designer's editor of the collection property Prop of Owner: add, remove, reorder
// items and edit their properties. Returns when it is closed.
void EditCollection(TFormDesigner* Designer, TPersistent* Owner, const TPublishedProperty& Prop);
