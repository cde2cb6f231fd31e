#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <string>
#include <string_view>

namespace kelmo {

// A small pretty-printing JSON writer: two spaces per level, `"name" : value`, one member or
// element per line. The caller writes members in the order they should appear. The layout is
// this writer's own, so that it does not change with Qt's formatting.
class JsonWriter {
public:
    explicit JsonWriter(qsizetype reserve = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // A member name made of ASCII letters, which need no escaping.
    void name(std::string_view name);

    void value(const QString& text);
    void value(qint64 integer);
    // Written in the shortest form that reads back as the same double. Must be finite.
    void value(double number);
    void value(bool flag);

    // The text, ending in a line feed.
    QByteArray finish();

private:
    void beforeValue();
    void newline();
    void appendString(const QString& text);

    std::string m_out;
    int m_depth = 0;
    bool m_first = true;
    bool m_afterName = false;
};

} // namespace kelmo
