// Small builders of stored-form properties for the generator's form trees: one value kind
// each, and the five font properties in the order the form library stores them.
#pragma once

#include "platform/forms/stream/FormData.h"

#include <cstdint>
#include <string>
#include <vector>

inline TFormProperty Int(std::string name, int64_t value)
{
    return { std::move(name), TFormValue::Integer(value) };
}
inline TFormProperty Ident(std::string name, std::string value)
{
    return { std::move(name), TFormValue::Ident(std::move(value)) };
}
inline TFormProperty Str(std::string name, std::string value)
{
    return { std::move(name), TFormValue::String(std::move(value)) };
}
inline TFormProperty Bool(std::string name, bool value)
{
    return { std::move(name), TFormValue::Boolean(value) };
}
inline TFormProperty Set(std::string name, std::vector<std::string> value)
{
    return { std::move(name), TFormValue::SetOf(std::move(value)) };
}
inline TFormProperty Bin(std::string name, std::vector<uint8_t> value)
{
    return { std::move(name), TFormValue::Binary(std::move(value)) };
}

inline void AddFont(
    std::vector<TFormProperty>& p, const char* colour, int height, const char* name, std::vector<std::string> style)
{
    p.push_back(Ident("Font.Charset", "DEFAULT_CHARSET"));
    p.push_back(Ident("Font.Color", colour));
    p.push_back(Int("Font.Height", height));
    p.push_back(Str("Font.Name", name));
    p.push_back(Set("Font.Style", std::move(style)));
}
