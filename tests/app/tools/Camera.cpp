/*
 * Writes PNG pictures into a folder, keeping only those whose name starts with one of the filters,
 * and records whether every kept picture was written. Saving a widget grabs it and goes through
 * the image overload; fail marks a picture that could not be taken.
 */
#include "Camera.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

namespace kelmo::test {

Camera::Camera(const QDir& folder, QStringList filters)
    : m_folder(folder), m_filters(std::move(filters)) {}

bool Camera::wants(const QString& prefix) const {
    if (m_filters.isEmpty())
        return true;
    // A scene is wanted when a filter names one of its pictures or the scene as a whole.
    for (const QString& filter : m_filters) {
        // Both directions count: filter "editor-new-task-dark" wants prefix "editor-", and filter
        // "editor" wants prefix "editor-new-task-dark".
        if (filter.startsWith(prefix) || prefix.startsWith(filter))
            return true;
    }
    return false;
}

bool Camera::matches(const QString& name) const {
    if (m_filters.isEmpty())
        return true;
    for (const QString& filter : m_filters) {
        if (name.startsWith(filter))
            return true;
    }
    return false;
}

void Camera::save(const QString& name, const QImage& image) {
    if (!matches(name))
        return;
    const QString file = m_folder.filePath(name + QStringLiteral(".png"));
    const bool saved = image.save(file);
    std::printf("%s %s\n", saved ? "wrote" : "failed", qPrintable(file));
    // Once one write fails, m_ok stays false for the rest of the run.
    m_ok = m_ok && saved;
}

void Camera::fail(const QString& name) {
    std::printf("failed %s\n", qPrintable(name));
    m_ok = false;
}

void Camera::save(const QString& name, QWidget& widget) {
    save(name, widget.grab().toImage());
}

QString appearanceSuffix(bool dark) {
    return dark ? QStringLiteral("-dark") : QStringLiteral("-light");
}

} // namespace kelmo::test
