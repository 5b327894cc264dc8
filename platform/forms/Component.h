// TComponent: the base of everything a form holds. A component has an owner that frees it,
// a Name and a Tag, and owns the components created with it as owner (freed last first).
// A component freed on its own leaves its owner's list. Components that asked for free
// notification of another one hear of its end through Notification.
//
// The root of a stored form also keeps the table of event handlers by name that the loader
// binds ("butOKClick" -> a method of the form).
#pragma once

#include "platform/core/Exceptions.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent;

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TOperation { opInsert, opRemove };

class EComponentError : public Exception {
public:
    using Exception::Exception;
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Runs BeforeDestruction, then deletes the component.
    void Free();

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    // Raises EComponentError "A component named X already exists" for a duplicate among the
    // owner's components (case-insensitive), as the form library does.
    void SetName(const std::string& name);
    intptr_t Tag = 0;
    const std::string& ClassName() const { return FClassName; }

    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const;
    TComponent* FindComponent(const std::string& name) const;
    template <class T> T* Find(const std::string& name) const
    {
        auto* c = dynamic_cast<T*>(FindComponent(name));
        if (!c)
            throw EComponentError("Component " + name + " not found");
        return c;
    }

    // Free notification: this component hears when other dies.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    // Called after a stored form has set every property and reference.
    virtual void Loaded() { }

    // The event handler table of a stored form's root.
    template <class F> void RegisterHandler(const std::string& name, F handler) { FHandlers[name] = std::any(handler); }
    const std::any* FindHandler(const std::string& name) const;

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    // Runs before any destructor, while the object is still whole.
    virtual void BeforeDestruction() { }
    void SetClassName(const std::string& name) { FClassName = name; }
    bool Destroying() const { return FDestroying; }

private:
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);

    TComponent* FOwner = nullptr;
    std::string FName;
    std::string FClassName = "TComponent";
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    std::map<std::string, std::any> FHandlers;
    bool FDestroying = false;
    bool FBeforeDestructionDone = false;
};
