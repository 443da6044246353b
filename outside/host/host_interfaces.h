// The schematic host's interfaces as its add-ins call them, declared in the
// host's vtable slot order. Slots 0-2 are IUnknown's, 3-6 IDispatch's (only
// IHostAddIn sits directly on IUnknown). A slot the add-ins do not call is a
// placeholder `SlotN` that answers E_NOTIMPL; it only holds the place.
//
// Conventions: texts are BSTRs owned by the receiver; an interface handed
// out through an out parameter carries one reference the caller releases
// (null when there is none). Collections are a count, a select (index,
// status) that makes one element current, and a get of the current one.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

// Each use becomes a complete inline method, so it takes no semicolon after it. The number is
// pasted into the method's name and nothing checks it: the table position comes from the order of
// declaration alone. Since E_NOTIMPL is a failure code, FAILED() is true for a call that lands on
// a placeholder.
#define HOST_SLOT(n) \
  virtual HRESULT Slot##n() { return E_NOTIMPL; }

// The interfaces refer to each other in circles (a part hands out symbols, a symbol hands out its
// part), so no order of definition would satisfy them all. The signatures use pointers, for which
// these incomplete types are enough.
class IHostApplication;
class IHostDesign;
class IHostSheet;
class IHostSymbol;
class IHostPart;
class IHostPin;
class IHostNetPin;
class IHostNet;
class IHostAttribute;
class IHostFont;
class IHostWire;
class IHostShape;
class IHostSubShape;
class IHostShapePin;
class IHostPinData;
class IHostGraphics;

// These are declarations that need exactly one definition elsewhere in the program. An interface
// identifier is what QueryInterface matches, so a wrong value makes the query fail, or yields a
// pointer whose table does not fit the class declared here.
extern const IID IID_IHostAddIn;
extern const IID IID_IHostApplication;
extern const IID IID_IHostDesign;
extern const IID IID_IHostSheet;
extern const IID IID_IHostSymbol;
extern const IID IID_IHostPart;
extern const IID IID_IHostPin;
extern const IID IID_IHostNetPin;
extern const IID IID_IHostNet;
extern const IID IID_IHostAttribute;
extern const IID IID_IHostFont;
extern const IID IID_IHostWire;
extern const IID IID_IHostShape;
extern const IID IID_IHostSubShape;
extern const IID IID_IHostShapePin;
extern const IID IID_IHostPinData;
extern const IID IID_IHostGraphics;

// An add-in's connection object, which the host creates by class id.
class IHostAddIn : public IUnknown {
 public:
  // The application arrives as a plain IDispatch pointer, whose table is known only up to slot 6.
  // Ask it for IID_IHostApplication through QueryInterface before using slots 7 and up, and
  // Release the pointer that query returns.
  virtual HRESULT ConnectAddIn(IDispatch* application, LONG cookie, LONG* out,
                               VARIANT_BOOL* ok) = 0;                            // 3
  // Success is reported twice, by the HRESULT and by *ok. A VARIANT_BOOL is a 16-bit value where
  // true is -1 and false is 0, so set *ok to VARIANT_TRUE rather than 1, which fails a comparison
  // with VARIANT_TRUE.
  virtual HRESULT RegisterCommands(VARIANT_BOOL first_time, VARIANT_BOOL* ok) = 0;  // 4
  // An interface pointer the add-in kept since ConnectAddIn still holds a reference on a host
  // object. Release such pointers by this call, or the host's objects outlive the connection.
  virtual HRESULT DisconnectAddIn(VARIANT_BOOL reserved) = 0;                    // 5

 protected:
  // Protected and not virtual, here and in the interfaces below: deleting through an interface
  // pointer does not compile, so lifetime stays with AddRef and Release, and no destructor entry
  // is added to the table whose layout the host fixes.
  ~IHostAddIn() = default;
};

// Menu item kinds of AddMenuItem / FindMenuItem.
constexpr LONG HOST_MENU_COMMAND = 0;
constexpr LONG HOST_MENU_POPUP = 1;
constexpr LONG HOST_MENU_SEPARATOR = 2;

