/*
 * Builds the leafsaver's component trees in code and packs pictures into the byte values those
 * trees carry. An indexed picture goes through IndexedToBitmap, then PictureData or a frame-list
 * block, and the resulting bytes reach BuildMainForm or BuildAboutForm, which copy them into
 * binary properties. Components refer to each other and to event handlers only by name strings, so
 * a renamed child must be renamed wherever it is mentioned. Properties and children keep the order
 * in which they are added, and that is the stored order.
 */
#include "tools/generate/StoredForms.h"

#include "tools/generate/FormBuilding.h"

#include "platform/core/Stream.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Bmp.h"
#include "tools/pictures/LogoShapes.h"

#include <stdexcept>

// Indexes are copied unchanged in the 8-bit case, so they keep pointing into the same palette. The
// one-bit case accepts at most two colours and only indexes 0 and 1, and throws
// std::invalid_argument otherwise.
TBitmap IndexedToBitmap(const TIndexedImage& image, bool oneBit)
{
    TBitmap bitmap(image.Width, image.Height, oneBit ? TPixelFormat::pf1bit : TPixelFormat::pf8bit);
    if (image.Palette.size() > (oneBit ? 2u : 256u))
        throw std::invalid_argument("palette too large for the bitmap");
    bitmap.SetPalette(image.Palette);
    for (int y = 0; y < image.Height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < image.Width; ++x) {
            // One-bit rows hold eight pixels per byte with the leftmost in the highest bit: x = 10
            // lands in byte 1 under mask 0x80 >> 2 = 0x20. Zero pixels clear their bit explicitly,
            // so the result does not depend on what the row held before.
            uint8_t index = image.At(x, y);
            if (!oneBit)
                row[x] = index;
            else if (index > 1)
                throw std::invalid_argument("one-bit picture with an index above 1");
            else if (index)
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
            else
                row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
        }
    }
    return bitmap;
}

std::vector<uint8_t> PictureData(const TBitmap& bitmap)
{
    TMemoryStream stream;
    const std::string className = "TBitmap";
    // A short string is one length byte followed by the characters without a terminator, here 7
    // and "TBitmap". With the 32-bit count after it, the BMP file starts at offset 12.
    stream.WriteU8(uint8_t(className.size()));
    stream.WriteBuffer(className.data(), className.size());
    // The count goes in front of the data, so the size is computed before the file is written and
    // must equal the number of bytes WriteBmp then produces.
    stream.WriteU32(uint32_t(BmpFileSize(bitmap)));
    WriteBmp(stream, bitmap);
    return stream.Bytes();
}

namespace {

// The image is stored with Visible false, so it serves as a container for its picture data and not
// as something shown on the form.
TFormObject PictureHolder(const std::string& name, int left, int top, int width, int height, std::vector<uint8_t> data)
{
    return { "TImage", name,
        { Int("Left", left), Int("Top", top), Int("Width", width), Int("Height", height), Bool("AutoSize", true),
            Bin("Picture.Data", std::move(data)), Bool("Visible", false) },
        {} };
}

// Shared by both sprites, which differ in transparent colour, blocks, first frame and move
// handler. The SpriteBox value is the name of the stage that BuildMainForm adds, so the two
// strings must stay equal.
TFormObject Sprite(const std::string& name, const char* transparent, std::vector<uint8_t> frames,
    std::vector<uint8_t> sequences, const char* currentFrame, bool withMove)
{
    TFormObject o { "TSprite", name,
        { Str("About", "1.1e"), Ident("Transparent", transparent), Ident("SpriteBox", "sbStage"),
            Ident("HitTest", "htNone"), Bin("FrameList.Data", std::move(frames)),
            Bin("SequenceList.Data", std::move(sequences)), Str("CurrentFrame", currentFrame), Int("FrameIndex", 0),
            Bool("MirrorX", false), Bool("MirrorY", false) },
        {} };
    // OnMove is the last stored property, which is why it can simply be appended for the one
    // sprite that handles it.
    if (withMove)
        o.Properties.push_back(Ident("OnMove", "spriteBladerenMove"));
    return o;
}

} // namespace

TFormObject BuildMainForm(const TMainFormPictures& pictures)
{
    TFormObject form { "TfrmMain", "frmMain", {}, {} };
    auto& p = form.Properties;
    p = { Int("Left", 0), Int("Top", 0), Ident("BorderStyle", "bsNone"), Str("Caption", "Tarnwick Autumn"),
        Int("ClientHeight", 480), Int("ClientWidth", 640), Ident("Color", "clBlack") };
    // The font belongs between Color and the event properties, so the list is filled in steps
    // around this call; moving the call would change the stored order.
    AddFont(p, "clWindowText", -11, "MS Sans Serif", {});
    for (auto&& extra : { Ident("OnCloseQuery", "FormCloseQuery"), Ident("OnCreate", "FormCreate"),
             Ident("OnDestroy", "FormDestroy"), Ident("OnKeyDown", "FormKeyDown"),
             Ident("OnMouseDown", "FormMouseDown"), Ident("OnMouseMove", "FormMouseMove"), Ident("OnShow", "FormShow"),
             Int("PixelsPerInch", 96), Int("TextHeight", 13) })
        p.push_back(extra);

    // The stage comes first among the children, ahead of the sprites that name it. It shares the
    // form's two mouse handlers, because it fills the client area and would otherwise receive the
    // mouse input in the form's place.
    form.Children.push_back({ "TSpriteBox", "sbStage",
        { Int("Left", 0), Int("Top", 0), Int("Width", 640), Int("Height", 480), Ident("Align", "alClient"),
            Ident("OnMouseDown", "FormMouseDown"), Ident("OnMouseMove", "FormMouseMove"), Bool("ThreeD.Enabled", false),
            Int("ThreeD.XDis", 0), Int("ThreeD.YDis", 0), Int("ThreeD.ZDis", 0), Int("ThreeD.DiaF", 0) },
        {} });
    form.Children.push_back(PictureHolder("bmpBack", 8, 8, 100, 100, pictures.Texture));
    // The masks take their component names from LogoSpecs, in the same index order in which the
    // pictures were filled. Each is offset by 8 from the one before, at 16, 24 and 32.
    for (int i = 0; i < 3; ++i)
        form.Children.push_back(
            PictureHolder(LogoSpecs[i].MaskComponent, 16 + 8 * i, 16 + 8 * i, 600, 400, pictures.Masks[i]));
    form.Children.push_back(
        { "TTimer", "timerNextLeaf", { Bool("Enabled", false), Ident("OnTimer", "timerNextLeafTimer") }, {} });
    // The starting frame is named by LogoSpecs[0].Name, the same string that Generate gives the
    // first logo frame, so the two follow each other when the table changes.
    form.Children.push_back(
        Sprite("spriteLogos", "clBlack", pictures.LogoFrames, pictures.LogoSequences, LogoSpecs[0].Name, false));
    form.Children.push_back(
        Sprite("spriteBladeren", "clBlue", pictures.LeafFrames, pictures.LeafSequences, "blad1_30", true));
    return form;
}

