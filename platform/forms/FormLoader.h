// Building forms from stored forms. A registry, open to every library, knows the component
// classes by class name (a factory and the parent class) and each class's properties by
// (possibly dotted) name, such as "Font.Height" or "FrameList.Data". Loading a stored form
// applies the root object's properties to an existing root component, creates the child
// components (owned by the root, parented to the windowed control they are stored in),
// applies every property in stored order, then resolves component references and binds
// event handlers by name from the root's handler table, and finally calls Loaded on every
// component made. Every name is resolved before any of them is bound: a form one of whose
// names does not resolve gets none of its handlers or references, so a half-loaded form that
// is then destroyed never runs a handler (OnDestroy) of an object that no longer exists.
//
// Errors: an unknown class raises EClassNotFound ("Class TFoo not found"); an unknown property
// EPropertyError ("Error reading butOK.Foo: Property Foo does not exist"); a value of the
// wrong kind, an unknown reference or handler name EPropertyError naming the property.
// Errors raised by a property's own reader (a bad picture or stream) pass through unchanged.
#pragma once

#include "platform/forms/Component.h"
#include "platform/forms/stream/FormData.h"

#include <any>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

class EClassNotFound : public Exception {
public:
    using Exception::Exception;
};

class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

struct TComponentField;

class TLoadContext {
public:
    TLoadContext(TComponent* root)
        : FRoot(root)
    {
    }
    TComponent* Root() const { return FRoot; }
    // A name to resolve once every component of the form exists (a reference, a handler): the
    // fixup resolves it, raising EPropertyError when it cannot, and returns the binding, which
    // runs only after every fixup of the form has resolved.
    using TBinding = std::function<void()>;
    using TFixup = std::function<TBinding()>;
    void Defer(TFixup fixup) { FFixups.push_back(std::move(fixup)); }
    // The root itself or one of its components, by name; raises EPropertyError.
    TComponent* Component(const std::string& name, const std::string& where) const;
    // The handler of that name from the root's table, as the event's function type; where
    // names the property for messages.
    template <class F> F Handler(const std::string& name, const std::string& where) const
    {
        const std::any* h = FRoot->FindHandler(name);
        if (!h)
            throw EPropertyError(where + ": Method " + name + " not found");
        if (const F* f = std::any_cast<F>(h))
            return *f;
        throw EPropertyError(where + ": Method " + name + " has the wrong type");
    }
    // "Error reading Name.Property", for messages.
    std::string Where() const { return "Error reading " + FObject + "." + FProperty; }
    void SetObject(const std::string& name) { FObject = name; }

private:
    friend void LoadStoredForm(TComponent* root, const TFormObject& form, const std::vector<TComponentField>& fields);
    friend void ApplyProperty(TComponent& c, const std::string& className, const TFormProperty& p, TLoadContext& ctx);
    TComponent* FRoot;
    std::string FObject;
    std::string FProperty;
    std::vector<TFixup> FFixups;
};

using TPropertySetter = std::function<void(TComponent& component, const TFormValue& value, TLoadContext& ctx)>;
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;

class TClassRegistry {
public:
    // Registers a class: its name, the registered class it derives from ("" for none), how to
    // make one, and how to tell an object of it.
    static void Register(const std::string& name, const std::string& parent, TComponentFactory factory,
        std::function<bool(TComponent*)> isA);
    template <class T> static void Register(const std::string& name, const std::string& parent)
    {
        Register(
            name, parent, [](TComponent* owner) -> TComponent* { return new T(owner); },
            [](TComponent* c) { return dynamic_cast<T*>(c) != nullptr; });
    }
    static void Property(const std::string& className, const std::string& property, TPropertySetter setter);
    // Accepts a stored property that has no effect here.
    static void Ignore(const std::string& className, const std::string& property);
    static bool Known(const std::string& className);
    static TComponent* Create(const std::string& className, TComponent* owner);
    // The setter of a property for a component (its class, or the nearest registered class it
    // belongs to), or null.
    static const TPropertySetter* Find(
        TComponent& component, const std::string& storedClass, const std::string& property);
};

