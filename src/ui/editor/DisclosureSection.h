#pragma once

#include <QAbstractButton>
#include <QWidget>

class QVBoxLayout;

namespace kelmo::ui {

// The clickable title of a disclosure section: a chevron that points right while closed and
// down while open, then the title.
class DisclosureButton : public QAbstractButton {
    Q_OBJECT
public:
    DisclosureButton(const QString& title, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A titled section whose content shows only while it is open.
class DisclosureSection : public QWidget {
    Q_OBJECT
public:
    DisclosureSection(const QString& title, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);

    DisclosureButton* header() const { return m_header; }
    QWidget* content() const { return m_content; }
    QVBoxLayout* contentLayout() const { return m_contentLayout; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    DisclosureButton* m_header;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
};

} // namespace kelmo::ui
