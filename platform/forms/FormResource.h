// Forms built from the stored forms compiled into the program: ReadComponentRes finds the
// stored form of a form class by its name ("TfrmAbout" is read from "TfrmAbout.dfm") among the
// embedded resources and loads it into an existing root with LoadStoredForm, setting the
// root's fields to the components of their names.
//
// Errors: a class with no stored form raises EResNotFound ("Stored form TfrmFoo not found")
// before anything is made. Damaged bytes raise the reader's error; data the registry does not
// know raises the loader's; a field whose component is missing or of another class raises
// EComponentError. Nothing is bound to the root when loading fails, so a form whose
// constructor lets the error through is destroyed whole and no half-built dialog remains.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/forms/FormLoader.h"

#include <string_view>
#include <vector>

class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

void ReadComponentRes(
    std::string_view formClassName, TComponent* instance, const std::vector<TComponentField>& fields = {});
