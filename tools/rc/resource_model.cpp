#include "tools/rc/resource_model.h"

#include <strings.h>

bool ResourceKey::sameAs(const ResourceKey& other) const
{
    if (id != 0 || other.id != 0)
        return id == other.id;
    return strcasecmp(text.c_str(), other.text.c_str()) == 0;
}

std::string ResourceKey::describe() const
{
    return id != 0 ? std::to_string(id) : "\"" + text + "\"";
}
