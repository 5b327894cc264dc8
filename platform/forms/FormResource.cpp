#include "platform/forms/FormResource.h"

#include "platform/core/Stream.h"
#include "resources/Resources.h"

#include <string>

void ReadComponentRes(std::string_view formClassName, TComponent* instance, const std::vector<TComponentField>& fields)
{
    const auto bytes = FindFormResource(formClassName);
    if (bytes.empty())
        throw EResNotFound("Stored form " + std::string(formClassName) + " not found");
    // The sprite strips are read straight out of the compiled-in bytes, with no copy between;
    // once the form is loaded those pages (megabytes) need not stay resident.
    const TFormObject stored = ReadStoredFormInPlace(bytes);
    LoadStoredForm(instance, stored, fields);
    ReleaseResourcePages(bytes);
}
