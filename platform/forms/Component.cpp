// TComponent: ownership, names and free notification.
#include "platform/forms/Component.h"

#include <algorithm>
#include <cctype>

namespace {
// Keeps the ownership tree and the two-way notification links between components. A constructor
// given an owner enters the new component in that owner's list. Destruction unwinds in a fixed
// order: notification partners first, then owned components, then the entry in the owner's list.
// Names are matched without regard to case.
bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}
} // namespace

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    FDestroying = true;
    // Tell the others while this object still exists as a component.
    auto notifies = FFreeNotifies;
    FFreeNotifies.clear();
    // Each partner loses its link back before it is told, so its own later destruction does not
    // reach for this dead object.
    for (auto* other : notifies) {
        auto& back = other->FFreeNotifies;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, TOperation::opRemove);
    }
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        // With its owner cleared, the child's destructor does not call RemoveComponent on an owner
        // that is half taken down.
        last->FOwner = nullptr;
        last->Free();
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::Free()
{
    // The hook has to run before delete, because inside this class's destructor a derived override
    // can no longer be reached.
    if (!FBeforeDestructionDone) {
        FBeforeDestructionDone = true;
        BeforeDestruction();
    }
    delete this;
}

void TComponent::SetName(const std::string& name)
{
    if (name == FName)
        return;
    // Empty names may repeat. A component may change the case of its own name, but "ok" is refused
    // while a sibling is called "OK".
    if (FOwner && !name.empty())
        for (auto* c : FOwner->FComponents)
            if (c != this && SameText(c->FName, name))
                throw EComponentError("A component named " + name + " already exists");
    FName = name;
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= int(FComponents.size()))
        throw EListError();
    return FComponents[size_t(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    // Unnamed components hold an empty name, so without this test the first of them would match.
    if (name.empty())
        return nullptr;
    for (auto* c : FComponents)
        if (SameText(c->FName, name))
            return c;
    return nullptr;
}

void TComponent::FreeNotification(TComponent* other)
{
    if (!other || other == this)
        return;
    // The link is stored at both ends, so whichever component dies first finds the other; the
    // searches keep repeated requests from adding it twice.
    if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) == other->FFreeNotifies.end())
        other->FFreeNotifies.push_back(this);
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
        FFreeNotifies.push_back(other);
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    if (!other)
        return;
    std::erase(other->FFreeNotifies, this);
    std::erase(FFreeNotifies, other);
}

const std::any* TComponent::FindHandler(const std::string& name) const
{
    auto it = FHandlers.find(name);
    return it == FHandlers.end() ? nullptr : &it->second;
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove)
        std::erase(FComponents, component);
}

void TComponent::InsertComponent(TComponent* c)
{
    FComponents.push_back(c);
    c->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* c)
{
    std::erase(FComponents, c);
    c->FOwner = nullptr;
    if (!FDestroying)
        Notification(c, TOperation::opRemove);
}
