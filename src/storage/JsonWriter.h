#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <string_view>

namespace kelmo {

// A small pretty-printing JSON writer: two spaces per level, `"name" : value`, one member or
// element per line. The caller writes members in the order they should appear. The layout is
// this writer's own, so that it does not change with Qt's formatting. The text is written
// straight into the array that finish() hands over.
class JsonWriter {
public:
    // `reserve`: the expected size of the whole text, so that the array seldom has to grow.
    explicit JsonWriter(qsizetype reserve = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // A member name made of ASCII letters, which need no escaping.
    void name(std::string_view name);

    void value(const QString& text);
    // A string value of ASCII characters that need no escaping, such as an id.
    void asciiValue(std::string_view text);
    void value(qint64 integer);
    // Written in the shortest form that reads back as the same double. Must be finite.
    void value(double number);
    void value(bool flag);

    // The text, ending in a line feed.
    QByteArray finish();

private:
    // Makes room for `bytes` more and returns where they go; advance() then takes the end of
    // what was written there.
    char* room(qsizetype bytes) {
        if (m_limit - m_pos < bytes)
            grow(bytes);
        return m_pos;
    }
    void advance(char* end) { m_pos = end; }
    void grow(qsizetype bytes);
    void append(std::string_view text);
    void beforeValue();
    void newline();
    void appendString(const QString& text);

    QByteArray m_out;
    // Where the next byte goes, and the end of the room in m_out.
    char* m_pos = nullptr;
    char* m_limit = nullptr;
    int m_depth = 0;
    bool m_first = true;
    bool m_afterName = false;
};

} // namespace kelmo