// IUnknown fills slots 0 to 2 and IDispatch 3 to 6, so the first method declared here lands in
// slot 7. The same start holds for each interface below that derives from IDispatch.
class IHostApplication : public IDispatch {
 public:
  // The commands object is an IDispatch, the interface that finds a method from its name at run
  // time. AddCommand and the export and import registrations pass their methods as text, so a
  // misspelt name is not caught by the compiler.
  virtual HRESULT RegisterToolbarAddIn(void* instance, IDispatch* commands, LONG bitmap1,
                                       LONG bitmap2, LONG cookie) = 0;           // 7
  // Check both the HRESULT and *ok: a call can succeed as a call while *ok still says that the
  // command was refused. The texts passed in are BSTRs, so they must come from the BSTR allocator;
  // a plain wide string literal lacks the length prefix.
  virtual HRESULT AddCommand(BSTR method, BSTR update_method, BSTR text, BSTR tip,
                             LONG cookie, VARIANT_BOOL* ok, LONG reserved) = 0;  // 8
  virtual HRESULT SetStatusText(BSTR text) = 0;                                   // 9
  // The switch has two states, so code that passes VARIANT_FALSE before a dialog needs a matching
  // VARIANT_TRUE on every way out, early error returns included.
  virtual HRESULT EnableModeless(VARIANT_BOOL enable) = 0;                        // 10
  // A successful HRESULT does not promise a design: *design is null when there is none, so test
  // the pointer before using it and Release it afterwards.
  virtual HRESULT GetActiveDesign(IHostDesign** design) = 0;                      // 11
  // Dropping this placeholder would move every later method up one place: AddToolbarButton would
  // go from slot 14 to 13, and a call to it would enter a different host method with the wrong
  // arguments. To use a placeholder's slot, replace it in place with the real signature.
  HOST_SLOT(12)
  HOST_SLOT(13)
  virtual HRESULT AddToolbarButton(BSTR bar, LONG position, LONG kind, LONG cookie,
                                   VARIANT_BOOL* ok, LONG reserved) = 0;         // 14
  virtual HRESULT AddMenuItem(BSTR path, LONG position, LONG kind, LONG cookie,
                              VARIANT_BOOL* ok, LONG reserved) = 0;              // 15
  // The path and kind have the same types as in AddMenuItem, and *position has the type of that
  // method's position argument, so a place can be looked up first and then used for an insertion.
  virtual HRESULT FindMenuItem(BSTR path, LONG start, LONG kind, LONG* position) = 0;  // 16
  // The three progress calls belong together: this one gives the range, ProgressSet moves within
  // it and ProgressEnd closes it. With a range of 0 to 200, a value of 50 stands for a quarter. An
  // early return between them should still reach ProgressEnd.
  virtual HRESULT ProgressStart(LONG low, LONG high) = 0;                         // 17
  virtual HRESULT ProgressSet(LONG value) = 0;                                    // 18
  virtual HRESULT ProgressEnd() = 0;                                              // 19
  virtual HRESULT RegisterExportType(BSTR method, BSTR description, BSTR pattern, LONG cookie,
                                     VARIANT_BOOL* ok, LONG reserved) = 0;       // 20
  virtual HRESULT RegisterAddIn(void* instance, IDispatch* commands, LONG cookie,
                                LONG reserved) = 0;                              // 21
  virtual HRESULT RegisterImportType(BSTR method, BSTR description, BSTR pattern, LONG cookie,
                                     VARIANT_BOOL* ok, LONG reserved) = 0;       // 22
  virtual HRESULT GetImportFileName(BSTR* name) = 0;                              // 23
  HOST_SLOT(24)
  HOST_SLOT(25)
  virtual HRESULT GetSelectedSymbol(IHostSymbol** symbol) = 0;                    // 26
  virtual HRESULT GetActiveSheet(IHostSheet** sheet) = 0;                         // 27
  HOST_SLOT(28)
  virtual HRESULT HostMessageBox(BSTR text, LONG flags, LONG* result) = 0;        // 29

 protected:
  ~IHostApplication() = default;
};

// The design keeps a separate current element for parts, nets, variants and top sheets. The
// selection is state of the host object, not of the caller, so a helper that selects another part
// changes what the next GetPart of its caller returns.
class IHostDesign : public IDispatch {
 public:
  virtual HRESULT GetPartCount(LONG* count) = 0;                 // 7
  // The outcome of the selection comes back in *status, apart from the HRESULT. Fetch the element
  // straight after selecting it, as GetPart has no index of its own and answers for whatever is
  // current.
  virtual HRESULT SelectPart(LONG index, LONG* status) = 0;      // 8
  virtual HRESULT GetPart(IHostPart** part) = 0;                 // 9
  virtual HRESULT GetNetCount(LONG* count) = 0;                  // 10
  virtual HRESULT SelectNet(LONG index, LONG* status) = 0;       // 11
  virtual HRESULT GetNet(IHostNet** net) = 0;                    // 12
  virtual HRESULT GetVariantCount(LONG* count) = 0;              // 13
  // Index -1 selects no variant (the whole design).
  virtual HRESULT SelectVariant(LONG index, LONG* status) = 0;   // 14
  virtual HRESULT GetVariantName(BSTR* name) = 0;                // 15
  virtual HRESULT GetPath(BSTR* path) = 0;                       // 16
  virtual HRESULT GetCurrentShape(IHostShape** shape) = 0;          // 17
  // No object is handed back. By the rules in host_model.h the new shape becomes current, so
  // GetCurrentShape fetches it for filling in. There, component is 0 for ports and sheet symbols
  // and 1 by default. Calling FindShape first avoids making a second shape whose name differs only
  // in case.
  virtual HRESULT CreateShape(BSTR name, int16_t component) = 0;    // 18
  virtual HRESULT GetTopSheetCount(LONG* count) = 0;             // 19
  // For top sheets the get stands before the select, the reverse of parts and nets above. Keep
  // this order as it is: the position in the table counts, not the pattern of the neighbouring
  // methods.
  virtual HRESULT GetTopSheet(IHostSheet** sheet) = 0;           // 20
  virtual HRESULT SelectTopSheet(LONG index, LONG* status) = 0;  // 21
  // The new sheet is not returned; it becomes the current top sheet, and GetTopSheet hands it out.
  // Sheets below it are added on that sheet with AddSubSheet, not here.
  virtual HRESULT AddTopSheet(BSTR name, BSTR file, LONG grid, LONG x0, LONG y0, LONG x2,
                              LONG y2) = 0;                      // 22
  virtual HRESULT ImportComplete() = 0;                          // 23
  // *not_found is 0 when a shape of that name (without regard to case)
  // exists; it becomes the current shape.
  virtual HRESULT FindShape(BSTR name, LONG* not_found) = 0;     // 24

