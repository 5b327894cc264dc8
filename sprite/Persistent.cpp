#include "sprite/Persistent.h"

void TPersistent::Assign(const TPersistent& source)
{
    throw EConvertError::CannotAssign(source.ClassName(), ClassName());
}

TPersistentList::~TPersistentList()
{
    // Derived lists clear themselves in their own destructors (their Clear may need their
    // state); this one frees whatever is left.
    TPersistentList::Clear();
}

void TPersistentList::Clear()
{
    for (auto& item : FItems)
        item.reset();
    FItems.clear();
}

void TPersistentList::DeleteItem(int32_t index)
{
    CheckIndex(index);
    auto position = FItems.begin() + index;
    delete position->get();
    (void)position->release();
    FItems.erase(position);
}
