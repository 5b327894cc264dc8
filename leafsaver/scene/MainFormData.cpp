/*
 * Sets up a form and its components from a parsed tree of stored properties. LoadSceneForm finds
 * and parses the resource, and ApplySceneForm sets the form's own properties, then goes through
 * the children depth first. Each property goes to the function for its component's class, which
 * matches it by name and converts the value. Event names are looked up among the handlers
 * registered on the form, so components and handlers must exist before the first call. A name that
 * no branch knows ends the load with an exception.
 */
#include "leafsaver/scene/MainFormData.h"

#include "platform/core/Stream.h"
#include "platform/forms/Form.h"
#include "platform/forms/Image.h"
#include "platform/forms/Timer.h"
#include "platform/gdi/Bmp.h"
#include "resources/Resources.h"
#include "sprite/Spritbox.h"
#include "sprite/Spriteob.h"

#include <any>
#include <map>

namespace {

// Also used for a known property with an unsupported value; the message then names the property,
// not the value.
[[noreturn]] void Unknown(const TFormProperty& p, const std::string& owner)
{
    throw Exception("Unknown property " + p.Name + " of " + owner);
}

// A colour is stored either as an identifier, looked up in the table, or as a number, taken as the
// colour value itself.
TColor ColorOf(const TFormProperty& p, const std::string& owner)
{
    static const std::map<std::string, TColor> names {
        { "clBlack", clBlack },
        { "clBlue", clBlue },
        { "clWhite", clWhite },
        { "clWindowText", clWindowText },
        { "clBtnFace", clBtnFace },
        { "clGreen", clGreen },
        { "clLime", clLime },
    };
    if (p.Value.Kind == TValueKind::vaIdent) {
        auto it = names.find(p.Value.Text);
        if (it == names.end())
            Unknown(p, owner);
        return it->second;
    }
    return TColor(p.Value.Int);
}

// T must be exactly the type under which the handler was registered, since std::any does not
// convert between event types.
template <class T> T Handler(const TForm& form, const TFormProperty& p)
{
    const std::any* h = form.FindHandler(p.Value.Text);
    if (!h)
        throw Exception("Event handler " + p.Value.Text + " not found");
    // Given a pointer, any_cast returns null on a type mismatch instead of throwing
    // std::bad_any_cast, so the error can name the handler and the property.
    const T* typed = std::any_cast<T>(h);
    if (!typed)
        throw Exception("Event handler " + p.Value.Text + " has the wrong kind for " + p.Name);
    return *typed;
}

// Picture.Data: the graphic's class name (a short string), then its data; a TBitmap's is a
// 32-bit size and a BMP file.
void ApplyPicture(TImage& image, const TFormProperty& p)
{
    TBytesStream stream(p.Value.Bytes);
    uint8_t length = 0;
    // One length byte comes first: for TBitmap it is 7, followed by the seven letters without a
    // terminator. Data that ends early raises EReadError from ReadBuffer.
    stream.ReadBuffer(&length, 1);
    std::string kind(length, '\0');
    stream.ReadBuffer(kind.data(), length);
    if (kind != "TBitmap")
        throw Exception("Unknown picture kind " + kind);
    int32_t size = 0;
    stream.ReadBuffer(&size, 4);
    TBitmap bitmap;
    ReadBmp(stream, bitmap, size);
    image.Picture().Assign(bitmap);
}

// Handles the properties that the stage and the images share. False means that the name is not one
// of them and nothing was changed, so the caller goes on to its own names.
bool ApplyBounds(TControl& c, const TFormProperty& p)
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
    else if (n == "Visible")
        c.SetVisible(p.Value.Bool);
    else
        return false;
    return true;
}

// Returns false, like ApplyBounds, for names it does not know. The form is a separate argument
// because handlers are looked up there, whichever control receives them.
bool ApplyMouseEvents(TForm& form, TControl& c, const TFormProperty& p)
{
    if (p.Name == "OnMouseDown")
        c.OnMouseDown = Handler<TMouseEvent>(form, p);
    else if (p.Name == "OnMouseMove")
        c.OnMouseMove = Handler<TMouseMoveEvent>(form, p);
    else if (p.Name == "OnMouseUp")
        c.OnMouseUp = Handler<TMouseEvent>(form, p);
    else
        return false;
    return true;
}

// Mouse events are tried last, with the form as both the place to look up handlers and the control
// that receives them.
void ApplyFormProperty(TForm& form, const TFormProperty& p, const std::string& owner)
{
    const auto& n = p.Name;
    if (n == "Left" || n == "Top" || n == "PixelsPerInch" || n == "TextHeight" || n.starts_with("Font."))
        return; // placed on the screen by the scene; no text is drawn
    if (n == "BorderStyle") {
        // The only border accepted is bsNone; another value stops the load instead of being
        // ignored.
        if (p.Value.Text != "bsNone")
            Unknown(p, owner);
        form.BorderStyle = TFormBorderStyle::bsNone;
    } else if (n == "Caption")
        form.SetCaption(p.Value.Text);
    else if (n == "ClientWidth")
        form.SetClientWidth(int(p.Value.Int));
    else if (n == "ClientHeight")
        form.SetClientHeight(int(p.Value.Int));
    else if (n == "Color")
        form.Color = ColorOf(p, owner);
    else if (n == "OnCreate")
        form.OnCreate = Handler<TNotifyEvent>(form, p);
    else if (n == "OnShow")
        form.OnShow = Handler<TNotifyEvent>(form, p);
    else if (n == "OnDestroy")
        form.OnDestroy = Handler<TNotifyEvent>(form, p);
    else if (n == "OnCloseQuery")
        form.OnCloseQuery = Handler<TCloseQueryEvent>(form, p);
    else if (n == "OnKeyDown")
        form.OnKeyDown = Handler<TKeyEvent>(form, p);
    else if (!ApplyMouseEvents(form, form, p))
        Unknown(p, owner);
}

