// The class registry and the loader of stored forms.
#include "platform/forms/FormLoader.h"

#include "platform/forms/Controls.h"

#include <map>

namespace {

// Keeps one table of component classes for the whole program and uses it to fill a form from
// stored data. LoadStoredForm applies the root's properties, then LoadChildren creates the
// components depth first. Each property goes through ApplyProperty to the setter that Find picks,
// which can read its value with the Value functions. Names that refer to components or handlers
// wait in the TLoadContext as fixups, which are resolved once the whole tree exists and only then
// bound. Classes must be registered before a form that uses them is loaded.
struct TClassInfo {
    std::string Parent;
    TComponentFactory Factory;
    std::function<bool(TComponent*)> IsA;
    std::map<std::string, TPropertySetter> Properties;
};

// Built on first use, so static initialisers in other files may register classes in any order. Map
// nodes do not move, so the setter pointers Find returns stay valid when more classes are added.
std::map<std::string, TClassInfo>& Classes()
{
    static std::map<std::string, TClassInfo> classes;
    return classes;
}

// Counts the steps up the Parent names: with C under B under A, C gives 2 and A gives 0. An
// unregistered name also gives 0. The parent chain must not loop.
int Depth(const std::string& name)
{
    int d = 0;
    for (auto it = Classes().find(name); it != Classes().end() && !it->second.Parent.empty();
         it = Classes().find(it->second.Parent))
        ++d;
    return d;
}

void LoadChildren(const TFormObject& object, TWinControl* parent, TLoadContext& ctx, std::vector<TComponent*>& made);

} // namespace

void TClassRegistry::Register(
    const std::string& name, const std::string& parent, TComponentFactory factory, std::function<bool(TComponent*)> isA)
{
    // Reuses an entry that Property may have made earlier, so its setters are kept whichever call
    // comes first.
    auto& info = Classes()[name];
    info.Parent = parent;
    info.Factory = std::move(factory);
    info.IsA = std::move(isA);
}

void TClassRegistry::Property(const std::string& className, const std::string& property, TPropertySetter setter)
{
    Classes()[className].Properties[property] = std::move(setter);
}

void TClassRegistry::Ignore(const std::string& className, const std::string& property)
{
    // The empty setter makes Find succeed, so ApplyProperty skips the value instead of raising an
    // error.
    Property(className, property, [](TComponent&, const TFormValue&, TLoadContext&) {});
}

bool TClassRegistry::Known(const std::string& className)
{
    return Classes().count(className) && Classes()[className].Factory;
}

TComponent* TClassRegistry::Create(const std::string& className, TComponent* owner)
{
    RegisterStandardClasses();
    auto it = Classes().find(className);
    if (it == Classes().end() || !it->second.Factory)
        throw EClassNotFound("Class " + className + " not found");
    return it->second.Factory(owner);
}

const TPropertySetter* TClassRegistry::Find(TComponent& c, const std::string& storedClass, const std::string& property)
{
    std::string start;
    // The object's own class name is tried before the stored one, and IsA rejects a name
    // registered for a class the object does not belong to.
    for (const std::string& name : { c.ClassName(), storedClass })
        if (Classes().count(name) && Classes()[name].IsA && Classes()[name].IsA(&c)) {
            start = name;
            break;
        }
    if (start.empty()) {
        // A class of the program's own (a form): the most derived registered class it is.
        int best = -1;
        for (auto& [name, info] : Classes())
            if (info.IsA && info.IsA(&c) && Depth(name) > best) {
                best = Depth(name);
                start = name;
            }
    }
    // Climbs from the chosen class through its parents, so a setter on a derived class hides one
    // of the same name above it.
    for (std::string name = start; !name.empty();) {
        auto it = Classes().find(name);
        if (it == Classes().end())
            break;
        auto p = it->second.Properties.find(property);
        if (p != it->second.Properties.end())
            return &p->second;
        name = it->second.Parent;
    }
    return nullptr;
}

TComponent* TLoadContext::Component(const std::string& name, const std::string& where) const
{
    if (FRoot->Name() == name)
        return FRoot;
    if (TComponent* c = FRoot->FindComponent(name))
        return c;
    throw EPropertyError(where + ": Component " + name + " not found");
}

void ApplyProperty(TComponent& c, const std::string& className, const TFormProperty& p, TLoadContext& ctx)
{
    // Set before the lookup so that ctx.Where() names this property in the error below and in
    // errors the setter raises.
    ctx.FProperty = p.Name;
    const TPropertySetter* setter = TClassRegistry::Find(c, className, p.Name);
    if (!setter)
        throw EPropertyError(ctx.Where() + ": Property " + p.Name + " does not exist");
    (*setter)(c, p.Value, ctx);
}

namespace {

void ApplyAll(TComponent& c, const TFormObject& object, TLoadContext& ctx)
{
    for (const auto& p : object.Properties) {
        ctx.SetObject(object.Name.empty() ? object.ClassName : object.Name);
        ApplyProperty(c, object.ClassName, p, ctx);
    }
}

void LoadChildren(const TFormObject& object, TWinControl* parent, TLoadContext& ctx, std::vector<TComponent*>& made)
{
    for (const auto& child : object.Children) {
        // The root is the owner however deep the component is stored, which lets references and
        // fields find it by name later.
        TComponent* c = TClassRegistry::Create(child.ClassName, ctx.Root());
        made.push_back(c);
        c->SetName(child.Name);
        if (auto* control = dynamic_cast<TControl*>(c); control && parent)
            control->SetParent(parent);
        ctx.SetObject(child.Name);
        ApplyAll(*c, child, ctx);
        auto* asParent = dynamic_cast<TWinControl*>(c);
        // A component that cannot hold controls passes its own parent down, so controls stored
        // under it land in the nearest windowed ancestor.
        LoadChildren(child, asParent ? asParent : parent, ctx, made);
    }
}

} // namespace

