#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

class QImage;
class QWidget;

namespace kelmo::test {

// Where the pictures go and which of them are wanted. A picture is named after its scene and
// appearance ("editor-new-task-dark"); without filters every picture is wanted.
class Camera {
public:
    Camera(const QDir& folder, QStringList filters);

    // Whether a picture whose name starts with `prefix` is wanted: lets a scene that is costly
    // to set up be passed over as a whole.
    bool wants(const QString& prefix) const;
    void save(const QString& name, const QImage& image);
    void save(const QString& name, QWidget& widget);
    // Says that the picture `name` could not be taken.
    void fail(const QString& name);
    // Every picture wanted so far was written.
    bool ok() const { return m_ok; }

private:
    bool matches(const QString& name) const;

    QDir m_folder;
    QStringList m_filters;
    bool m_ok = true;
};

// "-dark" or "-light".
QString appearanceSuffix(bool dark);

} // namespace kelmo::test
