#pragma once

#include "state/AppState.h"
#include "support/TestServices.h"

#include <QList>
#include <memory>

class QWidget;

namespace kelmo::test {

// A state on a fresh data directory holding `items`, with the clock at 09:00 on 15 March 2025
// (a Saturday) in Shanghai unless a test says otherwise.
struct ViewsFixture {
    explicit ViewsFixture(const QList<DayItem>& items = {}, const QDateTime& localNow = {},
                          const QByteArray& zone = QByteArrayLiteral("Asia/Shanghai"));

    // Lets the views' state observers catch up (one event-loop turn, plus deferred deletes).
    static void settle();
    // Fusion style, the icon font and the light appearance; call from initTestCase().
    static void prepareApplication();
    // Shows `view` alone in a window of `size`, as the main window's content area would.
    static void showAt(QWidget& view, const QSize& size);

    StateFixture fixture;
    std::unique_ptr<AppState> state;
};

// 15 March 2025.
inline constexpr Day fixtureToday{2025, 3, 15};

} // namespace kelmo::test
