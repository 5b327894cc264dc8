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
    LoadStoredForm(instance, ReadStoredForm(stream), fields);
}