 protected:
  ~IHostDesign() = default;
};

// Sheets form a tree: the design hands out the top sheets, and GetSubSheet returns this same
// interface for the level below, so a walk over all sheets is recursive. Wires, buses, shapes,
// symbols, attributes, graphics and sub-sheets each have their own selection, so selecting a wire
// leaves the current symbol alone.
class IHostSheet : public IDispatch {
 public:
  HOST_SLOT(7)
  HOST_SLOT(8)
  virtual HRESULT GetName(BSTR* name) = 0;                            // 9
  HOST_SLOT(10)
  HOST_SLOT(11)
  virtual HRESULT GetWire(IHostWire** wire) = 0;                      // 12
  virtual HRESULT GetBus(IHostWire** bus) = 0;                        // 13
  // AddWire and AddBus return no object. The new element becomes current in its own collection, so
  // a label is added by calling GetWire, or GetBus for a bus, and then AddLabel on the result.
  virtual HRESULT AddWire(LONG x1, LONG y1, LONG x2, LONG y2) = 0;   // 14
  virtual HRESULT AddBus(LONG x1, LONG y1, LONG x2, LONG y2) = 0;    // 15
  virtual HRESULT GetSubSheetCount(LONG* count) = 0;                  // 16
  virtual HRESULT SelectSubSheet(LONG index, LONG* status) = 0;       // 17
  virtual HRESULT GetSubSheet(IHostSheet** sheet) = 0;                // 18
  virtual HRESULT GetWireCount(LONG* count) = 0;                      // 19
  virtual HRESULT GetBusCount(LONG* count) = 0;                       // 20
  virtual HRESULT GetShapeCount(LONG* count) = 0;                     // 21
  virtual HRESULT GetSymbolCount(LONG* count) = 0;                    // 22
  virtual HRESULT SelectWire(LONG index, LONG* status) = 0;           // 23
  virtual HRESULT SelectBus(LONG index, LONG* status) = 0;            // 24
  virtual HRESULT SelectShape(LONG index, LONG* status) = 0;          // 25
  virtual HRESULT SelectSymbol(LONG index, LONG* status) = 0;         // 26
  virtual HRESULT GetSymbol(IHostSymbol** symbol) = 0;                // 27
  virtual HRESULT GetShape(IHostShape** shape) = 0;                   // 28
  virtual HRESULT GetAttributeCount(LONG* count) = 0;                 // 29
  virtual HRESULT SelectAttribute(LONG index, LONG* status) = 0;      // 30
  virtual HRESULT GetAttribute(IHostAttribute** attribute) = 0;       // 31
  virtual HRESULT GetGrid(LONG* grid) = 0;                            // 32
  HOST_SLOT(33)
  virtual HRESULT GetExtents(LONG* x1, LONG* y1, LONG* x2, LONG* y2) = 0;  // 34
  virtual HRESULT GetJunctionCount(LONG* count) = 0;                  // 35
  // Junctions have no selection: the index goes straight into this call and into GetJunctionNet.
  // Use the same index in both to pair a position with its net.
  virtual HRESULT GetJunctionPosition(LONG index, LONG* x, LONG* y) = 0;   // 36
  virtual HRESULT GetJunctionNet(LONG index, IHostNet** net) = 0;     // 37
  // Adding a sub-sheet also places a symbol for it on this sheet. By the rules in host_model.h
  // that symbol is made from the shape named like the sheet, so the shape has to exist before this
  // call.
  virtual HRESULT AddSubSheet(BSTR name, BSTR file, LONG grid, LONG x0, LONG y0, LONG x2,
                              LONG y2) = 0;                         // 38
  virtual HRESULT SheetComplete() = 0;                                // 39
  virtual HRESULT AddAttribute() = 0;                                 // 40
  // Places sub-shape `offset` of the shape for section `section` of the
  // part `reference`; the symbol becomes current.
  virtual HRESULT PlaceSymbol(BSTR shape, BSTR reference, LONG offset, LONG section) = 0;  // 41
  HOST_SLOT(42)
  virtual HRESULT GetSheetSymbol(IHostSymbol** symbol) = 0;           // 43
  // Here style comes before width, while the IHostGraphics methods take width before style. Both
  // are LONG, so swapping them compiles without a warning. The kind numbers are those of
  // GraphicKind, such as 1 for a line and 9 for a polygon.
  virtual HRESULT AddGraphic(int16_t kind, VARIANT* points, LONG count, LONG style, LONG width,
                             LONG color, LONG extra1, LONG extra2) = 0;  // 44
  virtual HRESULT GetGraphicCount(LONG* count) = 0;                   // 45
  virtual HRESULT SelectGraphic(LONG index, LONG* status) = 0;        // 46
  HOST_SLOT(47)
  // kind 8 is a polyline; points is a VARIANT holding a vector of 32-bit
  // integers x0, y0, x1, y1, ...; extra1/extra2 are fill style and colour.
  virtual HRESULT GetGraphic(int16_t* kind, VARIANT* points, LONG* count, LONG* style,
                             LONG* width, LONG* color, LONG* extra1, LONG* extra2) = 0;  // 48
  // The sheet's tag text for the current symbol.
  virtual HRESULT GetSymbolTag(BSTR* tag) = 0;                        // 49

