// Reading the committed resource files in tests, and little-endian fields of their bytes.
#pragma once

#include "platform/forms/stream/FormData.h"

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> LoadResourceFile(const std::string& name);
TFormObject LoadStoredForm(const std::string& name);

inline uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b.at(at) | (b.at(at + 1) << 8));
}
inline int16_t I16(const std::vector<uint8_t>& b, size_t at)
{
    return int16_t(U16(b, at));
}
inline uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(U16(b, at)) | (uint32_t(U16(b, at + 2)) << 16);
}
inline int32_t I32(const std::vector<uint8_t>& b, size_t at)
{
    return int32_t(U32(b, at));
}

// The value of a binary property, or a test failure.
const std::vector<uint8_t>& BinaryProperty(const TFormObject& object, const std::string& name);
// Names of the properties in stored order.
std::vector<std::string> PropertyNames(const TFormObject& object);
