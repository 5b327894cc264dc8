/*
 * Teaches the stored-form loader how to build the stage and the sprite from a form. A property is
 * registered as a name with a small function that converts the stored value and hands it to a
 * setter or field; events are registered as pointers to the handler members. The sprite's values
 * depend on one another: the data version has to be in place before the sequences are read, and
 * the frames have to be loaded before one is chosen by name or index.
 */
#include "sprite/SpriteClasses.h"

#include "platform/core/Stream.h"
#include "platform/forms/FormLoader.h"
#include "sprite/Spritbox.h"
#include "sprite/Spriteob.h"

namespace {

// The member pointer is captured by value, so one function body serves the four numeric settings:
// "XDis" becomes the property "ThreeD.XDis" and writes TThreeD::XDis.
void RegisterThreeD(const std::string& property, int32_t TThreeD::*field)
{
    RegisterProperty<TSpriteBox>(
        "TSpriteBox", "ThreeD." + property, [field](TSpriteBox& box, const TFormValue& v, TLoadContext& ctx) {
            box.ThreeD().*field = static_cast<int32_t>(ValueInt(v, ctx));
        });
}

// A raw-bytes property read by one of the sprite's list readers.
template <class Read> void RegisterData(const std::string& property, Read read)
{
    RegisterProperty<TSprite>("TSprite", property, [read](TSprite& sprite, const TFormValue& v, TLoadContext& ctx) {
        // A value of another kind is refused before the reader starts, so the list keeps its
        // contents.
        if (v.Kind != TValueKind::vaBinary)
            throw EPropertyError(ctx.Where() + ": Invalid property value");
        // Read in place: the value outlives the read, and a frame strip is megabytes.
        TBytesStream stream(v.BinaryData());
        read(sprite, stream);
    });
}

void RegisterBox()
{
    TClassRegistry::Register<TSpriteBox>("TSpriteBox", "TImage");
    RegisterProperty<TSpriteBox>("TSpriteBox", "ThreeD.Enabled",
        [](TSpriteBox& box, const TFormValue& v, TLoadContext& ctx) { box.ThreeD().Enabled = ValueBool(v, ctx); });
    RegisterThreeD("XDis", &TThreeD::XDis);
    RegisterThreeD("YDis", &TThreeD::YDis);
    RegisterThreeD("ZDis", &TThreeD::ZDis);
    RegisterThreeD("DiaF", &TThreeD::DiaF);
}

void RegisterSprite()
{
    TClassRegistry::Register<TSprite>("TSprite", "TComponent");
    RegisterProperty<TSprite>("TSprite", "About",
        [](TSprite& s, const TFormValue& v, TLoadContext& ctx) { s.SetAbout(ValueString(v, ctx)); });
    RegisterProperty<TSprite>("TSprite", "Transparent",
        [](TSprite& s, const TFormValue& v, TLoadContext& ctx) { s.SetTransparent(ValueColor(v, ctx)); });
    RegisterReference<TSprite, TSpriteBox>(
        "TSprite", "SpriteBox", [](TSprite& s, TSpriteBox* box) { s.SetSpriteBox(box); });
    RegisterProperty<TSprite>("TSprite", "HitTest", [](TSprite& s, const TFormValue& v, TLoadContext& ctx) {
        // The names must stay in the order of THitTest's values, because the result is cast
        // straight to the enum.
        s.SetHitTest(static_cast<THitTest>(ValueEnum(v, { "htNone", "htRect", "htPixel" }, ctx)));
    });
    RegisterProperty<TSprite>("TSprite", "Plotmode", [](TSprite& s, const TFormValue& v, TLoadContext& ctx) {
        // Starting from 0 lets the stored set replace the default flags: both names give 1 | 2 =
        // 3, and an empty set gives 0, which makes MoveTo stamp the frame. An unknown name throws
        // before SetPlotmode, so the old mode stays.
        TPlotMode mode = 0;
        for (const auto& name : ValueSet(v, ctx)) {
            if (name == "BufferBackground")
                mode |= BufferBackground;
            else if (name == "PlotTransparent")
                mode |= PlotTransparent;
            else
                throw EPropertyError(ctx.Where() + ": Invalid property value");
        }
        s.SetPlotmode(mode);
    });
    RegisterData("FrameList.Data", [](TSprite& s, TStream& stream) { s.FrameList().ReadData(stream); });
    RegisterData("SequenceList.Data", [](TSprite& s, TStream& stream) { s.SequenceList().ReadData(stream); });
    RegisterProperty<TSprite>("TSprite", "CurrentFrame",
        [](TSprite& s, const TFormValue& v, TLoadContext& ctx) { s.SetCurrentFrame(ValueString(v, ctx)); });
    // A stored -1 leaves the sprite as it is; another index goes through MoveTo, which raises the
    // index error when the frame list has no such frame.
    RegisterProperty<TSprite>("TSprite", "FrameIndex", [](TSprite& s, const TFormValue& v, TLoadContext& ctx) {
        s.SetFrameIndex(static_cast<int32_t>(ValueInt(v, ctx)));
    });
    RegisterProperty<TSprite>("TSprite", "MirrorX",
        [](TSprite& s, const TFormValue& v, TLoadContext& ctx) { s.SetMirrorX(ValueBool(v, ctx)); });
    RegisterProperty<TSprite>("TSprite", "MirrorY",
        [](TSprite& s, const TFormValue& v, TLoadContext& ctx) { s.SetMirrorY(ValueBool(v, ctx)); });
    RegisterEvent("TSprite", "OnMove", &TSprite::OnMove);
    RegisterEvent("TSprite", "OnMove3D", &TSprite::OnMove3D);
    RegisterEvent("TSprite", "OnFinishSequence", &TSprite::OnFinishSequence);
    RegisterEvent("TSprite", "OnHit", &TSprite::OnHit);
}

} // namespace

void RegisterSpriteClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a call made while registration is running returns at once.
    done = true;
    // The standard classes go first, as the two below name TImage and TComponent as their parents.
    RegisterStandardClasses();
    RegisterBox();
    RegisterSprite();
}
