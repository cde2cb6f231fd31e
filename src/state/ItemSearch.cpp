#include "state/ItemSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <vector>

namespace kelmo {

namespace {

bool isTurkic(const QLocale& locale) {
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

struct Normalizers {
    const UNormalizer2* decomposition = nullptr;
    const UNormalizer2* composition = nullptr;
};

const Normalizers& normalizers() {
    static const Normalizers instances = [] {
        UErrorCode status = U_ZERO_ERROR;
        Normalizers made{unorm2_getNFDInstance(&status), unorm2_getNFCInstance(&status)};
        return U_SUCCESS(status) ? made : Normalizers{};
    }();
    return instances;
}

int combiningClass(UChar32 c) {
    const UNormalizer2* composition = normalizers().composition;
    return composition ? unorm2_getCombiningClass(composition, c) : u_getCombiningClass(c);
}

// Characters that are their own caseless form in any context: already decomposed and composed,
// unchanged by case folding, and no combining mark. Han, kana without voicing marks, digits,
// lower-case Latin, spaces and most emoji are; a text made of them alone is searched as it is,
// which is most texts and several times faster than folding them.
const USet* selfFoldingCharacters() {
    static const USet* set = [] {
        UErrorCode status = U_ZERO_ERROR;
        const std::u16string pattern =
            u"[[:^Changes_When_Casefolded:]&[:NFD_Quick_Check=Yes:]&[:NFC_Quick_Check=Yes:]"
            u"&[:Canonical_Combining_Class=0:]]";
        USet* made = uset_openPattern(pattern.data(), int32_t(pattern.size()), &status);
        if (U_FAILURE(status)) {
            // Without the set every text takes the full folding, which is right, only slower.
            uset_close(made);
            made = uset_openEmpty();
        }
        uset_freeze(made);
        return made;
    }();
    return set;
}

// The most common self-folding code units: tab and line breaks, printable ASCII but capitals,
// unified Han. Most texts hold nothing else; they are told apart from the rest eight units at a
// time.
using Units = std::uint16_t __attribute__((vector_size(16)));

bool allPlain(Units u) {
    const auto plain = (((u - 0x20) < 0x5f) & ((u - u'A') >= 26)) | ((u - u'\t') < 2) |
                       (u == u'\r') | ((u - 0x4e00) < 0x5200);
    std::uint64_t halves[2];
    std::memcpy(halves, &plain, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t(0);
}

bool foldsToItself(QStringView text) {
    constexpr qsizetype lanes = sizeof(Units) / sizeof(char16_t);
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        qsizetype end = std::min(size, at + lanes);
        Units chunk;
        if (end - at == lanes) {
            std::memcpy(&chunk, units + at, sizeof chunk);
        } else {
            for (qsizetype i = 0; i < lanes; ++i)
                chunk[i] = at + i < end ? units[at + i] : u' ';
        }
        if (!allPlain(chunk)) {
            // ICU's set decides these units, a surrogate pair kept whole.
            if (end < size && QChar::isHighSurrogate(units[end - 1]))
                ++end;
            const auto length = int32_t(end - at);
            if (uset_span(selfFoldingCharacters(), units + at, length, USET_SPAN_CONTAINED) !=
                length)
                return false;
        }
        at = end;
    }
    return true;
}

// Room for the caseless form of one text, reused from text to text.
struct Scratch {
    std::vector<UChar> buffers[2];
    int current = 0;
    int32_t length = 0;

    UChar* data() { return buffers[current].data(); }
    QStringView view() const { return {buffers[current].data(), qsizetype(length)}; }

    // Runs one ICU transformation from `in` into the other buffer, which is grown and the
    // step run again when it did not fit, and makes that buffer the current one.
    template <typename Step> bool run(const UChar* in, int32_t inLength, Step step) {
        std::vector<UChar>& out = buffers[1 - current];
        if (out.size() < std::size_t(inLength) * 2 + 8)
            out.resize(std::size_t(inLength) * 2 + 8);
        UErrorCode status = U_ZERO_ERROR;
        int32_t written = step(in, inLength, out.data(), int32_t(out.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(std::size_t(written));
            status = U_ZERO_ERROR;
            written = step(in, inLength, out.data(), int32_t(out.size()), &status);
        }
        current = 1 - current;
        length = written;
        return U_SUCCESS(status);
    }
    template <typename Step> bool next(Step step) {
        return run(buffers[current].data(), length, step);
    }
};

// A dot above that follows i, j or another soft-dotted letter (with no other letter or mark
// above between them) repeats the dot the letter has anyway. Lithuanian writes it when an
// accent sits over the i (i̇̀ is the lower case of Ì), and İ folds to i with it outside Turkish;
// dropping it lets "i̇̀", "ì" and "Ì" find each other, and "istanbul" find "İstanbul".
int32_t dropRepeatedDots(UChar* text, int32_t length) {
    if (std::find(text, text + length, UChar(0x0307)) == text + length)
        return length;
    int32_t read = 0;
    int32_t written = 0;
    bool afterSoftDotted = false;
    while (read < length) {
        const int32_t start = read;
        UChar32 c;
        U16_NEXT(text, read, length, c);
        if (c == 0x0307 && afterSoftDotted)
            continue;
        const int ccc = combiningClass(c);
        if (ccc == 0 || ccc == 230)
            afterSoftDotted = u_hasBinaryProperty(c, UCHAR_SOFT_DOTTED);
        for (int32_t i = start; i < read; ++i)
            text[written++] = text[i];
    }
    return written;
}

// The caseless form, valid until the next call on this thread: decomposed, lowered by the
// language's own rules where they differ from the default (Turkish and Azerbaijani I),
// case-folded in full, freed of repeated dots, then composed again.
QStringView fold(QStringView text, bool turkic) {
    thread_local Scratch scratch;
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());

    // ASCII needs no normalisation and folds letter by letter.
    if (std::all_of(units, units + length, [](UChar unit) { return unit < 0x80; })) {
        std::vector<UChar>& out = scratch.buffers[scratch.current];
        out.resize(std::max(out.size(), std::size_t(length)));
        for (int32_t i = 0; i < length; ++i) {
            const UChar unit = units[i];
            out[std::size_t(i)] = turkic && unit == u'I'         ? UChar(0x0131)
                                  : unit >= u'A' && unit <= u'Z' ? UChar(unit + 0x20)
                                                                 : unit;
        }
        scratch.length = length;
        return scratch.view();
    }

    const Normalizers& normalize = normalizers();
    bool done = normalize.decomposition &&
                scratch.run(units, length,
                            [&](const UChar* s, int32_t n, UChar* d, int32_t c, UErrorCode* e) {
                                return unorm2_normalize(normalize.decomposition, s, n, d, c, e);
                            });
    if (done && turkic)
        done = scratch.next([](const UChar* s, int32_t n, UChar* d, int32_t c, UErrorCode* e) {
            return u_strToLower(d, c, s, n, "tr", e);
        });
    if (done)
        done =
            scratch.next([turkic](const UChar* s, int32_t n, UChar* d, int32_t c, UErrorCode* e) {
                return u_strFoldCase(
                    d, c, s, n, turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT, e);
            });
    if (done) {
        scratch.length = dropRepeatedDots(scratch.data(), scratch.length);
        done = scratch.next([&](const UChar* s, int32_t n, UChar* d, int32_t c, UErrorCode* e) {
            return unorm2_normalize(normalize.composition, s, n, d, c, e);
        });
    }
    if (!done) {
        // ICU failed (out of memory): Qt's simple folding is the nearest answer.
        const QString simple = text.toString().toCaseFolded();
        scratch.buffers[scratch.current].assign(simple.utf16(), simple.utf16() + simple.size());
        scratch.length = int32_t(simple.size());
    }
    return scratch.view();
}

// Whether `needle` occurs in `haystack` as whole characters: an occurrence followed by a
// combining mark is part of another, accented letter and does not count.
bool containsWhole(QStringView haystack, QStringView needle) {
    for (qsizetype from = 0;;) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0)
            return false;
        const qsizetype end = at + needle.size();
        if (end == haystack.size())
            return true;
        int32_t offset = int32_t(end);
        UChar32 next;
        U16_NEXT(haystack.utf16(), offset, int32_t(haystack.size()), next);
        if (combiningClass(next) == 0)
            return true;
        from = at + 1;
    }
}

} // namespace