 protected:
  ~IHostSheet() = default;
};

// A symbol is one placed section of a part. Several symbols can therefore lead through GetPart to
// the same part: a part with four sections may have four symbols, possibly on different sheets.
class IHostSymbol : public IDispatch {
 public:
  HOST_SLOT(7)
  HOST_SLOT(8)
  virtual HRESULT SetPosition(LONG x, LONG y) = 0;                    // 9
  virtual HRESULT GetPosition(LONG* x, LONG* y) = 0;                  // 10
  virtual HRESULT GetPinCount(LONG* count) = 0;                       // 11
  virtual HRESULT SelectPin(LONG index, LONG* status) = 0;            // 12
  virtual HRESULT GetOrientation(LONG* orientation) = 0;              // 13
  virtual HRESULT SetOrientation(LONG orientation) = 0;               // 14
  // Pins are selected with SelectPin, three slots earlier, and fetched here; the orientation pair
  // sits between the two in the table.
  virtual HRESULT GetPin(IHostPin** pin) = 0;                         // 15
  virtual HRESULT GetAttributeCount(LONG* count) = 0;                 // 16
  virtual HRESULT SelectAttribute(LONG index, LONG* status) = 0;      // 17
  virtual HRESULT GetAttribute(IHostAttribute** attribute) = 0;       // 18
  // Appends an empty attribute and makes it current.
  virtual HRESULT AddAttribute() = 0;                                 // 19
  virtual HRESULT GetPart(IHostPart** part) = 0;                      // 20
  virtual HRESULT GetSectionIndex(LONG* index) = 0;                   // 21
  // The section comes as an attribute, with a position, font and colour of its own, because it is
  // text drawn on the sheet. It holds the section's letter, while GetSectionIndex gives the
  // number.
  virtual HRESULT GetSection(IHostAttribute** section) = 0;           // 22
  // Removes every attribute of that name (index -1) or the one at index.
  virtual HRESULT RemoveAttribute(LONG index, BSTR name) = 0;         // 23

 protected:
  ~IHostSymbol() = default;
};

// A part is the logical component, apart from where it is drawn. Value and device have no setters
// here: in host_model.h they are taken from the "KT_VALUE" and "KT_DEVICE" attributes of the
// part's symbols, so those are what to change.
class IHostPart : public IDispatch {
 public:
  HOST_SLOT(7)
  HOST_SLOT(8)
  HOST_SLOT(9)
  virtual HRESULT GetReference(BSTR* reference) = 0;                  // 10
  // This returns the name of the shape as text, unlike GetShape on a sheet, which returns an
  // object. GetShapeDefinition below gives the object.
  virtual HRESULT GetShape(BSTR* shape) = 0;                          // 11
  virtual HRESULT GetValue(BSTR* value) = 0;                          // 12
  virtual HRESULT GetDevice(BSTR* device) = 0;                        // 13
  HOST_SLOT(14)
  HOST_SLOT(15)
  HOST_SLOT(16)
  HOST_SLOT(17)
  virtual HRESULT GetShapeDefinition(IHostShape** shape) = 0;         // 18
  // The sections are the copies of all the shape's sub-shapes added up. A shape with one sub-shape
  // of 4 copies and another of 1 copy gives 4 + 1 = 5 sections.
  virtual HRESULT GetSectionCount(LONG* count) = 0;                   // 19
  virtual HRESULT SelectSection(LONG index, LONG* status) = 0;        // 20
  // The symbol placed for the current section; null when not placed.
  virtual HRESULT GetSymbol(IHostSymbol** symbol) = 0;                // 21
  virtual HRESULT GetIncludeFlag(LONG* include) = 0;                  // 22
  HOST_SLOT(23)
  HOST_SLOT(24)
  virtual HRESULT HasSubSheet(LONG* has) = 0;                         // 25
  virtual HRESULT GetSubSheet(IHostSheet** sheet) = 0;                // 26