void LoadStoredForm(TComponent* root, const TFormObject& form, const std::vector<TComponentField>& fields)
{
    RegisterStandardClasses();
    TLoadContext ctx(root);
    if (!form.Name.empty())
        root->SetName(form.Name);
    ctx.SetObject(form.Name);
    ApplyAll(*root, form, ctx);
    std::vector<TComponent*> made;
    LoadChildren(form, dynamic_cast<TWinControl*>(root), ctx, made);
    // Fields are queued last, so their names resolve after the references and handlers. Capturing
    // field by reference works because the fixups run before this function returns.
    for (const auto& field : fields)
        ctx.Defer([&field, root] {
            TComponent* c = root->FindComponent(field.Name);
            if (!c)
                throw EComponentError("Component " + field.Name + " not found");
            auto bind = field.Bind(c);
            if (!bind)
                throw EComponentError("Component " + field.Name + " has the wrong class");
            return bind;
        });
    std::vector<TLoadContext::TBinding> bindings;
    // Resolving and binding are separate passes: if the third of three fixups throws, the first
    // two have set nothing. A fixup must not call Defer, which could reallocate the list being
    // walked.
    for (auto& fixup : ctx.FFixups)
        bindings.push_back(fixup());
    for (auto& bind : bindings)
        bind();
    // Loaded runs with the references already set, on containers before their contents and on the
    // root last.
    for (auto* c : made)
        c->Loaded();
    root->Loaded();
}

int64_t ValueInt(const TFormValue& v, const TLoadContext& ctx)
{
    switch (v.Kind) {
    case TValueKind::vaInt8:
    case TValueKind::vaInt16:
    case TValueKind::vaInt32:
    case TValueKind::vaInt64:
        return v.Int;
    default:
        throw EPropertyError(ctx.Where() + ": Invalid property value");
    }
}

bool ValueBool(const TFormValue& v, const TLoadContext& ctx)
{
    if (v.Kind == TValueKind::vaTrue)
        return true;
    if (v.Kind == TValueKind::vaFalse)
        return false;
    throw EPropertyError(ctx.Where() + ": Invalid property value");
}

std::string ValueString(const TFormValue& v, const TLoadContext& ctx)
{
    if (v.Kind == TValueKind::vaString || v.Kind == TValueKind::vaLString || v.Kind == TValueKind::vaIdent)
        return v.Text;
    throw EPropertyError(ctx.Where() + ": Invalid property value");
}

std::string ValueIdent(const TFormValue& v, const TLoadContext& ctx)
{
    if (v.Kind == TValueKind::vaIdent)
        return v.Text;
    // True and False have value kinds of their own, so they are turned back into words that
    // ValueEnum can match.
    if (v.Kind == TValueKind::vaTrue || v.Kind == TValueKind::vaFalse)
        return v.Kind == TValueKind::vaTrue ? "True" : "False";
    throw EPropertyError(ctx.Where() + ": Invalid property value");
}

std::vector<std::string> ValueSet(const TFormValue& v, const TLoadContext& ctx)
{
    if (v.Kind == TValueKind::vaSet)
        return v.Set;
    throw EPropertyError(ctx.Where() + ": Invalid property value");
}

std::vector<std::string> ValueStrings(const TFormValue& v, const TLoadContext& ctx)
{
    if (v.Kind != TValueKind::vaList)
        throw EPropertyError(ctx.Where() + ": Invalid property value");
    std::vector<std::string> out;
    for (const auto& item : v.List)
        out.push_back(ValueString(item, ctx));
    return out;
}

uint32_t ValueColor(const TFormValue& v, const TLoadContext& ctx)
{
    // Numbers are cast to 32 bits, so a negative stored value keeps its bit pattern: -1 becomes
    // 0xFFFFFFFF.
    if (v.Kind != TValueKind::vaIdent)
        return uint32_t(ValueInt(v, ctx));
    static const std::map<std::string, uint32_t> names { { "clBlack", clBlack }, { "clMaroon", clMaroon },
        { "clGreen", clGreen }, { "clOlive", clOlive }, { "clNavy", clNavy }, { "clPurple", clPurple },
        { "clTeal", clTeal }, { "clGray", clGray }, { "clSilver", clSilver }, { "clRed", clRed }, { "clLime", clLime },
        { "clYellow", clYellow }, { "clBlue", clBlue }, { "clFuchsia", clFuchsia }, { "clAqua", clAqua },
        { "clWhite", clWhite }, { "clBtnFace", clBtnFace }, { "clBtnShadow", clBtnShadow },
        { "clBtnHighlight", clBtnHighlight }, { "clWindow", clWindow }, { "clWindowText", clWindowText },
        { "clHighlight", clHighlight }, { "clHighlightText", clHighlightText }, { "clGrayText", clGrayText },
        { "clBtnText", clBlack }, { "clCaptionText", clWhite } };
    auto it = names.find(v.Text);
    if (it == names.end())
        throw EPropertyError(ctx.Where() + ": Invalid property value " + v.Text);
    return it->second;
}

// The index is the result, so names must list the enumerators in order from 0 without gaps: given
// bsNone, bsSingle, bsSizeable, the name bsSizeable gives 2. Matching is case-sensitive.
int ValueEnum(const TFormValue& v, const std::vector<std::string>& names, const TLoadContext& ctx)
{
    std::string id = ValueIdent(v, ctx);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == id)
            return int(i);
    throw EPropertyError(ctx.Where() + ": Invalid property value " + id);
}
