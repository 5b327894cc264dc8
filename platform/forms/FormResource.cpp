#include "platform/forms/FormResource.h"

#include "platform/core/Stream.h"
#include "resources/Resources.h"

#include <string>

void ReadComponentRes(std::string_view formClassName, TComponent* instance, const std::vector<TComponentField>& fields)
{
    const auto bytes = FindFormResource(formClassName);
    if (bytes.empty())
        throw EResNotFound("Stored form " + std::string(formClassName) + " not found");
    TBytesStream stream(bytes);
    TFormObject stored = ReadStoredForm(stream);
    // The reader copied what it needs: the stored form's pages (megabytes for the scene's
    // sprite strips) need not stay resident.
    ReleaseResourcePages(bytes);
    LoadStoredForm(instance, stored, fields);
}
