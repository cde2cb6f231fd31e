/*
 * Builds the state that view tests run against: the clock and zone go to a StateFixture, any given
 * items are stored as its document, and only then is AppState created over its services. The
 * static helpers prepare the application, show a view and let observers catch up.
 */
#include "support/ViewsFixture.h"

#include "ui/style/Appearance.h"
#include "ui/style/ApplicationLook.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace kelmo::test {

ViewsFixture::ViewsFixture(const QList<DayItem>& items, const QDateTime& localNow,
                           const QByteArray& zone)
    : fixture(localNow.isValid() ? localNow : QDateTime(QDate(2025, 3, 15), QTime(9, 0)), zone) {
    if (!items.isEmpty()) {
        DayDocument document;
        document.items = items;
        fixture.store(document);
    }
    state = std::make_unique<AppState>(fixture.services());
    settle();
}

void ViewsFixture::settle() {
    QCoreApplication::processEvents();
    // processEvents alone does not run deferred deletes, so they are sent explicitly, and the
    // second pass handles whatever those deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void ViewsFixture::prepareApplication() {
    ui::installApplicationLook();
    ui::setEffectiveAppearance(ui::Appearance::light);
}

void ViewsFixture::showAt(QWidget& view, const QSize& size) {
    view.resize(size);
    view.show();
    // qFail records a failure for the running test; execution still goes on to settle.
    if (!QTest::qWaitForWindowExposed(&view))
        QTest::qFail("the view was not shown", __FILE__, __LINE__);
    settle();
}

} // namespace kelmo::test
