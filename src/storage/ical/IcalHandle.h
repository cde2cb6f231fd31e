#pragma once

#include <libical/ical.h>
#include <memory>

namespace kelmo::ical {

struct ComponentDeleter {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
// Owns a component and, with it, every property and subcomponent added to it.
using ComponentHandle = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct BufferDeleter {
    void operator()(char* buffer) const { icalmemory_free_buffer(buffer); }
};
// A text libical allocated for the caller (the "_r" functions).
using BufferHandle = std::unique_ptr<char, BufferDeleter>;

} // namespace kelmo::ical
