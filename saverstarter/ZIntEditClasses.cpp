// Stored properties of TZIntEdit.
#include "saverstarter/ZIntEditClasses.h"

#include "platform/forms/FormLoader.h"
#include "saverstarter/cEditCtr.h"

namespace {

// The value is read as 64 bits and checked before narrowing, so 2147483648 raises EPropertyError
// instead of becoming a negative number. The setter pointer is captured by value because the
// lambda is called after this function has returned.
void RegisterInt(const std::string& property, void (TCustomZIntEdit::*set)(int32_t))
{
    RegisterProperty<TZIntEdit>("TZIntEdit", property, [set](TZIntEdit& e, const TFormValue& v, TLoadContext& ctx) {
        int64_t n = ValueInt(v, ctx);
        if (n < INT32_MIN || n > INT32_MAX)
            throw EPropertyError(ctx.Where() + ": Invalid property value");
        (e.*set)(int32_t(n));
    });
}

} // namespace

void RegisterZIntEditClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterStandardClasses();
    TClassRegistry::Register<TZIntEdit>("TZIntEdit", "TEdit");
    RegisterProperty<TZIntEdit>("TZIntEdit", "Alignment", [](TZIntEdit& e, const TFormValue& v, TLoadContext& ctx) {
        // The names must stand in TAlignment's order, because the result is cast straight to it.
        e.SetAlignment(TAlignment(ValueEnum(v, { "taLeftJustify", "taRightJustify", "taCenter" }, ctx)));
    });
    RegisterInt("Digits", &TCustomZIntEdit::SetDigits);
    RegisterProperty<TZIntEdit>("TZIntEdit", "LeadingZero",
        [](TZIntEdit& e, const TFormValue& v, TLoadContext& ctx) { e.SetLeadingZero(ValueBool(v, ctx)); });
    // A stored Minimum of 5 read while the text is still the constructor's "0" raises ERangeError.
    RegisterInt("Minimum", &TCustomZIntEdit::SetMinimum);
    RegisterInt("Maximum", &TCustomZIntEdit::SetMaximum);
    RegisterInt("Value", &TCustomZIntEdit::SetValue);
    RegisterEvent("TZIntEdit", "OnRender", &TCustomZEdit::OnRender);
}
