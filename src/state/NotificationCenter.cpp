/*
 * Matches a request identifier against a withdrawn name: for "a", both "a" and "a#2" match, but
 * "ab" does not.
 */
#include "state/NotificationCenter.h"

namespace kelmo {

bool isNamedBy(QStringView identifier, QStringView named) {
    if (!identifier.startsWith(named))
        return false;
    const QStringView rest = identifier.sliced(named.size());
    return rest.isEmpty() || rest.startsWith(u'#');
}

} // namespace kelmo