// Value readers for setters; each raises EPropertyError for a value of another kind.
int64_t ValueInt(const TFormValue& v, const TLoadContext& ctx);
bool ValueBool(const TFormValue& v, const TLoadContext& ctx);
std::string ValueString(const TFormValue& v, const TLoadContext& ctx);
std::string ValueIdent(const TFormValue& v, const TLoadContext& ctx);
std::vector<std::string> ValueSet(const TFormValue& v, const TLoadContext& ctx);
std::vector<std::string> ValueStrings(const TFormValue& v, const TLoadContext& ctx);
uint32_t ValueColor(const TFormValue& v, const TLoadContext& ctx);
// One of the names, by its index in the list.
int ValueEnum(const TFormValue& v, const std::vector<std::string>& names, const TLoadContext& ctx);

// Registers the classes of this library (done once; loading calls it).
void RegisterStandardClasses();

// Binds a stored event handler name to an event member, after all components exist.
template <class T, class E> void RegisterEvent(const std::string& className, const std::string& property, E T::*member)
{
    TClassRegistry::Property(className, property, [member](TComponent& c, const TFormValue& v, TLoadContext& ctx) {
        if (v.Kind == TValueKind::vaNil || v.Kind == TValueKind::vaNull)
            return;
        if (v.Kind != TValueKind::vaIdent && v.Kind != TValueKind::vaString)
            throw EPropertyError(ctx.Where() + ": Invalid property value");
        std::string name = v.Text, where = ctx.Where();
        T* target = &dynamic_cast<T&>(c);
        ctx.Defer([target, member, name, where, &ctx] {
            E handler = ctx.Handler<E>(name, where);
            return TLoadContext::TBinding([target, member, handler] { target->*member = handler; });
        });
    });
}

// A reference to another component of the form, resolved after all components exist.
template <class T, class R>
void RegisterReference(const std::string& className, const std::string& property, std::function<void(T&, R*)> set)
{
    TClassRegistry::Property(className, property, [set](TComponent& c, const TFormValue& v, TLoadContext& ctx) {
        if (v.Kind == TValueKind::vaNil) {
            set(dynamic_cast<T&>(c), nullptr);
            return;
        }
        std::string name = ValueIdent(v, ctx), where = ctx.Where();
        T* target = &dynamic_cast<T&>(c);
        ctx.Defer([target, set, name, where, &ctx] {
            auto* r = dynamic_cast<R*>(ctx.Component(name, where));
            if (!r)
                throw EPropertyError(where + ": Component " + name + " has the wrong class");
            return TLoadContext::TBinding([target, set, r] { set(*target, r); });
        });
    });
}

// A plain property of class T.
template <class T>
void RegisterProperty(const std::string& className, const std::string& property,
    std::function<void(T&, const TFormValue&, TLoadContext&)> set)
{
    TClassRegistry::Property(className, property,
        [set](TComponent& c, const TFormValue& v, TLoadContext& ctx) { set(dynamic_cast<T&>(c), v, ctx); });
}

// A field of the root that stands for one of the form's components, found by the component's
// name and set together with the handlers, once every name of the form has resolved. A
// component that is missing or of another class raises EComponentError ("Component imgBack
// not found", "Component imgBack has the wrong class").
struct TComponentField {
    std::string Name;
    // The binding that sets the field to the component, or none for a component of another class.
    std::function<TLoadContext::TBinding(TComponent*)> Bind;
};

template <class T> TComponentField Field(const std::string& name, T*& field)
{
    return { name, [&field](TComponent* c) -> TLoadContext::TBinding {
                auto* typed = dynamic_cast<T*>(c);
                if (!typed)
                    return nullptr;
                return [&field, typed] { field = typed; };
            } };
}

void LoadStoredForm(TComponent* root, const TFormObject& form, const std::vector<TComponentField>& fields = {});
