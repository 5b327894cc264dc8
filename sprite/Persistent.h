// TPersistent and TPersistentList: the roots of the sprite toolkit's stored objects.
//
// TPersistent names its class (for messages) and refuses Assign from anything it does not know
// with "Cannot assign a <source> to a <target>". TPersistentList owns an ordered list of items;
// Clear destroys them in index order 0 to Count−1 and then empties the list. Typed access
// through ItemAs raises "List index out of bounds" for a bad index and "Invalid class typecast"
// for an item of another class.
#pragma once

#include "platform/core/Exceptions.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual const char* ClassName() const { return "TPersistent"; }
    // Copies from source; the base refuses every source.
    virtual void Assign(const TPersistent& source);
};

class TPersistentList : public TPersistent {
public:
    TPersistentList() = default;
    TPersistentList(const TPersistentList&) = delete;
    TPersistentList& operator=(const TPersistentList&) = delete;
    ~TPersistentList() override;

    const char* ClassName() const override { return "TPersistentList"; }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    virtual void Clear();

protected:
    void AddItem(std::unique_ptr<TPersistent> item) { FItems.push_back(std::move(item)); }
    TPersistent* RawItem(int32_t index) const { return FItems[static_cast<size_t>(index)].get(); }
    void CheckIndex(int32_t index) const
    {
        if (index < 0 || index >= Count())
            throw EListError();
    }
    template <typename T> T& ItemAs(int32_t index) const
    {
        CheckIndex(index);
        auto* item = dynamic_cast<T*>(RawItem(index));
        if (!item)
            throw EInvalidCast();
        return *item;
    }
    // Takes the item at index out of the list and destroys it; the item is still listed while its
    // destructor runs.
    void DeleteItem(int32_t index);

private:
    std::vector<std::unique_ptr<TPersistent>> FItems;
};