 protected:
  ~IHostPart() = default;
};

// This is a pin of a symbol placed on a sheet. The pin in the shape definition is IHostShapePin,
// and a net's entry for a pin is IHostNetPin; the three interfaces have different tables and
// cannot stand in for each other.
class IHostPin : public IDispatch {
 public:
  virtual HRESULT GetVisible(LONG* visible) = 0;                      // 7
  virtual HRESULT SetVisible(LONG visible) = 0;                       // 8
  HOST_SLOT(9)
  virtual HRESULT SetColor(LONG color) = 0;                           // 10
  virtual HRESULT GetAttributeCount(LONG* count) = 0;                 // 11
  virtual HRESULT SelectAttribute(LONG index, LONG* status) = 0;      // 12
  virtual HRESULT GetAttribute(IHostAttribute** attribute) = 0;       // 13
  virtual HRESULT AddAttribute() = 0;                                 // 14
  // The pin number is text in an attribute, so it has its own font, position and visibility and
  // need not be numeric. Do not convert it to an integer without allowing for that.
  virtual HRESULT GetNumberAttribute(IHostAttribute** number) = 0;    // 15
  // An unconnected pin has no net and gives null, so test *net before asking for its name.
  virtual HRESULT GetNet(IHostNet** net) = 0;                         // 16
  HOST_SLOT(17)
  virtual HRESULT GetPinData(IHostPinData** data) = 0;                // 18
  // The parameters match IHostSymbol::RemoveAttribute, where index -1 means every attribute of the
  // given name rather than the last one.
  virtual HRESULT RemoveAttribute(LONG index, BSTR name) = 0;         // 19

 protected:
  ~IHostPin() = default;
};

// A net's entry for a pin holds a part and a pin name, with no way back to the drawn pin. To reach
// that, go from the part to its sections and symbols and compare the pins there.
class IHostNetPin : public IDispatch {
 public:
  HOST_SLOT(7)
  virtual HRESULT GetPart(IHostPart** part) = 0;                      // 8
  virtual HRESULT GetName(BSTR* name) = 0;                            // 9

 protected:
  ~IHostNetPin() = default;
};

class IHostNet : public IDispatch {
 public:
  virtual HRESULT GetPinCount(LONG* count) = 0;                       // 7
  virtual HRESULT SelectPin(LONG index, LONG* status) = 0;            // 8
  virtual HRESULT GetPin(IHostNetPin** pin) = 0;                      // 9
  virtual HRESULT GetAttributeCount(LONG* count) = 0;                 // 10
  // Net attributes are read by index in one call, without a select, and come as two texts rather
  // than an IHostAttribute. Both BSTRs belong to the caller, so free both, also when only one is
  // wanted.
  virtual HRESULT GetAttribute(LONG index, BSTR* name, BSTR* value, LONG flag) = 0;  // 11
  virtual HRESULT GetName(BSTR* name) = 0;                            // 12
  virtual HRESULT GetNumber(LONG* number) = 0;                        // 13

 protected:
  ~IHostNet() = default;
};

// Attributes serve for symbol, pin, sheet and shape properties, and for wire labels, pin numbers
// and section letters too. To make one, call AddAttribute on the owner, fetch the new element with
// its GetAttribute, then set the name and value on it.
class IHostAttribute : public IDispatch {
 public:
  virtual HRESULT GetName(BSTR* name) = 0;                            // 7
  virtual HRESULT SetName(BSTR name) = 0;                             // 8
  virtual HRESULT GetValue(BSTR* value) = 0;                          // 9
  virtual HRESULT SetValue(BSTR value) = 0;                           // 10
  // In host_model.h the colour is 0x00BBGGRR, with red in the lowest byte: pure red is 0x000000FF
  // (255) and pure blue 0x00FF0000 (16711680). Values in the usual web order need red and blue
  // swapped first.
  virtual HRESULT GetColor(LONG* color) = 0;                          // 11
  virtual HRESULT SetColor(LONG color) = 0;                           // 12
  virtual HRESULT GetJustification(LONG* justification) = 0;          // 13
  virtual HRESULT SetJustification(LONG justification) = 0;          // 14
  virtual HRESULT GetVisibility(LONG* visible) = 0;                   // 15
  virtual HRESULT SetVisible(LONG visible) = 0;                       // 16
  virtual HRESULT GetRotated(LONG* rotated) = 0;                      // 17
  virtual HRESULT SetRotated(LONG rotated) = 0;                       // 18
  virtual HRESULT GetPosition(LONG* x, LONG* y) = 0;                  // 19
  virtual HRESULT SetPosition(LONG x, LONG y) = 0;                    // 20
  virtual HRESULT GetFont(IHostFont** font) = 0;                      // 21
  // The second value carries the section suffix or the pin number, depending on the attribute.
  // There is no setter for it in this interface; SetValue changes the first value.
  virtual HRESULT GetSecondValue(BSTR* value) = 0;                    // 22
  HOST_SLOT(23)
  HOST_SLOT(24)
  virtual HRESULT SetAttributeFlag(LONG flag) = 0;                    // 25
  virtual HRESULT Refresh() = 0;                                      // 26

