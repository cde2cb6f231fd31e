#pragma once

#include <optional>
#include <tuple>

namespace kelmo::ui {

// What a view last built itself from. The state announces every write, including writes of
// values a view does not show or that did not change; comparing the few inputs a view reads
// (the document's revision rather than its items) lets it skip a rebuild, and the repaint
// that would follow, when none of them moved.
template <typename... Inputs> class ShownInputs {
public:
    // True when `inputs` differ from those given last time (or nothing was shown yet), and
    // remembers them.
    bool changed(const Inputs&... inputs) {
        std::tuple<Inputs...> now(inputs...);
        if (m_shown && *m_shown == now)
            return false;
        m_shown = std::move(now);
        return true;
    }
    // The next call of changed() is true whatever it is given.
    void forget() { m_shown.reset(); }

private:
    std::optional<std::tuple<Inputs...>> m_shown;
};

} // namespace kelmo::ui
