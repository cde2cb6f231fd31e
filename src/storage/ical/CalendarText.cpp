#include "storage/ical/CalendarText.h"

#include <QStringDecoder>
#include <cstring>

namespace kelmo::CalendarText {

namespace {

bool isValidUtf8(const QByteArray& bytes) {
    // In slices, so that a long file needs no second copy of itself to be checked.
    constexpr qsizetype slice = 1 << 20;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString buffer(slice, Qt::Uninitialized);
    for (qsizetype at = 0; at < bytes.size(); at += slice) {
        const QByteArrayView part =
            QByteArrayView(bytes).sliced(at, std::min(slice, bytes.size() - at));
        decoder.appendToBuffer(buffer.data(), part);
        if (decoder.hasError())
            return false;
    }
    // A sequence cut off at the end.
    decoder.appendToBuffer(buffer.data(), QByteArrayView());
    return !decoder.hasError() && decoder.isValid();
}

// A decoded character a GB18030 file of real text can hold: not the replacement character,
// no private-use character (GB18030 maps its unassigned codes there), no control character but
// the line breaks and the tab.
bool plausible(QChar c) {
    const char16_t u = c.unicode();
    if (u == 0xfffd || (u >= 0xe000 && u <= 0xf8ff))
        return false;
    return u >= 0x20 || u == u'\t' || u == u'\r' || u == u'\n';
}

std::optional<QByteArray> fromGb18030(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    if (!decoder.isValid())
        return std::nullopt;
    const QString text = decoder(bytes);
    if (decoder.hasError() || !std::all_of(text.begin(), text.end(), plausible))
        return std::nullopt;
    return text.toUtf8();
}

bool sameWord(const char* text, qsizetype size, const char* word) {
    return size == qsizetype(std::strlen(word)) && qstrnicmp(text, word, size) == 0;
}

} // namespace

int nestingDepth(const QByteArray& text, int limit) {
    const char* data = text.constData();
    const qsizetype size = text.size();
    int depth = 0;
    int deepest = 0;
    // The name of the logical line being read: at most "BEGIN" and one more character matter.
    char name[6];
    qsizetype nameSize = 0;
    bool nameDone = false;
    const auto endLogicalLine = [&] {
        if (sameWord(name, nameSize, "BEGIN")) {
            deepest = std::max(deepest, ++depth);
        } else if (sameWord(name, nameSize, "END")) {
            depth = std::max(0, depth - 1);
        }
        nameSize = 0;
        nameDone = false;
    };
    qsizetype at = 0;
    while (at < size && deepest <= limit) {
        const void* found = std::memchr(data + at, '\n', size_t(size - at));
        const qsizetype next = found ? static_cast<const char*>(found) - data + 1 : size;
        qsizetype end = found ? next - 1 : next;
        if (end > at && data[end - 1] == '\r')
            --end;
        qsizetype from = at;
        // A line starting with a space or a tab goes on with the one before it.
        if (from < end && (data[from] == ' ' || data[from] == '\t'))
            ++from;
        else if (at > 0)
            endLogicalLine();
        for (qsizetype i = from; i < end && !nameDone; ++i) {
            const char c = data[i];
            if (c == ';' || c == ':') {
                nameDone = true;
            } else if (nameSize < qsizetype(sizeof name)) {
                name[nameSize++] = c;
            } else {
                nameDone = true;
            }
        }
        at = next;
    }
    if (deepest <= limit)
        endLogicalLine();
    return deepest;
}

std::expected<Prepared, QString> prepare(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // libical reads up to the first NUL; a text file has none.
    if (bytes.contains('\0'))
        return std::unexpected(QStringLiteral("这不是可以识别的日历文件（iCalendar .ics）。"));
    Prepared prepared;
    if (isValidUtf8(bytes)) {
        prepared.text = std::move(bytes);
    } else if (std::optional<QByteArray> converted = fromGb18030(bytes)) {
        prepared.text = std::move(*converted);
        prepared.encoding = CalendarImport::Encoding::gb18030;
    } else {
        return std::unexpected(
            QStringLiteral("日历文件的文字既不是 UTF-8 编码，也不能按 GB18030 编码读取，无法导入。"
                           "可以在原来的程序里把它另存为 UTF-8 编码后再试。"));
    }
    if (nestingDepth(prepared.text, maxNesting) > maxNesting) {
        return std::unexpected(
            QStringLiteral("日历文件的内容层层嵌套超过 %1 层，不是正常的日历文件，无法导入。")
                .arg(maxNesting));
    }
    return prepared;
}

} // namespace kelmo::CalendarText