 protected:
  ~IHostAttribute() = default;
};

// Get/set pairs in the field order of a Windows logical font.
class IHostFont : public IDispatch {
 public:
  // Counting the fields from 0, field n has its getter in slot 7 + 2n and its setter in the next
  // one. Weight is field 4, giving slots 15 and 16; the face name is field 13, giving 33 and 34.
  virtual HRESULT GetHeight(LONG* v) = 0;              // 7
  virtual HRESULT SetHeight(LONG v) = 0;               // 8
  virtual HRESULT GetWidth(LONG* v) = 0;               // 9
  virtual HRESULT SetWidth(LONG v) = 0;                // 10
  virtual HRESULT GetEscapement(LONG* v) = 0;          // 11
  virtual HRESULT SetEscapement(LONG v) = 0;           // 12
  virtual HRESULT GetOrientation(LONG* v) = 0;         // 13
  virtual HRESULT SetOrientation(LONG v) = 0;          // 14
  virtual HRESULT GetWeight(LONG* v) = 0;              // 15
  virtual HRESULT SetWeight(LONG v) = 0;               // 16
  // From here to the pitch and family the values are 16 bits wide, while a Windows LOGFONT keeps
  // these fields in single bytes, so copying them into one narrows them.
  virtual HRESULT GetItalic(int16_t* v) = 0;           // 17
  virtual HRESULT SetItalic(int16_t v) = 0;            // 18
  virtual HRESULT GetUnderline(int16_t* v) = 0;        // 19
  virtual HRESULT SetUnderline(int16_t v) = 0;         // 20
  virtual HRESULT GetStrikeOut(int16_t* v) = 0;        // 21
  virtual HRESULT SetStrikeOut(int16_t v) = 0;         // 22
  virtual HRESULT GetCharSet(int16_t* v) = 0;          // 23
  virtual HRESULT SetCharSet(int16_t v) = 0;           // 24
  virtual HRESULT GetOutPrecision(int16_t* v) = 0;     // 25
  virtual HRESULT SetOutPrecision(int16_t v) = 0;      // 26
  virtual HRESULT GetClipPrecision(int16_t* v) = 0;    // 27
  virtual HRESULT SetClipPrecision(int16_t v) = 0;     // 28
  virtual HRESULT GetQuality(int16_t* v) = 0;          // 29
  virtual HRESULT SetQuality(int16_t v) = 0;           // 30
  virtual HRESULT GetPitchAndFamily(int16_t* v) = 0;   // 31
  virtual HRESULT SetPitchAndFamily(int16_t v) = 0;    // 32
  // The name is a BSTR of any length, but a LOGFONT face name has room for 32 characters with its
  // terminator, so bound the copy when filling one.
  virtual HRESULT GetFaceName(BSTR* name) = 0;         // 33
  virtual HRESULT SetFaceName(BSTR name) = 0;          // 34

 protected:
  ~IHostFont() = default;
};

// Wires and buses answer the same interface.
class IHostWire : public IDispatch {
 public:
  // Nothing in this interface tells a wire from a bus. The caller has to remember whether the
  // object came from GetWire or GetBus.
  virtual HRESULT GetEnds(LONG* x1, LONG* y1, LONG* x2, LONG* y2) = 0;  // 7
  HOST_SLOT(8)
  virtual HRESULT GetLabelCount(LONG* count) = 0;                     // 9
  virtual HRESULT SelectLabel(LONG index, LONG* status) = 0;          // 10
  virtual HRESULT GetLabel(IHostAttribute** label) = 0;               // 11
  virtual HRESULT AddLabel() = 0;                                     // 12
  virtual HRESULT GetNet(IHostNet** net) = 0;                         // 13

 protected:
  ~IHostWire() = default;
};

