/*
 * Carries a parsed form tree over to a form whose components already exist and whose handlers are
 * registered by name. LoadStoredForm parses the resource and ApplyStoredForm walks the tree: the
 * form's own properties, then each child matched to a component by name, then the active control.
 * A property name is tried against the settings shared by all controls, then the font settings,
 * then those of the particular class; a name that nothing takes raises an exception. Settings made
 * before an exception stay in place, so the caller must give up the form rather than go on with
 * it.
 */
#include "sprite/StoredControls.h"

#include "platform/core/Stream.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/Button.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/PaintBox.h"
#include "platform/gdi/Bmp.h"
#include "resources/Resources.h"

#include <map>

namespace {

// Since this does not return, callers can use a lookup result straight after the check, as ColorOf
// does with its iterator.
[[noreturn]] void Unknown(const TFormProperty& p, const std::string& owner)
{
    throw Exception("Unknown property " + p.Name + " of " + owner);
}

TColor ColorOf(const TFormProperty& p, const std::string& owner)
{
    static const std::map<std::string, TColor> names {
        { "clBlack", clBlack },
        { "clWindowText", clWindowText },
        { "clBtnFace", clBtnFace },
        { "clWhite", clWhite },
        { "clWindow", clWindow },
    };
    // A colour is stored either as an identifier, which must be in the table, or as a number,
    // which is taken as it is.
    if (p.Value.Kind == TValueKind::vaIdent) {
        auto it = names.find(p.Value.Text);
        if (it == names.end())
            Unknown(p, owner);
        return it->second;
    }
    return TColor(p.Value.Int);
}

// Tells two failures apart: a name missing from the form's table raises here, while a handler held
// under another type gives null, because the pointer form of any_cast does not throw. T must be
// exactly the type that was registered.
template <class T> T* Handler(const TForm& form, const std::string& name)
{
    const std::any* h = form.FindHandler(name);
    if (!h)
        throw Exception("Event handler " + name + " not found");
    // The const is cast away only to obtain a plain T*; BoundHandler copies the handler and does
    // not change the table's entry.
    return std::any_cast<T>(const_cast<std::any*>(h));
}

template <class T> T BoundHandler(const TForm& form, const TFormProperty& p)
{
    T* h = Handler<T>(form, p.Value.Text);
    if (!h)
        throw Exception("Event handler " + p.Value.Text + " has the wrong kind for " + p.Name);
    // The control receives its own copy of the handler.
    return *h;
}

// True means the property is dealt with, which includes one that is deliberately ignored; false
// lets the caller try other names.
bool ApplyFont(TControl& c, const TFormProperty& p, const std::string& owner)
{
    // Accepted without effect, so that it does not end as an unknown property.
    if (p.Name == "Font.Charset")
        return true;
    if (p.Name == "Font.Color")
        c.Font.Color = ColorOf(p, owner);
    else if (p.Name == "Font.Height")
        c.Font.Height = int(p.Value.Int);
    else if (p.Name == "Font.Name")
        c.Font.Name = p.Value.Text;
    else if (p.Name == "Font.Style") {
        // The set replaces the old style as a whole: { fsBold, fsUnderline } gives those two bits
        // and an empty set gives a plain font. A name not tested here adds nothing and raises
        // nothing.
        uint8_t style = 0;
        for (const auto& s : p.Value.Set) {
            if (s == "fsBold")
                style |= uint8_t(TFontStyle::fsBold);
            else if (s == "fsItalic")
                style |= uint8_t(TFontStyle::fsItalic);
            else if (s == "fsUnderline")
                style |= uint8_t(TFontStyle::fsUnderline);
        }
        c.Font.Style = style;
    } else
        return false;
    return true;
}

// Picture.Data: the graphic's class name (a short string), then the class's own data; a
// TBitmap's is a 32-bit size and a BMP file.
void ApplyPicture(TImage& image, const TFormProperty& p)
{
    // For a bitmap the header takes 12 bytes: the length 7, the seven characters of "TBitmap" and
    // the four-byte size. The reads must keep this order so that ReadBmp starts at the first byte
    // of the BMP file. A length of 0 gives an empty kind, which is refused.
    TBytesStream stream(p.Value.Bytes);
    uint8_t length = 0;
    stream.ReadBuffer(&length, 1);
    std::string kind(length, '\0');
    stream.ReadBuffer(kind.data(), length);
    if (kind != "TBitmap")
        throw Exception("Unknown picture kind " + kind);
    int32_t size = 0;
    stream.ReadBuffer(&size, 4);
    // The bitmap is filled on its own first, so an error while reading leaves the image's picture
    // as it was.
    TBitmap bitmap;
    ReadBmp(stream, bitmap, size);
    image.Picture().Assign(bitmap);
}

// Properties every control of ours has; false when the name is none of them.
bool ApplyControl(TControl& c, const TFormProperty& p, const std::string& owner)
{
    const auto& n = p.Name;
    if (n == "Left")
        c.SetLeft(int(p.Value.Int));
    else if (n == "Top")
        c.SetTop(int(p.Value.Int));
    else if (n == "Width")
        c.SetWidth(int(p.Value.Int));
    else if (n == "Height")
        c.SetHeight(int(p.Value.Int));
    else if (n == "Caption")
        c.SetCaption(p.Value.Text);
    else if (n == "Visible")
        c.SetVisible(p.Value.Bool);
    else if (n == "ParentFont")
        c.ParentFont = p.Value.Bool;
    else if (n == "Color")
        c.Color = ColorOf(p, owner);
    else
        return ApplyFont(c, p, owner);
    return true;
}

void ApplyChild(TForm& form, TControl& c, const TFormObject& object)
{
    const std::string& owner = object.Name;
    // Each cast gives null when the control is not of that class, and the branches below test the
    // pointer together with the name. A property therefore counts only for a class that has it:
    // AutoSize on a control that is no TImage ends in Unknown.
    auto* win = dynamic_cast<TWinControl*>(&c);
    auto* button = dynamic_cast<TButton*>(&c);
    auto* bitBtn = dynamic_cast<TBitBtn*>(&c);
    auto* image = dynamic_cast<TImage*>(&c);
    auto* paintBox = dynamic_cast<TPaintBox*>(&c);
    for (const auto& p : object.Properties) {
        if (ApplyControl(c, p, owner))
            continue;
        // The Kind branch tests the value as well, so a kind other than bkOK also ends in Unknown.
        const auto& n = p.Name;
        if (win && n == "TabOrder")
            win->SetTabOrder(int(p.Value.Int));
        else if (win && n == "OnKeyPress")
            win->OnKeyPress = BoundHandler<TKeyPressEvent>(form, p);
        else if (win && n == "OnClick")
            win->OnClick = BoundHandler<TNotifyEvent>(form, p);
        else if (button && n == "Default")
            button->Default = p.Value.Bool;
        else if (button && n == "Cancel")
            button->Cancel = p.Value.Bool;
        else if (button && n == "ModalResult")
            button->ModalResult = TModalResult(p.Value.Int);
        else if (bitBtn && n == "Kind" && p.Value.Text == "bkOK")
            bitBtn->SetKind(TBitBtnKind::bkOK);
        else if (bitBtn && n == "Spacing")
            bitBtn->Spacing = int(p.Value.Int);
        else if (image && n == "AutoSize")
            image->SetAutoSize(p.Value.Bool);
        else if (image && n == "Picture.Data")
            ApplyPicture(*image, p);
        else if (paintBox && n == "OnPaint")
            paintBox->OnPaint = BoundHandler<TNotifyEvent>(form, p);
        else
            Unknown(p, owner);
    }
}

} // namespace

