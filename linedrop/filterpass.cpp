// The filter pass: the target's text read once, front to back, and every
// line that does not hold the drop text written to the temporary file with
// CR LF as its line end. On an XT the pass is most of a run, so it works
// on the buffer's window as a whole and not line by line: the drop text is
// looked for across the window at once, the line ends are scanned for only
// around a match, and a stretch of kept CR LF lines goes out as it stands.
#include "../platform/bytes.h"
#include "lineengine.h"
#include "linedrop.h"

namespace {

size_t findDropText(const TextLine& dropText, const char* chars, size_t count) {
    return findBytes(chars, count, dropText.chars, dropText.length);
}

// The lines of the block being filtered are told apart, and the kept ones
// copied, through one LineCopy (lineengine.h): where its next CR and LF
// stand is found once for the whole block.
void startLines(LineCopy& lines, const char* chars, size_t count) {
    lines.chars = chars;
    lines.count = count;
    lines.cr = findByte(chars, count, '\r');
    lines.lf = findByte(chars, count, '\n');
}

// Where the whole lines of the block (startLines) end: after its last CR
// or LF, or at 0 when it holds none. The search goes back only for the
// kinds of line end the block holds at all (a file of lone CRs has no LF
// to look for).
size_t wholeLinesEnd(const LineCopy& lines) {
    const size_t count = lines.count;
    if (lines.cr == count && lines.lf == count) return 0;
    size_t last = lines.lf == count   ? findLastByte(lines.chars, count, '\r')
                  : lines.cr == count ? findLastByte(lines.chars, count, '\n')
                                      : findLastLineEnd(lines.chars, count);
    return last + 1;
}

// The first line end in [from, bound) that is not CR LF, or bound; from is
// a line's start, so an LF there is one alone. The next CR and LF, known
// already, spare most scans: there is no line end before them.
size_t nextLoneEnd(LineCopy& lines, size_t from, size_t bound) {
    findLineEndFrom(lines, from);  // brings the next CR and LF to from
    size_t cr = lines.cr;
    size_t loneCr = cr >= bound ? bound : cr + findLoneCr(lines.chars + cr, bound - cr);
    size_t lf = lines.lf;
    if (lf >= loneCr) return loneCr;
    if (lf == from || lines.chars[lf - 1] != '\r') return lf;
    size_t after = lf + 1;
    return after + findLoneLf(lines.chars + after, loneCr - after);
}

// Writes the lines from lines.at that end before end (with the block's
// last line when end is its count) to the temporary file, each line end as
// CR LF, through the copy that makes them so; lines.at is then the start
// of the line that goes on to end or past it.
void convertKeptLines(TextFile& out, LineCopy& lines, size_t end) {
    lines.end = end;
    while (lines.at < end) {
        lines.to = textSpace(out, &lines.room);
        size_t room = lines.room;
        copyWithCrLf(lines);
        textFilled(out, room - lines.room);
        if (lines.room >= 2) return;  // not stopped by the room
    }
}

// Writes the whole lines in [start, end) of the block to the temporary
// file, each line end as CR LF, and an unended last line with one: in a
// block whose line ends have all been CR LF so far (crLfSoFar), up to the
// first that is not as they stand, and from there (or from start) through
// the copy.
void writeKeptLines(TextFile& out, LineCopy& lines, size_t start, size_t end, bool crLfSoFar) {
    if (start == end) return;
    const bool unended = lines.chars[end - 1] != '\r' && lines.chars[end - 1] != '\n';
    lines.at = start;
    if (crLfSoFar) {
        lines.at = nextLoneEnd(lines, start, end);
        textWrite(out, lines.chars + start, lines.at - start);
    }
    convertKeptLines(out, lines, end);
    if (unended) textWriteLineEnd(out);
}

// Filters the whole lines in the first count bytes of the block: the drop
// text is looked for across all of them at once, and lines are told apart
// only around the places where it stands. While every line end is CR LF
// (most lists), the kept lines before a match go out as they stand, the
// matched line's start found on the way; after the first that is not,
// through the copy that makes every line end CR LF, which stops there.
void filterLines(TextFile& out, const TextLine& dropText, LineCopy& lines, size_t count) {
    const char* chars = lines.chars;
    size_t position = 0;
    bool crLfOnly = true;
    bool inARun = false;  // the last line dropped followed another dropped one
    while (position < count) {
        size_t match = position + findDropText(dropText, chars + position, count - position);
        if (match == count) {
            writeKeptLines(out, lines, position, count, crLfOnly);
            return;
        }
        // In a run of dropped lines the match is likely on the next line:
        // its line end, found forward, shows that and is where it ends.
        size_t lineEnd = inARun ? findLineEndFrom(lines, position) : match;
        if (!inARun || lineEnd < match) {
            size_t lineStart = crLfOnly ? findCrLfLineStart(lines, position, match) : notAllCrLf;
            if (lineStart != notAllCrLf) {
                if (lineStart > position) textWrite(out, chars + position, lineStart - position);
            } else {
                crLfOnly = false;
                lines.at = position;
                convertKeptLines(out, lines, match);
                lineStart = lines.at;
            }
            inARun = lineStart == position;
            lineEnd = findLineEndFrom(lines, match);
        }
        position = lineEnd;
        if (position < count && chars[position++] == '\r' && position < count && chars[position] == '\n') ++position;
    }
}

// Skips the LF of a line end whose CR was the last byte of the window.
void skipLineFeed(TextFile& in) {
    if (!textAtEnd(in) && textUnread(in)[0] == '\n') textConsume(in, 1);
}

// Reads through a line that fills the whole buffer (the window holds no
// line end), up to and past its line end: whether the drop text stands in
// it. *lineEndAt: where its line end, or the end of the text, stands.
bool passLongLine(TextFile& in, const TextLine& dropText, FileOffset* lineEndAt) {
    const size_t overlap = dropText.length - 1;  // a match may straddle two fills
    bool holdsDropText = findDropText(dropText, textUnread(in), textBufferSize) < textBufferSize;
    for (;;) {
        size_t count = textUnreadCount(in);
        textConsume(in, count > overlap ? count - overlap : 0);
        textFill(in);
        const char* chars = textUnread(in);
        count = textUnreadCount(in);
        size_t lineEnd = findLineEnd(chars, count);
        bool lineEnds = lineEnd < count || textWindowEndsText(in);
        size_t searched = lineEnds ? lineEnd : count;
        if (!holdsDropText) holdsDropText = findDropText(dropText, chars, searched) < searched;
        if (lineEnds) {
            *lineEndAt = textReadPosition(in) + lineEnd;
            textConsume(in, lineEnd < count ? lineEnd + 1 : count);
            if (lineEnd < count && chars[lineEnd] == '\r') skipLineFeed(in);
            return holdsDropText;
        }
    }
}

// A line too long for the buffer is read through once to learn whether it
// is dropped, and a kept one once more, as a span of known length, to copy
// it. Nothing written to the temporary file is ever taken back: DOSBox's
// disk-image drives do not cut a file short, and would leave what was
// taken back in it.
void filterLongLine(TextFile& in, TextFile& out, const TextLine& dropText) {
    const FileOffset lineStart = textReadPosition(in);
    FileOffset lineEndAt;
    if (passLongLine(in, dropText, &lineEndAt)) return;
    const FileOffset nextLine = textReadPosition(in);
    textReadSpan(in, lineStart, lineEndAt - lineStart);
    copyThrough(in, out);
    textWriteLineEnd(out);
    textSeekRead(in, nextLine);
}

}  // namespace

// The whole lines at the front of the window (up to its last CR or LF, or
// all of it at the end of the text) are filtered at once; what follows
// them waits for the next fill.
void filterPass(TextFile& target, TextFile& temporary, const TextLine& dropText) {
    while (!textAtEnd(target)) {
        const char* chars = textUnread(target);
        size_t count = textUnreadCount(target);
        LineCopy lines;
        startLines(lines, chars, count);
        size_t wholeLines = textWindowEndsText(target) ? count : wholeLinesEnd(lines);
        if (wholeLines > 0) {
            filterLines(temporary, dropText, lines, wholeLines);
            textConsume(target, wholeLines);
            if (chars[wholeLines - 1] == '\r') skipLineFeed(target);
        } else if (count == textBufferSize) {
            filterLongLine(target, temporary, dropText);
        } else {
            textFill(target);
        }
    }
}