class IHostShape : public IDispatch {
 public:
  virtual HRESULT GetName(BSTR* name) = 0;                            // 7
  HOST_SLOT(8)
  virtual HRESULT GetReferencePrefix(BSTR* prefix) = 0;               // 9
  HOST_SLOT(10)
  virtual HRESULT HasReference(LONG* has) = 0;                        // 11
  HOST_SLOT(12)
  virtual HRESULT GetSubShapeCount(LONG* count) = 0;                  // 13
  // The get comes before the select in the table here too, although SelectSubShape has to be
  // called first to choose which sub-shape this returns.
  virtual HRESULT GetSubShape(IHostSubShape** sub) = 0;               // 14
  virtual HRESULT SelectSubShape(LONG index, LONG* status) = 0;       // 15
  // The copies count fixes how many pin-number attributes each pin added later receives. With 4
  // copies, every AddPin on the new sub-shape creates 4 numbers to fill in.
  virtual HRESULT AddSubShape(BSTR name, LONG copies, int16_t gate_flag) = 0;  // 16
  virtual HRESULT GetAttributeCount(LONG* count) = 0;                 // 17
  virtual HRESULT SelectAttribute(LONG index, LONG* status) = 0;      // 18
  virtual HRESULT GetAttribute(IHostAttribute** attribute) = 0;       // 19
  virtual HRESULT AddAttribute() = 0;                                 // 20
  virtual HRESULT GetNameAttribute(IHostAttribute** name) = 0;        // 21

 protected:
  ~IHostShape() = default;
};

class IHostSubShape : public IDispatch {
 public:
  HOST_SLOT(7)
  HOST_SLOT(8)
  HOST_SLOT(9)
  HOST_SLOT(10)
  virtual HRESULT GetGraphics(IHostGraphics** graphics) = 0;          // 11
  virtual HRESULT GetCopyCount(LONG* count) = 0;                      // 12
  HOST_SLOT(13)
  virtual HRESULT GetReferenceAttribute(IHostAttribute** reference) = 0;  // 14
  virtual HRESULT GetPinCount(LONG* count) = 0;                       // 15
  virtual HRESULT SelectPin(LONG index, LONG* status) = 0;            // 16
  virtual HRESULT GetPin(IHostShapePin** pin) = 0;                    // 17
  virtual HRESULT GetExtents(LONG* x1, LONG* y1, LONG* x2, LONG* y2) = 0;  // 18
  virtual HRESULT SetFrame(LONG x0, LONG y0, LONG x2, LONG y2) = 0;   // 19
  // The new pin gets one pin-number attribute per copy of the sub-shape.
  virtual HRESULT AddPin(int16_t type, int16_t style, int16_t side, int16_t swap, int16_t group,
                         LONG color, LONG x, LONG y) = 0;            // 20
  virtual HRESULT GetAttributeCount(LONG* count) = 0;                 // 21
  // Among the attribute collections in these interfaces this is the one with the get (22) ahead of
  // the select (23). Copying the order from another interface would swap the two slots.
  virtual HRESULT GetAttribute(IHostAttribute** attribute) = 0;       // 22
  virtual HRESULT SelectAttribute(LONG index, LONG* status) = 0;      // 23
  virtual HRESULT AddAttribute() = 0;                                 // 24

 protected:
  ~IHostSubShape() = default;
};

// The interface reads type, style, side, swap, group and position but declares no setters for
// them, so they have to be right when AddPin creates the pin.
class IHostShapePin : public IDispatch {
 public:
  virtual HRESULT GetType(int16_t* type) = 0;                         // 7
  HOST_SLOT(8)
  virtual HRESULT GetStyle(LONG* style) = 0;                          // 9
  HOST_SLOT(10)
  virtual HRESULT GetSide(int16_t* side) = 0;                         // 11
  HOST_SLOT(12)
  virtual HRESULT GetSwap(int16_t* swap) = 0;                         // 13
  HOST_SLOT(14)
  virtual HRESULT GetGroup(int16_t* group) = 0;                       // 15
  HOST_SLOT(16)
  HOST_SLOT(17)
  HOST_SLOT(18)
  virtual HRESULT GetPosition(LONG* x, LONG* y) = 0;                  // 19
  HOST_SLOT(20)
  virtual HRESULT GetPinNumberCount(LONG* count) = 0;                 // 21
  virtual HRESULT SelectPinNumber(LONG index, LONG* status) = 0;      // 22
  // The current pin-number attribute (its second value is the number).
  virtual HRESULT GetPinNumber(IHostAttribute** number) = 0;          // 23
  virtual HRESULT GetAttributeCount(LONG* count) = 0;                 // 24
  virtual HRESULT SelectAttribute(LONG index, LONG* status) = 0;      // 25
  virtual HRESULT GetAttribute(IHostAttribute** attribute) = 0;       // 26
  virtual HRESULT AddAttribute() = 0;                                 // 27

 protected:
  ~IHostShapePin() = default;
};

