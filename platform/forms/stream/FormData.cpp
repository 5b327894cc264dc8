/*
 * Builds tagged values for a stored form and searches its object tree by name. Each builder sets
 * the tag together with the field that carries the value, and integers and strings get the
 * smallest tag that fits. Identifiers and set elements are checked here, because their length is
 * stored in one byte. The lookups return pointers into the tree, which hold only while its vectors
 * stay unchanged.
 */
#include "platform/forms/stream/FormData.h"

#include "platform/forms/stream/FormErrors.h"

#include <cstdio>
#include <limits>

EInvalidStoredForm EInvalidStoredForm::UnknownValueType(uint8_t tag)
{
    char text[40];
    std::snprintf(text, sizeof text, "Unknown value type 0x%02X", unsigned(tag));
    return EInvalidStoredForm(text);
}

// Ranges are tried from narrow to wide: 127 gets vaInt8, 128 and -129 get vaInt16, 40000 gets
// vaInt32.
TFormValue TFormValue::Integer(int64_t value)
{
    TFormValue v;
    if (value >= std::numeric_limits<int8_t>::min() && value <= std::numeric_limits<int8_t>::max())
        v.Kind = TValueKind::vaInt8;
    else if (value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max())
        v.Kind = TValueKind::vaInt16;
    else if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        v.Kind = TValueKind::vaInt32;
    else
        v.Kind = TValueKind::vaInt64;
    v.Int = value;
    return v;
}

TFormValue TFormValue::Boolean(bool value)
{
    TFormValue v;
    v.Kind = value ? TValueKind::vaTrue : TValueKind::vaFalse;
    v.Bool = value;
    return v;
}

TFormValue TFormValue::String(std::string value)
{
    TFormValue v;
    // 255 is the most a one-byte length can hold; 256 characters need the 32-bit length.
    v.Kind = value.size() <= 255 ? TValueKind::vaString : TValueKind::vaLString;
    v.Text = std::move(value);
    return v;
}

TFormValue TFormValue::Ident(std::string value)
{
    if (value.empty() || value.size() > 255)
        throw EInvalidStoredForm("Identifier must have 1 to 255 characters");
    TFormValue v;
    v.Kind = TValueKind::vaIdent;
    v.Text = std::move(value);
    return v;
}

TFormValue TFormValue::Binary(std::vector<uint8_t> value)
{
    TFormValue v;
    v.Kind = TValueKind::vaBinary;
    v.Bytes = std::move(value);
    return v;
}

TFormValue TFormValue::SetOf(std::vector<std::string> value)
{
    // An empty element would be taken for the end of the set when read back.
    for (const auto& element : value)
        if (element.empty() || element.size() > 255)
            throw EInvalidStoredForm("Set element must have 1 to 255 characters");
    TFormValue v;
    v.Kind = TValueKind::vaSet;
    v.Set = std::move(value);
    return v;
}

const TFormProperty* TFormObject::Find(const std::string& name) const
{
    for (const auto& property : Properties)
        if (property.Name == name)
            return &property;
    return nullptr;
}

// Depth first: a child's whole subtree is searched before its next sibling, so a deep match can
// come before a shallow one.
const TFormObject* TFormObject::FindChild(const std::string& name) const
{
    for (const auto& child : Children) {
        if (child.Name == name)
            return &child;
        if (const TFormObject* found = child.FindChild(name))
            return found;
    }
    return nullptr;
}
