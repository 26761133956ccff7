// The line engine in C++ on the platform's own searches: Linux's and the
// 386 build's (the 8086 build's is lineengine8086.S).
#include "lineengine.h"

namespace {

// The first wanted byte at or after from, where known is the first one at
// or after an earlier place.
size_t nextFrom(const LineCopy& copy, size_t known, size_t from, char wanted) {
    return known >= from ? known : from + findByte(copy.chars + from, copy.count - from, wanted);
}

}  // namespace

size_t findLineEndFrom(LineCopy& lines, size_t from) {
    lines.cr = nextFrom(lines, lines.cr, from, '\r');
    lines.lf = nextFrom(lines, lines.lf, from, '\n');
    return lines.cr < lines.lf ? lines.cr : lines.lf;
}

// Through the searches for a lone CR and a lone LF, and back from to for
// the last LF: a CR LF's LF ends its line.
size_t findCrLfLineStart(LineCopy& lines, size_t from, size_t to) {
    findLineEndFrom(lines, from);
    if (lines.cr >= to && lines.lf >= to) return from;
    const char* chars = lines.chars;
    size_t cr = lines.cr < to ? lines.cr : to;
    size_t lf = lines.lf < to && lines.lf > from ? lines.lf - 1 : from;  // no LF in [from, lf)
    if (findLoneCr(chars + cr, to - cr) < to - cr || findLoneLf(chars + lf, to - lf) < to - lf) return notAllCrLf;
    return from + findLastByte(chars + from, to - from, '\n') + 1;
}

void copyWithCrLf(LineCopy& copy) {
    while (copy.at < copy.end) {
        copy.cr = nextFrom(copy, copy.cr, copy.at, '\r');
        copy.lf = nextFrom(copy, copy.lf, copy.at, '\n');
        size_t lineEnd = copy.cr < copy.lf ? copy.cr : copy.lf;
        if (lineEnd >= copy.end && copy.end < copy.count) return;
        size_t take = (lineEnd < copy.end ? lineEnd : copy.end) - copy.at;
        if (take > copy.room) take = copy.room;
        moveBytes(copy.to, copy.chars + copy.at, take);
        copy.to += take;
        copy.room -= take;
        copy.at += take;
        if (copy.at != lineEnd || lineEnd >= copy.end || copy.room < 2) return;
        copy.to[0] = '\r';
        copy.to[1] = '\n';
        copy.to += 2;
        copy.room -= 2;
        copy.at = lineEnd + 1;
        if (copy.chars[lineEnd] == '\r' && copy.at < copy.end && copy.chars[copy.at] == '\n') ++copy.at;
    }
}
