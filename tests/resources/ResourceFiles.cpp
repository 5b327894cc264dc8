/*
 * Reads committed files from the resources directory of the source tree, parses them as forms and
 * hands out parts of the result. LoadStoredForm builds on LoadResourceFile, and the form it
 * returns is what BinaryProperty and PropertyNames look into. Failures are thrown as exceptions
 * that name the file or property.
 */
#include "tests/resources/ResourceFiles.h"

#include "platform/core/Stream.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>

std::vector<uint8_t> LoadResourceFile(const std::string& name)
{
    std::ifstream in(std::string(LEAF_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing resource file " + name);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TFormObject LoadStoredForm(const std::string& name)
{
    TMemoryStream stream(LoadResourceFile(name));
    TFormObject form = ReadStoredForm(stream);
    if (stream.Position() != stream.Size())
        throw std::runtime_error(name + " has bytes behind its form");
    return form;
}

// The result refers to the property's own bytes, so the object must outlive it.
const std::vector<uint8_t>& BinaryProperty(const TFormObject& object, const std::string& name)
{
    const TFormProperty* p = object.Find(name);
    if (!p || p->Value.Kind != TValueKind::vaBinary)
        throw std::runtime_error(object.Name + " has no binary " + name);
    return p->Value.Bytes;
}

std::vector<std::string> PropertyNames(const TFormObject& object)
{
    std::vector<std::string> names;
    for (const auto& p : object.Properties)
        names.push_back(p.Name);
    return names;
}