ItemSearch::ItemSearch(QString query, const QLocale& locale) : m_turkic(isTurkic(locale)) {
    m_query = foldsToItself(query) ? std::move(query) : fold(query, m_turkic).toString();
}

bool ItemSearch::matches(const DayItem& item) const {
    if (m_query.isEmpty())
        return true;
    return contains(item.title) || contains(item.note);
}

bool ItemSearch::narrows(const ItemSearch& wider) const {
    if (m_turkic != wider.m_turkic)
        return false;
    // A text holding this query holds the wider one where it occurs in this one, and as a
    // whole character there when a character of its own follows it in this query (or nothing:
    // then what follows this query in the text follows it too).
    const QString& part = wider.m_query;
    if (part.isEmpty())
        return true;
    for (qsizetype from = 0;;) {
        const qsizetype at = m_query.indexOf(part, from);
        if (at < 0)
            return false;
        auto end = int32_t(at + part.size());
        if (end == m_query.size())
            return true;
        UChar32 next;
        U16_NEXT(m_query.utf16(), end, int32_t(m_query.size()), next);
        if (combiningClass(next) == 0)
            return true;
        from = at + 1;
    }
}

bool ItemSearch::contains(const QString& text) const {
    // The plain search runs first: it brings the text into the cache for the check after it.
    const bool found = text.contains(m_query);
    if (foldsToItself(text))
        return found;
    return containsWhole(fold(text, m_turkic), m_query);
}

} // namespace kelmo
