/*
 * Turns days, optional days and validation errors into the text QCOMPARE prints on failure, and
 * builds calendars for named zones, ending the run when a zone is not installed.
 */
#include "support/ModelPrinting.h"

#include <QTest>

namespace kelmo {

char* toString(const Day& day) {
    return QTest::toString(day.key());
}

char* toString(const std::optional<Day>& day) {
    return day ? toString(*day) : qstrdup("nothing");
}

} // namespace kelmo

namespace kelmo::DayLogic {

char* toString(ValidationError error) {
    return QTest::toString(errorDescription(error));
}

} // namespace kelmo::DayLogic

namespace kelmo::testing {

Calendar zone(const char* ianaId) {
    QTimeZone timeZone(ianaId);
    if (!timeZone.isValid())
        qFatal("time zone %s is not installed", ianaId);
    return Calendar(timeZone);
}

} // namespace kelmo::testing
