#include "ui/lists/RowHeightEstimate.h"

#include "ui/lists/ItemRowMetrics.h"
#include "ui/lists/RowLayout.h"

namespace kelmo::ui {

namespace {
class EstimatedTexts : public RowTexts {
public:
    EstimatedTexts(const DayItem& item, const TextBlockEstimate& title,
                   const TextBlockEstimate& note, int statusLine, int elapsedLine)
        : m_item(item), m_title(title), m_note(note), m_statusLine(statusLine),
          m_elapsedLine(elapsedLine) {}

    QSize title(int width) override {
        const int room = RowMetrics::starRoom(m_item.important);
        return QSize(width, m_title.height(m_item.title, std::max(1, width - room)));
    }
    int status() override { return m_statusLine; }
    int elapsed() override { return m_elapsedLine; }
    int note(int width) override {
        return m_note.height(m_item.note, width, RowMetrics::noteLines);
    }

private:
    const DayItem& m_item;
    const TextBlockEstimate& m_title;
    const TextBlockEstimate& m_note;
    int m_statusLine;
    int m_elapsedLine;
};
} // namespace

RowHeightEstimate::RowHeightEstimate(bool compact)
    : m_title(RowMetrics::titleFont(compact, false)), m_note(RowMetrics::noteFont()) {
    const int status = TextBlockEstimate::lineHeight(RowMetrics::statusFont());
    const int countdown = TextBlockEstimate::lineHeight(RowMetrics::countdownFont());
    // A dated status line holds a date and a countdown, the others one text in the status
    // font, of the same size: every status line is as tall as the taller of the two fonts.
    m_statusLine = std::max(status, countdown);
    m_elapsedLine = status;
}

int RowHeightEstimate::operator()(const DayItem& item, int rowWidth, const Day& today,
                                  const Calendar& calendar) const {
    EstimatedTexts texts(item, m_title, m_note, m_statusLine, m_elapsedLine);
    return RowLayout::arrange(RowLines::of(item, today, calendar), rowWidth, texts).height;
}

} // namespace kelmo::ui