void ApplyStage(TForm& form, TSpriteBox& stage, const TFormProperty& p)
{
    const auto& n = p.Name;
    // The shared names are tried first; once one of these functions has taken the property,
    // nothing further may look at it, or it would be reported as unknown.
    if (ApplyBounds(stage, p) || ApplyMouseEvents(form, stage, p))
        return;
    if (n == "Align") {
        if (p.Value.Text != "alClient")
            Unknown(p, stage.Name());
        stage.SetAlign(TAlign::alClient);
    } else if (n == "ThreeD.Enabled")
        stage.ThreeD().Enabled = p.Value.Bool;
    else if (n == "ThreeD.XDis")
        stage.ThreeD().XDis = int32_t(p.Value.Int);
    else if (n == "ThreeD.YDis")
        stage.ThreeD().YDis = int32_t(p.Value.Int);
    else if (n == "ThreeD.ZDis")
        stage.ThreeD().ZDis = int32_t(p.Value.Int);
    else if (n == "ThreeD.DiaF")
        stage.ThreeD().DiaF = int32_t(p.Value.Int);
    else
        Unknown(p, stage.Name());
}

void ApplyImage(TImage& image, const TFormProperty& p)
{
    if (ApplyBounds(image, p))
        return;
    if (p.Name == "AutoSize")
        image.SetAutoSize(p.Value.Bool);
    else if (p.Name == "Picture.Data")
        ApplyPicture(image, p);
    else
        Unknown(p, image.Name());
}

void ApplyTimer(TForm& form, TTimer& timer, const TFormProperty& p)
{
    if (p.Name == "Enabled")
        timer.SetEnabled(p.Value.Bool);
    else if (p.Name == "Interval")
        timer.SetInterval(UINT(p.Value.Int));
    else if (p.Name == "OnTimer")
        timer.OnTimer = Handler<TNotifyEvent>(form, p);
    else
        Unknown(p, timer.Name());
}

void ApplySprite(TForm& form, TSprite& sprite, const TFormProperty& p)
{
    const auto& n = p.Name;
    if (n == "About")
        sprite.SetAbout(p.Value.Text);
    else if (n == "Transparent")
        sprite.SetTransparent(ColorOf(p, sprite.Name()));
    else if (n == "SpriteBox") {
        // The stage is referred to by name. The cast gives null both for a missing component and
        // for one of another class, so both end in the same error.
        auto* box = dynamic_cast<TSpriteBox*>(form.FindComponent(p.Value.Text));
        if (!box)
            throw Exception("Unknown component " + p.Value.Text);
        sprite.SetSpriteBox(box);
    } else if (n == "HitTest") {
        static const std::map<std::string, THitTest> kinds { { "htNone", THitTest::htNone },
            { "htRect", THitTest::htRect }, { "htPixel", THitTest::htPixel } };
        auto it = kinds.find(p.Value.Text);
        if (it == kinds.end())
            Unknown(p, sprite.Name());
        sprite.SetHitTest(it->second);
    } else if (n == "FrameList.Data") {
        TBytesStream stream(p.Value.Bytes);
        sprite.FrameList().ReadData(stream);
    } else if (n == "SequenceList.Data") {
        TBytesStream stream(p.Value.Bytes);
        sprite.SequenceList().ReadData(stream);
    } else if (n == "CurrentFrame")
        sprite.SetCurrentFrame(p.Value.Text);
    else if (n == "FrameIndex")
        sprite.SetFrameIndex(int32_t(p.Value.Int));
    else if (n == "MirrorX")
        sprite.SetMirrorX(p.Value.Bool);
    else if (n == "MirrorY")
        sprite.SetMirrorY(p.Value.Bool);
    else if (n == "OnMove")
        sprite.OnMove = Handler<TOnMoveEvent>(form, p);
    else
        Unknown(p, sprite.Name());
}

// Names are looked up on the form at every depth, so the nesting of stored objects decides only
// the order of work, not where a component is searched for.
void ApplyChild(TForm& form, const TFormObject& object)
{
    TComponent* c = form.FindComponent(object.Name);
    if (!c)
        throw Exception("Unknown component " + object.Name);
    for (const TFormProperty& p : object.Properties) {
        // The class is tested once per property, so an object of another class is accepted as long
        // as it has no properties of its own.
        if (auto* stage = dynamic_cast<TSpriteBox*>(c))
            ApplyStage(form, *stage, p);
        else if (auto* image = dynamic_cast<TImage*>(c))
            ApplyImage(*image, p);
        else if (auto* timer = dynamic_cast<TTimer*>(c))
            ApplyTimer(form, *timer, p);
        else if (auto* sprite = dynamic_cast<TSprite*>(c))
            ApplySprite(form, *sprite, p);
        else
            Unknown(p, object.Name);
    }
    for (const TFormObject& child : object.Children)
        ApplyChild(form, child);
}

} // namespace

// Nothing applied before an exception is undone, so a form that raised one must not be used
// further.
void ApplySceneForm(TForm& form, const TFormObject& tree)
{
    for (const TFormProperty& p : tree.Properties)
        ApplyFormProperty(form, p, tree.Name);
    for (const TFormObject& child : tree.Children)
        ApplyChild(form, child);
}

void LoadSceneForm(TForm& form, std::string_view formClassName)
{
    const auto bytes = FindFormResource(formClassName);
    // An empty result is taken to mean that there is no such form.
    if (bytes.empty())
        throw Exception("Stored form " + std::string(formClassName) + " not found");
    TBytesStream stream(bytes);
    ApplySceneForm(form, ReadStoredForm(stream));
}