TFormObject BuildAboutForm(const std::vector<uint8_t>& aboutPictureData)
{
    TFormObject form { "TfrmAbout", "frmAbout", {}, {} };
    auto& p = form.Properties;
    p = { Int("Left", 200), Int("Top", 120), Set("BorderIcons", {}), Ident("BorderStyle", "bsDialog"),
        Str("Caption", "Over..."), Int("ClientHeight", 276), Int("ClientWidth", 221), Ident("Color", "clBtnFace") };
    AddFont(p, "clWindowText", 13, "System", {});
    p.push_back(Ident("Position", "poScreenCenter"));
    p.push_back(Ident("OnClose", "FormClose"));
    p.push_back(Int("PixelsPerInch", 96));
    p.push_back(Int("TextHeight", 16));

    form.Children.push_back({ "TImage", "Image1",
        { Int("Left", 0), Int("Top", 0), Int("Width", 224), Int("Height", 242), Bool("AutoSize", true),
            Bin("Picture.Data", aboutPictureData) },
        {} });
    // Makes only the properties that both buttons store first. The callers append the rest
    // themselves, since the buttons differ in what follows the caption and the order has to be
    // kept.
    auto button = [](const char* name, int left, const char* caption, int tabOrder) {
        TFormObject b { "TButton", name,
            { Int("Left", left), Int("Top", 248), Int("Width", 81), Int("Height", 25), Str("Caption", caption) }, {} };
        return b;
    };
    TFormObject ok = button("butOK", 48, "OK", 0);
    // Default makes Enter press this button; it is stored before the font, so it cannot join the
    // batch below.
    ok.Properties.push_back(Bool("Default", true));
    AddFont(ok.Properties, "clWindowText", 12, "Arial", {});
    for (auto&& extra : { Int("ModalResult", 1), Bool("ParentFont", false), Int("TabOrder", 0),
             Ident("OnClick", "butOKClick"), Ident("OnKeyPress", "butOKKeyPress") })
        ok.Properties.push_back(extra);
    form.Children.push_back(std::move(ok));

    TFormObject password = button("butPassword", 136, "Password", 1);
    AddFont(password.Properties, "clWindowText", 12, "Arial", {});
    for (auto&& extra : { Int("ModalResult", 1), Bool("ParentFont", false), Int("TabOrder", 1), Bool("Visible", false),
             Ident("OnClick", "butPasswordClick") })
        password.Properties.push_back(extra);
    form.Children.push_back(std::move(password));
    return form;
}

TFormObject BuildShowBitmapForm()
{
    TFormObject form { "TformShowBitmap", "formShowBitmap", {}, {} };
    auto& p = form.Properties;
    // This form stores its outer Width and Height, where the other two store a client size.
    // ActiveControl holds the name of the OKBtn child added below.
    p = { Int("Left", 263), Int("Top", 115), Int("Width", 417), Int("Height", 332), Ident("ActiveControl", "OKBtn"),
        Set("BorderIcons", { "biMaximize" }), Str("Caption", "ShowBitmap") };
    AddFont(p, "clBlack", -11, "MS Sans Serif", { "fsBold" });
    p.push_back(Ident("Position", "poScreenCenter"));
    p.push_back(Ident("OnResize", "FormResize"));
    p.push_back(Int("PixelsPerInch", 96));
    p.push_back(Int("TextHeight", 13));

    form.Children.push_back({ "TBitBtn", "OKBtn",
        { Int("Left", 8), Int("Top", 24), Int("Width", 73), Int("Height", 25), Int("TabOrder", 0),
            Ident("OnKeyPress", "OKBtnKeyPress"), Ident("Kind", "bkOK"), Int("Spacing", -1) },
        {} });
    form.Children.push_back({ "TPaintBox", "PaintBox1",
        { Int("Left", 8), Int("Top", 56), Int("Width", 393), Int("Height", 241), Ident("OnPaint", "PaintBox1Paint") },
        {} });
    TFormObject label { "TLabel", "Label1",
        { Int("Left", 8), Int("Top", 8), Int("Width", 83), Int("Height", 13), Str("Caption", "Width and Height") },
        {} };
    // The label sets its own font without the bold style of the form, and ParentFont false after
    // it keeps the form's font from replacing it.
    AddFont(label.Properties, "clBlack", -11, "MS Sans Serif", {});
    label.Properties.push_back(Bool("ParentFont", false));
    form.Children.push_back(std::move(label));
    return form;
}
