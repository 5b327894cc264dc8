// Every text of every stored form inside its box at the designed size, measured with the font
// that stands in for the form's own: captions of labels, buttons, panels, radio buttons and
// forms, the items of drop-down lists and the widest value of number fields. A label's text
// must also keep clear of its sibling controls (the settings dialog's hot-key label once ran
// under the drop-down list beside it).
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "tests/resources/ResourceFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<int64_t> IntOf(const TFormObject& o, const std::string& name)
{
    const TFormProperty* p = o.Find(name);
    if (!p)
        return std::nullopt;
    switch (p->Value.Kind) {
    case TValueKind::vaInt8:
    case TValueKind::vaInt16:
    case TValueKind::vaInt32:
    case TValueKind::vaInt64:
        return p->Value.Int;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> TextOf(const TFormObject& o, const std::string& name)
{
    const TFormProperty* p = o.Find(name);
    if (!p
        || (p->Value.Kind != TValueKind::vaString && p->Value.Kind != TValueKind::vaLString
            && p->Value.Kind != TValueKind::vaIdent))
        return std::nullopt;
    return p->Value.Text;
}

// The font an object draws with: its own where it stores one, else its parent's.
TFont FontOf(const TFormObject& o, const TFont& parent)
{
    TFont font = parent;
    if (auto name = TextOf(o, "Font.Name"))
        font.Name = *name;
    if (auto height = IntOf(o, "Font.Height"))
        font.Height = int(*height);
    if (const TFormProperty* style = o.Find("Font.Style"); style && style->Value.Kind == TValueKind::vaSet) {
        font.Style = 0;
        for (const std::string& s : style->Value.Set)
            if (s == "fsBold")
                font.Style |= uint8_t(TFontStyle::fsBold);
            else if (s == "fsItalic")
                font.Style |= uint8_t(TFontStyle::fsItalic);
    }
    return font;
}

// A caption as shown: "&&" is one ampersand, a lone "&" marks the underlined key.
std::string Shown(const std::string& caption)
{
    std::string text;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

struct TBox {
    int Left, Top, Width, Height;
    bool Meets(const TBox& o) const
    {
        return Left < o.Left + o.Width && o.Left < Left + Width && Top < o.Top + o.Height && o.Top < Top + Height;
    }
};

std::optional<TBox> BoxOf(const TFormObject& o)
{
    auto l = IntOf(o, "Left"), t = IntOf(o, "Top"), w = IntOf(o, "Width"), h = IntOf(o, "Height");
    if (!l || !t || !w || !h)
        return std::nullopt;
    return TBox { int(*l), int(*t), int(*w), int(*h) };
}

// One text and the room it has, as found in a stored form.
struct TFit {
    std::string Where; // form.component
    std::string Text;
    TFont Font;
    int Room; // pixels across
    int RoomDown; // pixels down (0: not checked)
    std::optional<TBox> Sibling; // a sibling control the text must not meet
    TBox TextBox {};
};

// The room inside each kind of control: buttons lose their bevel and focus rectangle (4 on
// each side), panels their bevel (2), radio buttons and check boxes the 13-pixel mark and its
// gap (17), drop-down lists their button (17) and border (4), edits their border and margin (6).
void Collect(const TFormObject& o, const std::string& form, const TFont& parentFont, std::vector<TFit>& fits,
    const std::vector<const TFormObject*>& siblings)
{
    const TFont font = FontOf(o, parentFont);
    const std::string where = form + "." + o.Name;
    const auto box = BoxOf(o);
    const auto caption = TextOf(o, "Caption");
    const std::string& kind = o.ClassName;
    if (box && caption && !caption->empty()) {
        const std::string text = Shown(*caption);
        if (kind == "TLabel") {
            TFit fit { where, text, font, box->Width, box->Height, std::nullopt, *box };
            fits.push_back(fit);
            for (const TFormObject* s : siblings)
                if (s != &o)
                    if (auto sb = BoxOf(*s))
                        fits.push_back({ where + " beside " + s->Name, text, font, 0, 0, sb, *box });
        } else if (kind == "TButton" || kind == "TBitBtn") {
            fits.push_back({ where, text, font, box->Width - 8, box->Height - 4, std::nullopt, {} });
        } else if (kind == "TPanel") {
            fits.push_back({ where, text, font, box->Width - 4, box->Height - 4, std::nullopt, {} });
        } else if (kind == "TRadioButton" || kind == "TCheckBox") {
            fits.push_back({ where, text, font, box->Width - 17, box->Height, std::nullopt, {} });
        }
    }
    if (box && kind == "TComboBox")
        if (const TFormProperty* items = o.Find("Items.Strings"))
            for (const TFormValue& item : items->Value.List)
                fits.push_back({ where + " item", item.Text, font, box->Width - 17 - 4, 0, std::nullopt, {} });
    if (box && (kind == "TZIntEdit" || kind == "TEdit"))
        for (const char* limit : { "Maximum", "Minimum" })
            if (auto value = IntOf(o, limit))
                fits.push_back({ where + " " + limit, std::to_string(*value), font, box->Width - 6, box->Height - 4,
                    std::nullopt, {} });

    std::vector<const TFormObject*> children;
    for (const TFormObject& c : o.Children)
        children.push_back(&c);
    for (const TFormObject& c : o.Children)
        Collect(c, form, font, fits, children);
}

std::vector<TFit> FitsOf(const std::string& file)
{
    const TFormObject form = LoadStoredForm(file);
    std::vector<TFit> fits;
    TFont base;
    const TFont font = FontOf(form, base);
    // The caption in the title bar: bold, beside the icon and (with a system menu) the close box.
    const auto border = TextOf(form, "BorderStyle");
    if (auto caption = TextOf(form, "Caption"); caption && !(border && *border == "bsNone")) {
        auto width = IntOf(form, "ClientWidth");
        if (!width)
            width = IntOf(form, "Width");
        TFont title = font;
        title.Style |= uint8_t(TFontStyle::fsBold);
        title.Name = "MS Sans Serif";
        title.Height = -11;
        fits.push_back({ form.Name + " caption", *caption, title, int(*width) - 3 - 20, 0, std::nullopt, {} });
    }
    std::vector<const TFormObject*> children;
    for (const TFormObject& c : form.Children)
        children.push_back(&c);
    for (const TFormObject& c : form.Children)
        Collect(c, form.Name, font, fits, children);
    return fits;
}

class StoredFormText : public testing::TestWithParam<const char*> { };

TEST_P(StoredFormText, EveryTextFitsItsBoxAtTheDesignedSize)
{
    TBitmap scratch;
    scratch.SetSize(8, 8);
    TCanvas canvas(&scratch);
    const std::vector<TFit> fits = FitsOf(GetParam());
    ASSERT_FALSE(fits.empty());
    for (const TFit& fit : fits) {
        canvas.Font = fit.Font;
        const int width = canvas.TextWidth(fit.Text);
        const int height = canvas.TextHeight(fit.Text);
        if (fit.Sibling) {
            const TBox drawn { fit.TextBox.Left, fit.TextBox.Top, width, height };
            EXPECT_FALSE(drawn.Meets(*fit.Sibling))
                << fit.Where << ": \"" << fit.Text << "\" is " << width << " pixels wide";
            continue;
        }
        EXPECT_LE(width, fit.Room) << fit.Where << ": \"" << fit.Text << "\" in " << fit.Font.Name << " "
                                   << fit.Font.Height;
        if (fit.RoomDown > 0)
            EXPECT_LE(height, fit.RoomDown) << fit.Where << ": \"" << fit.Text << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, StoredFormText,
    // The scene's and the starter's main forms show no text.
    testing::Values("TfrmSettings.dfm", "TfrmAbout.dfm", "TformShowBitmap.dfm"), [](const auto& param) {
        std::string name = param.param;
        return name.substr(0, name.find('.'));
    });

} // namespace
