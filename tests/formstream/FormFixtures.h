// Small stored forms shared by the stored-form tests.
#pragma once

#include "platform/core/Stream.h"
#include "platform/forms/stream/FormData.h"

#include <cstdint>
#include <string>
#include <vector>

// Provides helpers for raw bytes, wrappers that write and read a tree through a memory stream, and
// a sample tree for the tests. Append and AppendShort assemble input by hand, while WriteToBytes
// and ReadFromBytes convert between trees and bytes. The dump test spells out the contents of
// EveryKindForm in full, so the two must be changed together.
inline std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

inline void Append(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// Writes one length byte and then the text, so the text may have at most 255 bytes.
inline void AppendShort(std::vector<uint8_t>& out, const std::string& text)
{
    out.push_back(static_cast<uint8_t>(text.size()));
    Append(out, text);
}

inline std::vector<uint8_t> WriteToBytes(const TFormObject& form)
{
    TMemoryStream stream;
    WriteStoredForm(stream, form);
    return stream.Bytes();
}

inline TFormObject ReadFromBytes(const std::vector<uint8_t>& bytes)
{
    TMemoryStream stream(bytes);
    return ReadStoredForm(stream);
}

inline TFormProperty Prop(std::string name, TFormValue value)
{
    return TFormProperty { std::move(name), std::move(value) };
}

// Sets the kind alone; the caller fills the matching field, such as Real, List or Items. For vaNil
// nothing more is needed.
inline TFormValue Kind(TValueKind kind)
{
    TFormValue v;
    v.Kind = kind;
    return v;
}

// A form that carries every value kind, nested objects, a collection and a binary value.
inline TFormObject EveryKindForm()
{
    TFormObject form;
    form.ClassName = "TfrmMain";
    form.Name = "frmMain";
    form.Properties.push_back(Prop("Left", TFormValue::Integer(-5)));
    form.Properties.push_back(Prop("Width", TFormValue::Integer(640)));
    form.Properties.push_back(Prop("Tag", TFormValue::Integer(100000)));
    // The cast comes before the shift because 1 << 40 would overflow a 32-bit int. The result,
    // 1099511627776, needs a 64-bit integer.
    form.Properties.push_back(Prop("Big", TFormValue::Integer(int64_t(1) << 40)));
    form.Properties.push_back(Prop("Caption", TFormValue::String("Tarnwick 'Autumn'")));
    // At 300 characters the length does not fit in a single byte.
    form.Properties.push_back(Prop("Hint", TFormValue::String(std::string(300, 'h'))));
    form.Properties.push_back(Prop("Color", TFormValue::Ident("clBtnFace")));
    form.Properties.push_back(Prop("Visible", TFormValue::Boolean(false)));
    form.Properties.push_back(Prop("Enabled", TFormValue::Boolean(true)));
    form.Properties.push_back(Prop("Font.Style", TFormValue::SetOf({ "fsBold", "fsItalic" })));
    form.Properties.push_back(Prop("BorderIcons", TFormValue::SetOf({})));
    TFormValue real = Kind(TValueKind::vaExtended);
    real.Real = 0.1L;
    form.Properties.push_back(Prop("Ratio", real));
    form.Properties.push_back(Prop("PopupMenu", Kind(TValueKind::vaNil)));
    TFormValue list = Kind(TValueKind::vaList);
    list.List.push_back(TFormValue::String("A"));
    list.List.push_back(TFormValue::Integer(2));
    TFormValue inner = Kind(TValueKind::vaList);
    inner.List.push_back(TFormValue::Boolean(true));
    list.List.push_back(inner);
    form.Properties.push_back(Prop("Items.Strings", list));
    TFormValue collection = Kind(TValueKind::vaCollection);
    collection.Items.push_back({ Prop("Caption", TFormValue::String("one")), Prop("Width", TFormValue::Integer(40)) });
    // An item without properties, which the dump shows as item followed directly by end.
    collection.Items.push_back({});
    form.Properties.push_back(Prop("Columns", collection));

    TFormObject sprite;
    sprite.ClassName = "TSprite";
    sprite.Name = "spriteBladeren";
    sprite.Properties.push_back(Prop("Transparent", TFormValue::Boolean(true)));
    std::vector<uint8_t> data(1000);
    // The pattern wraps at a byte: index 36 gives 255, and index 37 gives 262, stored as 6.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    sprite.Properties.push_back(Prop("FrameList.Data", TFormValue::Binary(data)));
    TFormObject stage;
    stage.ClassName = "TSpriteBox";
    stage.Name = "sbStage";
    // push_back copies, so the sprite must be complete before it joins the stage, and the stage
    // before it joins the form.
    stage.Children.push_back(sprite);
    form.Children.push_back(stage);
    TFormObject unnamed;
    unnamed.ClassName = "TTimer";
    form.Children.push_back(unnamed);
    return form;
}