void ApplyStoredForm(TForm& form, const TFormObject& tree)
{
    const std::string& owner = tree.Name;
    // Only remembered while the form's properties are read: the control is made active after the
    // children have received their own settings.
    std::string activeControl;
    for (const auto& p : tree.Properties) {
        const auto& n = p.Name;
        // Both are skipped and nothing is scaled by them; bounds are applied as stored.
        if (n == "PixelsPerInch" || n == "TextHeight")
            continue;
        if (n == "ClientWidth")
            form.SetClientWidth(int(p.Value.Int));
        else if (n == "ClientHeight")
            form.SetClientHeight(int(p.Value.Int));
        else if (ApplyControl(form, p, owner))
            continue;
        else if (n == "BorderStyle") {
            static const std::map<std::string, TFormBorderStyle> styles {
                { "bsNone", TFormBorderStyle::bsNone },
                { "bsSingle", TFormBorderStyle::bsSingle },
                { "bsSizeable", TFormBorderStyle::bsSizeable },
                { "bsDialog", TFormBorderStyle::bsDialog },
            };
            auto it = styles.find(p.Value.Text);
            if (it == styles.end())
                Unknown(p, owner);
            form.BorderStyle = it->second;
        } else if (n == "BorderIcons") {
            // Names are combined by or, so { biSystemMenu, biMinimize } sets both bits. An
            // unlisted name adds 0 here, whereas an unlisted BorderStyle or Position raises.
            TBorderIcons icons = 0;
            for (const auto& s : p.Value.Set)
                icons |= s == "biSystemMenu" ? biSystemMenu
                    : s == "biMinimize"      ? biMinimize
                    : s == "biMaximize"      ? biMaximize
                    : s == "biHelp"          ? biHelp
                                             : 0;
            form.BorderIcons = icons;
        } else if (n == "Position") {
            if (p.Value.Text == "poScreenCenter")
                form.Position = TPosition::poScreenCenter;
            else if (p.Value.Text == "poDesigned")
                form.Position = TPosition::poDesigned;
            else
                Unknown(p, owner);
        } else if (n == "ActiveControl")
            activeControl = p.Value.Text;
        else if (n == "OnClose")
            form.OnClose = BoundHandler<TCloseEvent>(form, p);
        else if (n == "OnResize")
            form.OnResize = BoundHandler<TNotifyEvent>(form, p);
        else
            Unknown(p, owner);
    }
    for (const auto& child : tree.Children) {
        // The cast gives null both for a name the form does not have and for a component that is
        // no control, so both raise the same message.
        auto* c = dynamic_cast<TControl*>(form.FindComponent(child.Name));
        if (!c)
            throw Exception("Unknown component " + child.Name);
        ApplyChild(form, *c, child);
    }
    // Without a stored name the form's active control is left alone.
    if (!activeControl.empty())
        form.SetActiveControl(form.Find<TWinControl>(activeControl));
}

void LoadStoredForm(TForm& form, std::string_view formClassName)
{
    auto bytes = FindFormResource(formClassName);
    if (bytes.empty())
        throw Exception("Stored form " + std::string(formClassName) + " not found");
    TBytesStream stream(bytes);
    // The whole resource is parsed before the first property is applied, so a parse error leaves
    // the form untouched.
    ApplyStoredForm(form, ReadStoredForm(stream));
}
