// The stored properties of this library's classes, registered with the class registry.
#include "platform/core/Stream.h"
#include "platform/forms/Application.h"
#include "platform/forms/Bevel.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Edit.h"
#include "platform/forms/FormLoader.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "platform/forms/Timer.h"
#include "platform/gdi/Bmp.h"

namespace {

template <class T> using Setter = std::function<void(T&, const TFormValue&, TLoadContext&)>;

// Adapts a plain setter to the registry's form: the stored value is converted with ValueInt and
// narrowed to int. The setter is captured by copy because the registered lambda outlives this
// call. Bool, Str and Enum follow the same pattern, so the registrations below need only name a
// property and say where its value goes.
template <class T> void Int(const std::string& cls, const std::string& name, std::function<void(T&, int)> set)
{
    RegisterProperty<T>(
        cls, name, [set](T& c, const TFormValue& v, TLoadContext& ctx) { set(c, int(ValueInt(v, ctx))); });
}

template <class T> void Bool(const std::string& cls, const std::string& name, std::function<void(T&, bool)> set)
{
    RegisterProperty<T>(cls, name, [set](T& c, const TFormValue& v, TLoadContext& ctx) { set(c, ValueBool(v, ctx)); });
}

template <class T> void Str(const std::string& cls, const std::string& name, std::function<void(T&, std::string)> set)
{
    RegisterProperty<T>(
        cls, name, [set](T& c, const TFormValue& v, TLoadContext& ctx) { set(c, ValueString(v, ctx)); });
}

// The position of a name in the list becomes the enum's value, so names must stand in the order of
// the enum's declaration. With AlignmentNames, "taCenter" is at position 2 and gives
// TAlignment(2), which is taCenter. A name inserted or moved on one side only would quietly shift
// the values after it.
template <class T, class E>
void Enum(
    const std::string& cls, const std::string& name, std::vector<std::string> names, std::function<void(T&, E)> set)
{
    RegisterProperty<T>(
        cls, name, [set, names](T& c, const TFormValue& v, TLoadContext& ctx) { set(c, E(ValueEnum(v, names, ctx))); });
}

// Picture data: the graphic's class name (a length-prefixed string), then its data; for a
// bitmap a 32-bit size and the BMP file (files without the size are taken too), for an icon
// the icon file.
void ReadPictureData(TPicture& picture, std::span<const uint8_t> bytes, TLoadContext& ctx)
{
    // The first byte is the length of the class name, so a length of 7 needs at least 8 bytes.
    // Once this holds, the two slices below stay within the data; the second may be empty.
    if (bytes.empty() || size_t(bytes[0]) + 1 > bytes.size())
        throw EPropertyError(ctx.Where() + ": Invalid property value");
    std::string cls(bytes.begin() + 1, bytes.begin() + 1 + bytes[0]);
    std::span<const uint8_t> data(bytes.data() + 1 + bytes[0], bytes.size() - 1 - bytes[0]);
    if (cls == "TBitmap") {
        // A BMP file starts with the letters BM, which tells a bare file from one with a size in
        // front.
        if (data.size() >= 4 && !(data[0] == 'B' && data[1] == 'M')) {
            // The size is stored low byte first: bytes 54, 1, 0, 0 give 54 + 256 = 310.
            uint32_t size
                = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
            // At least 4 bytes are known to be there, so the subtraction cannot wrap. A size
            // larger than the rest means cut-off data, while extra bytes after the bitmap are
            // dropped by subspan.
            if (size > data.size() - 4)
                throw EReadError();
            data = data.subspan(4, size);
        }
        TBytesStream stream(data);
        // The file is read into a local bitmap first, so an error while reading leaves the picture
        // as it was. Assign then announces the change, which lets an image control resize and
        // repaint.
        TBitmap bitmap;
        ReadBmp(stream, bitmap, int64_t(data.size()));
        picture.Assign(bitmap);
    } else if (cls == "TIcon")
        picture.SetIcon(TIcon::FromIcoBytes(data));
    else
        throw EPropertyError(ctx.Where() + ": Unknown picture class " + cls);
}

// Registers the parts of a font as separate properties under dotted names. Each setter that
// changes the font also clears ParentFont, marking the font as the control's own.
void RegisterFont(const std::string& cls)
{
    RegisterProperty<TControl>(cls, "Font.Name", [](TControl& c, const TFormValue& v, TLoadContext& ctx) {
        c.Font.Name = ValueString(v, ctx);
        c.ParentFont = false;
    });
    Int<TControl>(cls, "Font.Height", [](TControl& c, int h) {
        c.Font.Height = h;
        c.ParentFont = false;
    });
    Int<TControl>(cls, "Font.Size", [](TControl& c, int pt) {
        // Turns points into pixels at 96 per inch, where a point is 1/72 inch; adding 36, half of
        // 72, rounds to the nearest pixel. Size 8 gives (768 + 36) / 72 = 11, stored as -11. In
        // GDI a negative height measures the characters themselves rather than the whole line
        // cell.
        c.Font.Height = -(pt * 96 + 36) / 72;
        c.ParentFont = false;
    });
    RegisterProperty<TControl>(cls, "Font.Color", [](TControl& c, const TFormValue& v, TLoadContext& ctx) {
        c.Font.Color = ValueColor(v, ctx);
        c.ParentFont = false;
    });
    RegisterProperty<TControl>(cls, "Font.Style", [](TControl& c, const TFormValue& v, TLoadContext& ctx) {
        // The bits are gathered in a local, so an unknown name raises before the control's font is
        // touched. fsStrikeOut is accepted but sets no bit. An empty set clears the style.
        uint8_t style = 0;
        for (const auto& s : ValueSet(v, ctx)) {
            if (s == "fsBold")
                style |= uint8_t(TFontStyle::fsBold);
            else if (s == "fsItalic")
                style |= uint8_t(TFontStyle::fsItalic);
            else if (s == "fsUnderline")
                style |= uint8_t(TFontStyle::fsUnderline);
            else if (s != "fsStrikeOut")
                throw EPropertyError(ctx.Where() + ": Invalid property value " + s);
        }
        c.Font.Style = style;
        c.ParentFont = false;
    });
    // Ignored names are known to the registry but have no effect here; a name it does not know
    // would make loading fail. The same holds for the Ignore lists further down.
    TClassRegistry::Ignore(cls, "Font.Charset");
    TClassRegistry::Ignore(cls, "Font.Pitch");
}

// The order must match TAlignment. Labels, radio buttons and panels share this list. It is built
// during static initialisation, so RegisterStandardClasses must not be called from another file's
// static initialiser, where the list could still be empty.
const std::vector<std::string> AlignmentNames { "taLeftJustify", "taRightJustify", "taCenter" };

// Goes from the base classes to the derived ones, each class naming a base registered before it. A
// class lists what it adds or handles differently, as TForm does with Visible. A new class belongs
// after its base, with its stored properties and events registered or ignored by name.
void RegisterAll()
{
    // The three base classes, TComponent, TControl and TWinControl, are registered with a null
    // third argument and their own class test, unlike the classes below that use Register<T>.
    TClassRegistry::Register("TComponent", "", nullptr, [](TComponent*) { return true; });
    Int<TComponent>("TComponent", "Tag", [](TComponent& c, int v) { c.Tag = v; });

    TClassRegistry::Register(
        "TControl", "TComponent", nullptr, [](TComponent* c) { return dynamic_cast<TControl*>(c) != nullptr; });
    Int<TControl>("TControl", "Left", [](TControl& c, int v) { c.SetLeft(v); });
    Int<TControl>("TControl", "Top", [](TControl& c, int v) { c.SetTop(v); });
    Int<TControl>("TControl", "Width", [](TControl& c, int v) { c.SetWidth(v); });
    Int<TControl>("TControl", "Height", [](TControl& c, int v) { c.SetHeight(v); });
    Bool<TControl>("TControl", "Visible", [](TControl& c, bool v) { c.SetVisible(v); });
    Bool<TControl>("TControl", "Enabled", [](TControl& c, bool v) { c.SetEnabled(v); });
    Str<TControl>("TControl", "Caption", [](TControl& c, std::string v) { c.SetCaption(v); });
    Bool<TControl>("TControl", "ParentFont", [](TControl& c, bool v) {
        // The flag is set before ParentChanged is called, so that call works with the new value.
        // ParentColor below keeps the same order.
        c.ParentFont = v;
        c.ParentChanged();
    });
    RegisterProperty<TControl>(
        "TControl", "Color", [](TControl& c, const TFormValue& v, TLoadContext& ctx) { c.Color = ValueColor(v, ctx); });
    Bool<TControl>("TControl", "ParentColor", [](TControl& c, bool v) {
        c.ParentColor = v;
        c.ParentChanged();
    });
    // The names follow the order of TAlign, because their positions are cast to it.
    Enum<TControl, TAlign>("TControl", "Align", { "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient" },
        [](TControl& c, TAlign a) { c.SetAlign(a); });
    RegisterFont("TControl");
    for (const char* ignored :
        { "Hint", "ShowHint", "ParentShowHint", "Cursor", "DragCursor", "DragMode", "PopupMenu" })
        TClassRegistry::Ignore("TControl", ignored);
    // An event is registered by the address of its member, so one registration on the base serves
    // the controls derived from it.
    RegisterEvent("TControl", "OnClick", &TControl::OnClick);
    RegisterEvent("TControl", "OnDblClick", &TControl::OnDblClick);
    RegisterEvent("TControl", "OnMouseDown", &TControl::OnMouseDown);
    RegisterEvent("TControl", "OnMouseMove", &TControl::OnMouseMove);
    RegisterEvent("TControl", "OnMouseUp", &TControl::OnMouseUp);

    TClassRegistry::Register(
        "TWinControl", "TControl", nullptr, [](TComponent* c) { return dynamic_cast<TWinControl*>(c) != nullptr; });
    // TabOrder goes through its setter, while TabStop is a plain field. A radio button changes
    // TabStop itself whenever its selection changes, so there the later of the two stored
    // properties decides.
    Int<TWinControl>("TWinControl", "TabOrder", [](TWinControl& c, int v) { c.SetTabOrder(v); });
    Bool<TWinControl>("TWinControl", "TabStop", [](TWinControl& c, bool v) { c.TabStop = v; });
    for (const char* ignored : { "Ctl3D", "ParentCtl3D", "HelpContext" })
        TClassRegistry::Ignore("TWinControl", ignored);
    RegisterEvent("TWinControl", "OnKeyDown", &TWinControl::OnKeyDown);
    RegisterEvent("TWinControl", "OnKeyUp", &TWinControl::OnKeyUp);
    RegisterEvent("TWinControl", "OnKeyPress", &TWinControl::OnKeyPress);
    RegisterEvent("TWinControl", "OnEnter", &TWinControl::OnEnter);
    RegisterEvent("TWinControl", "OnExit", &TWinControl::OnExit);

    TClassRegistry::Register<TForm>("TForm", "TWinControl");
    // The client size has setters of its own, apart from the outer Width and Height that TControl
    // registers.
    Int<TForm>("TForm", "ClientWidth", [](TForm& f, int v) { f.SetClientWidth(v); });
    Int<TForm>("TForm", "ClientHeight", [](TForm& f, int v) { f.SetClientHeight(v); });
    Enum<TForm, TFormBorderStyle>("TForm", "BorderStyle",
        { "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin" },
        [](TForm& f, TFormBorderStyle b) { f.BorderStyle = b; });
    RegisterProperty<TForm>("TForm", "BorderIcons", [](TForm& f, const TFormValue& v, TLoadContext& ctx) {
        // Each name sets the bit of its position in the list: biSystemMenu is 1, biMinimize 2,
        // biMaximize 4 and biHelp 8. A set of biSystemMenu and biMaximize gives 5, and an empty
        // set gives 0. Reordering the names would change the bits.
        TBorderIcons icons = 0;
        // Ident wraps each set member as a value of its own, so ValueEnum can look it up like any
        // single enum name.
        for (const auto& s : ValueSet(v, ctx))
            icons |= TBorderIcons(
                1 << ValueEnum(TFormValue::Ident(s), { "biSystemMenu", "biMinimize", "biMaximize", "biHelp" }, ctx));
        // Assigned only after the whole set is converted, so an error on one name leaves the
        // form's icons unchanged.
        f.BorderIcons = icons;
    });
    // Eight names in the order of TPosition; the position in the list is the value.
    Enum<TForm, TPosition>("TForm", "Position",
        { "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
            "poMainFormCenter", "poOwnerFormCenter" },
        [](TForm& f, TPosition p) { f.Position = p; });
    Enum<TForm, TFormStyle>("TForm", "FormStyle", { "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop" },
        [](TForm& f, TFormStyle s) { f.FormStyle = s; });
    Bool<TForm>("TForm", "KeyPreview", [](TForm& f, bool v) { f.KeyPreview = v; });
    // A stored form is shown by the program, never while it loads.
    Bool<TForm>("TForm", "Visible", [](TForm&, bool) {});
    // The stored value is the name of a control. A form's own properties stand before its child
    // components in the stored data, so this is registered as a reference to a component rather
    // than as a plain value.
    RegisterReference<TForm, TWinControl>(
        "TForm", "ActiveControl", [](TForm& f, TWinControl* c) { f.SetActiveControl(c); });
    // Icon.Data is in this list too, so a form's stored icon is passed over.
    for (const char* ignored :
        { "PixelsPerInch", "TextHeight", "Scaled", "OldCreateOrder", "WindowState", "Icon.Data" })
        TClassRegistry::Ignore("TForm", ignored);
    RegisterEvent("TForm", "OnCreate", &TForm::OnCreate);
    RegisterEvent("TForm", "OnShow", &TForm::OnShow);
    RegisterEvent("TForm", "OnHide", &TForm::OnHide);
    RegisterEvent("TForm", "OnClose", &TForm::OnClose);
    RegisterEvent("TForm", "OnCloseQuery", &TForm::OnCloseQuery);
    RegisterEvent("TForm", "OnDestroy", &TForm::OnDestroy);
    RegisterEvent("TForm", "OnResize", &TForm::OnResize);
    RegisterEvent("TForm", "OnPaint", &TForm::OnPaint);
    RegisterEvent("TForm", "OnActivate", &TForm::OnActivate);

    TClassRegistry::Register<TTimer>("TTimer", "TComponent");
    Bool<TTimer>("TTimer", "Enabled", [](TTimer& t, bool v) { t.SetEnabled(v); });
    // A negative interval becomes 0; cast straight to UINT, -1 would turn into 4294967295.
    Int<TTimer>("TTimer", "Interval", [](TTimer& t, int v) { t.SetInterval(UINT(std::max(0, v))); });
    RegisterEvent("TTimer", "OnTimer", &TTimer::OnTimer);

    TClassRegistry::Register<TImage>("TImage", "TControl");
    // Picture data must be a binary value; other kinds are refused before any bytes are read. The
    // picture and AutoSize may arrive in either order, because a new picture and SetAutoSize both
    // end in TImage's PictureChanged, which fits the control to the picture.
    RegisterProperty<TImage>("TImage", "Picture.Data", [](TImage& i, const TFormValue& v, TLoadContext& ctx) {
        if (v.Kind != TValueKind::vaBinary)
            throw EPropertyError(ctx.Where() + ": Invalid property value");
        ReadPictureData(i.Picture(), v.BinaryData(), ctx);
    });
    Bool<TImage>("TImage", "Stretch", [](TImage& i, bool v) { i.Stretch = v; });
    Bool<TImage>("TImage", "Center", [](TImage& i, bool v) { i.Center = v; });
    Bool<TImage>("TImage", "AutoSize", [](TImage& i, bool v) { i.SetAutoSize(v); });
    Bool<TImage>("TImage", "Transparent", [](TImage& i, bool v) { i.Transparent = v; });

    TClassRegistry::Register<TPaintBox>("TPaintBox", "TControl");
    RegisterEvent("TPaintBox", "OnPaint", &TPaintBox::OnPaint);

    TClassRegistry::Register<TLabel>("TLabel", "TControl");
    // A plain field assignment: the label is not measured again here, and the alignment counts the
    // next time its bounds are adjusted or it is painted.
    Enum<TLabel, TAlignment>("TLabel", "Alignment", AlignmentNames, [](TLabel& l, TAlignment a) { l.Alignment = a; });
    // SetAutoSize measures at once, with the caption, font and alignment loaded by then. False
    // leaves the stored bounds alone, which matters because a new label starts with AutoSize on.
    Bool<TLabel>("TLabel", "AutoSize", [](TLabel& l, bool v) { l.SetAutoSize(v); });
    Bool<TLabel>("TLabel", "Transparent", [](TLabel& l, bool v) { l.Transparent = v; });
    for (const char* ignored : { "WordWrap", "Layout", "FocusControl", "ShowAccelChar" })
        TClassRegistry::Ignore("TLabel", ignored);

    TClassRegistry::Register<TBevel>("TBevel", "TControl");
    // The shape names must keep the order of TBevelShape, and the two style names below that of
    // TBevelStyle.
    Enum<TBevel, TBevelShape>("TBevel", "Shape",
        { "bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer" },
        [](TBevel& b, TBevelShape s) { b.Shape = s; });
    Enum<TBevel, TBevelStyle>(
        "TBevel", "Style", { "bsLowered", "bsRaised" }, [](TBevel& b, TBevelStyle s) { b.Style = s; });

    TClassRegistry::Register<TButton>("TButton", "TWinControl");
    Bool<TButton>("TButton", "Default", [](TButton& b, bool v) { b.Default = v; });
    Bool<TButton>("TButton", "Cancel", [](TButton& b, bool v) { b.Cancel = v; });
    // ModalResult is stored as a number, not as a name, so it needs no list.
    Int<TButton>("TButton", "ModalResult", [](TButton& b, int v) { b.ModalResult = v; });

    // Registered on top of TButton, which is where Default, Cancel and ModalResult are listed.
    TClassRegistry::Register<TBitBtn>("TBitBtn", "TButton");
    // Kind goes through SetKind, while Spacing, Margin and Layout are written straight to their
    // fields.
    Enum<TBitBtn, TBitBtnKind>("TBitBtn", "Kind",
        { "bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort", "bkRetry", "bkIgnore",
            "bkAll" },
        [](TBitBtn& b, TBitBtnKind k) { b.SetKind(k); });
    Int<TBitBtn>("TBitBtn", "Spacing", [](TBitBtn& b, int v) { b.Spacing = v; });
    Int<TBitBtn>("TBitBtn", "Margin", [](TBitBtn& b, int v) { b.Margin = v; });
    Enum<TBitBtn, TButtonLayout>("TBitBtn", "Layout", { "blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom" },
        [](TBitBtn& b, TButtonLayout l) { b.Layout = l; });
    RegisterProperty<TBitBtn>("TBitBtn", "Glyph.Data", [](TBitBtn& b, const TFormValue& v, TLoadContext& ctx) {
        if (v.Kind != TValueKind::vaBinary)
            throw EPropertyError(ctx.Where() + ": Invalid property value");
        TPicture p;
        // Glyph data carries no class name, so one is put in front: the length 7, then the seven
        // letters of TBitmap. ReadPictureData can then treat it like an image's picture, with or
        // without a size before the file.
        std::vector<uint8_t> bytes { 7, 'T', 'B', 'i', 't', 'm', 'a', 'p' };
        bytes.insert(bytes.end(), v.BinaryData().begin(), v.BinaryData().end());
        ReadPictureData(p, bytes, ctx);
        // The glyph is read into a temporary picture, so the button's own glyph changes only after
        // the data has proved readable. The name put in front rules out an icon, so p holds the
        // bitmap that was read.
        b.Glyph().Assign(p.Bitmap());
    });
    TClassRegistry::Ignore("TBitBtn", "NumGlyphs");

    // TPressControl, the class in between, is not registered, so the base named here is
    // TWinControl.
    TClassRegistry::Register<TRadioButton>("TRadioButton", "TWinControl");
    // Loading True works like selecting the button in the program: SetChecked clears the other
    // radio buttons of its parent and raises OnClick if a handler is already set. False on a new
    // button does nothing.
    Bool<TRadioButton>("TRadioButton", "Checked", [](TRadioButton& r, bool v) { r.SetChecked(v); });
    Enum<TRadioButton, TAlignment>("TRadioButton", "Alignment", AlignmentNames, [](TRadioButton& r, TAlignment a) {
        // A radio button has its caption on one side or the other. taCenter is turned into
        // taRightJustify, since Paint would otherwise treat it like taLeftJustify.
        r.Alignment = a == TAlignment::taLeftJustify ? TAlignment::taLeftJustify : TAlignment::taRightJustify;
    });

    TClassRegistry::Register<TPanel>("TPanel", "TWinControl");
    // Both bevels share this list, which follows TPanelBevel: "bvRaised" is at position 2.
    const std::vector<std::string> bevels { "bvNone", "bvLowered", "bvRaised", "bvSpace" };
    Enum<TPanel, TPanelBevel>("TPanel", "BevelOuter", bevels, [](TPanel& p, TPanelBevel b) { p.BevelOuter = b; });
    Enum<TPanel, TPanelBevel>("TPanel", "BevelInner", bevels, [](TPanel& p, TPanelBevel b) { p.BevelInner = b; });
    // BevelWidth counts the rings of each bevel that is not bvNone, and BorderWidth is the gap
    // between the outer and the inner bevel.
    Int<TPanel>("TPanel", "BevelWidth", [](TPanel& p, int v) { p.BevelWidth = v; });
    Int<TPanel>("TPanel", "BorderWidth", [](TPanel& p, int v) { p.BorderWidth = v; });
    Enum<TPanel, TAlignment>("TPanel", "Alignment", AlignmentNames, [](TPanel& p, TAlignment a) { p.Alignment = a; });

    TClassRegistry::Register<TComboBox>("TComboBox", "TWinControl");
    Enum<TComboBox, TComboBoxStyle>("TComboBox", "Style", { "csDropDown", "csSimple", "csDropDownList" },
        [](TComboBox& c, TComboBoxStyle s) { c.Style = s; });
    // The stored strings replace the whole list; they are not added to it.
    RegisterProperty<TComboBox>("TComboBox", "Items.Strings",
        [](TComboBox& c, const TFormValue& v, TLoadContext& ctx) { c.Items = ValueStrings(v, ctx); });
    Int<TComboBox>("TComboBox", "ItemIndex", [](TComboBox& c, int v) { c.SetItemIndex(v); });
    Int<TComboBox>("TComboBox", "DropDownCount", [](TComboBox& c, int v) { c.DropDownCount = v; });
    // A combo box's stored Text is passed over, whereas TEdit below loads its own.
    for (const char* ignored : { "ItemHeight", "Text", "Sorted" })
        TClassRegistry::Ignore("TComboBox", ignored);
    RegisterEvent("TComboBox", "OnChange", &TComboBox::OnChange);

    TClassRegistry::Register<TEdit>("TEdit", "TWinControl");
    // Text goes through SetText, while the limits and switches below it are plain fields.
    Str<TEdit>("TEdit", "Text", [](TEdit& e, std::string v) { e.SetText(v); });
    Int<TEdit>("TEdit", "MaxLength", [](TEdit& e, int v) { e.MaxLength = v; });
    Bool<TEdit>("TEdit", "ReadOnly", [](TEdit& e, bool v) { e.ReadOnly = v; });
    Bool<TEdit>("TEdit", "AutoSelect", [](TEdit& e, bool v) { e.AutoSelect = v; });
    RegisterProperty<TEdit>("TEdit", "PasswordChar", [](TEdit& e, const TFormValue& v, TLoadContext& ctx) {
        std::string s = ValueString(v, ctx);
        // Only the first character counts: "*" gives '*'. An empty string gives 0, and the test
        // keeps s[0] from being used as a character when there is none.
        e.PasswordChar = s.empty() ? 0 : s[0];
    });
    for (const char* ignored : { "AutoSize", "BorderStyle", "CharCase", "HideSelection", "OEMConvert" })
        TClassRegistry::Ignore("TEdit", ignored);
    RegisterEvent("TEdit", "OnChange", &TEdit::OnChange);
}

} // namespace

void RegisterStandardClasses()
{
    // Makes repeated calls harmless, so several places may ask for the classes without registering
    // them twice. The flag has no lock, so the first call belongs on one thread, before a form is
    // loaded.
    static bool done = false;
    if (done)
        return;
    // Set before the work starts: a call made during registration returns at once, and if
    // RegisterAll throws, later calls do not try again.
    done = true;
    RegisterAll();
}