// The connection data of a placed symbol's pin; only the old-format import
// calls it.
class IHostPinData : public IDispatch {
 public:
  HOST_SLOT(7)
  HOST_SLOT(8)
  HOST_SLOT(9)
  virtual HRESULT SetName(BSTR name) = 0;                             // 10
  HOST_SLOT(11)
  HOST_SLOT(12)
  HOST_SLOT(13)
  HOST_SLOT(14)
  virtual HRESULT SetGroup(int16_t group) = 0;                        // 15
  HOST_SLOT(16)
  virtual HRESULT SetType(int16_t type) = 0;                          // 17
  HOST_SLOT(18)
  virtual HRESULT SetSwap(int16_t swap) = 0;                          // 19
  HOST_SLOT(20)
  virtual HRESULT SetNumber(LONG number) = 0;                         // 21

 protected:
  ~IHostPinData() = default;
};

// Point lists are VARIANTs holding a vector of 32-bit integers x0, y0, ...
class IHostGraphics : public IDispatch {
 public:
  // Each kind is counted and indexed on its own, so an arc index says nothing about lines. Read
  // the elements in one loop per kind, each bounded by its own count.
  virtual HRESULT GetLineCount(LONG* count) = 0;                      // 7
  virtual HRESULT GetArcCount(LONG* count) = 0;                       // 8
  virtual HRESULT GetEllipseCount(LONG* count) = 0;                   // 9
  virtual HRESULT GetPieCount(LONG* count) = 0;                       // 10
  virtual HRESULT GetRectangleCount(LONG* count) = 0;                 // 11
  virtual HRESULT GetPolylineCount(LONG* count) = 0;                  // 12
  virtual HRESULT GetPolygonCount(LONG* count) = 0;                   // 13
  // Start, end and centre point.
  virtual HRESULT GetArc(LONG index, LONG* sx, LONG* sy, LONG* ex, LONG* ey, LONG* cx, LONG* cy,
                         LONG* width, LONG* style, LONG* color) = 0;              // 14
  HOST_SLOT(15)
  virtual HRESULT AddArc(LONG sx, LONG sy, LONG ex, LONG ey, LONG cx, LONG cy, LONG width,
                         LONG style, LONG color) = 0;                             // 16
  HOST_SLOT(17)
  virtual HRESULT AddPie(LONG sx, LONG sy, LONG ex, LONG ey, LONG cx, LONG cy, LONG width,
                         LONG style, LONG color, LONG fill_style, LONG fill_color) = 0;  // 18
  virtual HRESULT GetPie(LONG index, LONG* sx, LONG* sy, LONG* ex, LONG* ey, LONG* cx, LONG* cy,
                         LONG* width, LONG* style, LONG* color, LONG* fill_style,
                         LONG* fill_color) = 0;                                   // 19
  // No point count is passed, so it follows from the length of the vector. Corners (0, 0) and (20,
  // 10) go in as the four integers 0, 0, 20, 10.
  virtual HRESULT AddRectangle(VARIANT* points, LONG width, LONG style, LONG color,
                               LONG fill_style, LONG fill_color) = 0;          // 20
  HOST_SLOT(21)
  virtual HRESULT GetEllipse(LONG index, VARIANT* points, LONG* width, LONG* style, LONG* color,
                             LONG* fill_style, LONG* fill_color) = 0;             // 22
  virtual HRESULT AddLine(LONG x1, LONG y1, LONG x2, LONG y2, LONG width, LONG style,
                          LONG color) = 0;                                        // 23
  HOST_SLOT(24)
  virtual HRESULT GetLine(LONG index, LONG* x1, LONG* y1, LONG* x2, LONG* y2, LONG* width,
                          LONG* style, LONG* color) = 0;                          // 25
  virtual HRESULT AddPolygon(VARIANT* points, LONG width, LONG style, LONG color,
                             LONG fill_style, LONG fill_color) = 0;            // 26
  HOST_SLOT(27)
  virtual HRESULT GetRectangle(LONG index, VARIANT* points, LONG* width, LONG* style,
                               LONG* color, LONG* fill_style, LONG* fill_color) = 0;  // 28
  // A polyline is open and so has no fill arguments, unlike the closed polygon. Use AddPolygon for
  // an outline that is to be filled.
  virtual HRESULT AddPolyline(VARIANT* points, LONG width, LONG style, LONG color) = 0;  // 29
  HOST_SLOT(30)
  virtual HRESULT GetPolyline(LONG index, VARIANT* points, LONG* width, LONG* style,
                              LONG* color) = 0;                                   // 31
  virtual HRESULT AddEllipse(VARIANT* points, LONG width, LONG style, LONG color,
                             LONG fill_style, LONG fill_color) = 0;            // 32
  HOST_SLOT(33)
  virtual HRESULT GetPolygon(LONG index, VARIANT* points, LONG* width, LONG* style, LONG* color,
                             LONG* fill_style, LONG* fill_color) = 0;             // 34

 protected:
  ~IHostGraphics() = default;
};

// The host's class identifier, whose HKCR\CLSID key (LocalServer32) names
// the host program.
inline constexpr char kHostClassId[] = "{AAA59DC0-EF91-11CE-8513-444553540000}";
