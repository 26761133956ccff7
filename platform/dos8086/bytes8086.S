/* The byte searches of platform/bytes.h for the 8086 build, with the
   string instructions in their 16-bit form: repne scasb finds a byte and
   repe cmpsb compares, one instruction per byte, where the translated C++
   would take a dozen. No segment override goes with a rep (the 8088 loses
   it when an interrupt comes in the middle); ES = DS in a .COM program,
   and the direction flag is clear but for the one scan backwards.
   Arguments and result as the translated code passes them (mspabi.S):
   the block in r12, the count in r13, then the byte or pattern in r14
   and the pattern's length in r15; the offset found goes back in r12. */
        .code16
        .arch   i8086,jumps
        .text                           /* each routine in a section of its own: a program links what it calls */

/* size_t findByte(const char* bytes, size_t count, char wanted) */
        .globl  findByte
findByte:
        movw    msp_r12, %di
        movw    msp_r13, %cx
        movb    msp_r14, %al
        jcxz    notFound
        repne scasb
        jne     notFound
foundBeforeDi:                          /* the byte before DI is the one found */
        decw    %di
        subw    msp_r12, %di
        movw    %di, msp_r12
        ret
notFound:                               /* the count, for none */
        movw    msp_r13, %ax
        movw    %ax, msp_r12
        ret

/* size_t findLastByte(const char* bytes, size_t count, char wanted) */
        .section .text.findLastByte, "ax"
        .globl  findLastByte
findLastByte:
        movw    msp_r13, %cx
        jcxz    notFound
        movw    msp_r12, %di
        addw    %cx, %di
        decw    %di                     /* the last byte */
        movb    msp_r14, %al
        std
        repne scasb
        cld                             /* leaves ZF as the scan set it */
        jne     notFound
        incw    %di                     /* the scan stopped one below it */
        subw    msp_r12, %di
        movw    %di, msp_r12
        ret

/* size_t findLoneCr(const char* bytes, size_t count): the first CR with no
   LF directly after it in the block (one at its last byte included). */
        .section .text.findLoneCr, "ax"
        .globl  findLoneCr
findLoneCr:
        movw    msp_r12, %di
        movw    msp_r13, %cx
        movw    %cx, %bx                /* BX: where the lone CR is, the count for none */
        movb    $13, %al                /* CR */
1:      jcxz    3f
        repne scasb
        jne     3f
        jcxz    2f                      /* the block's last byte: no LF after it */
        cmpb    $10, (%di)
        je      1b
2:      leaw    -1(%di), %bx
        subw    msp_r12, %bx
3:      movw    %bx, msp_r12
        ret

/* size_t findLoneLf(const char* bytes, size_t count): the first LF with no
   CR directly before it in the block (one at offset 0 included). */
        .section .text.findLoneLf, "ax"
        .globl  findLoneLf
findLoneLf:
        movw    msp_r12, %di
        movw    msp_r13, %cx
        movb    $10, %al                /* LF */
1:      jcxz    3f
        repne scasb
        jne     3f
        leaw    -1(%di), %dx            /* the LF */
        cmpw    msp_r12, %dx
        je      2f                      /* the block's first byte: no CR before it */
        cmpb    $13, -2(%di)
        je      1b
2:      subw    msp_r12, %dx
        movw    %dx, msp_r12
        ret
3:      movw    msp_r13, %ax            /* none: the count */
        movw    %ax, msp_r12
        ret

/* size_t findBytes(const char* bytes, size_t count, const char* pattern,
   size_t patternLength): each place that holds the pattern's first byte,
   then the rest compared there. */
        .section .text.findBytes, "ax"
        .globl  findBytes
findBytes:
        movw    msp_r13, %cx
        movw    msp_r15, %dx
        cmpw    %cx, %dx
        ja      notFound
        subw    %dx, %cx
        incw    %cx                     /* CX: the places the pattern can start */
        decw    %dx                     /* DX: the bytes after its first */
        movw    msp_r14, %bx
        movb    (%bx), %al
        movw    msp_r12, %di
1:      jcxz    2f                      /* (jcxz reaches only 127 bytes) */
        repne scasb
        jne     2f
        pushw   %cx
        pushw   %di
        movw    %di, %si
        leaw    1(%bx), %di
        movw    %dx, %cx
        repe cmpsb                      /* with nothing to compare, ZF stays set from the scan */
        popw    %di
        popw    %cx
        jne     1b
        jmp     foundBeforeDi
2:      jmp     notFound

/* void copyUpperCase(char* to, const char* from, size_t count) */
        .section .text.copyUpperCase, "ax"
        .globl  copyUpperCase
copyUpperCase:
        movw    msp_r12, %di
        movw    msp_r13, %si
        movw    msp_r14, %cx
        jcxz    3f
1:      lodsb
        movb    %al, %ah
        subb    $'a', %ah
        cmpb    $26, %ah
        jae     2f
        subb    $32, %al
2:      stosb
        loop    1b
3:      ret

/* void copyWithCrLf(LineCopy& copy): the record's fields as words, at
   chars 0, count 2, cr 4, lf 6, at 8, end 10, to 12, room 14. Each line
   costs two scans from where the last ones stopped (only past the cached
   CR or LF), a rep movsw of its text and a stosw of CR LF; at, to and room
   stay in DX, DI and BP until the end. */
        .section .text.copyWithCrLf, "ax"
        .globl  copyWithCrLf
copyWithCrLf:
        movw    msp_r12, %bx            /* BX: the record */
        movw    8(%bx), %dx             /* DX: at */
        movw    12(%bx), %di            /* DI: to */
        movw    14(%bx), %bp            /* BP: room */
nextLine:
        cmpw    10(%bx), %dx
        jae     copied
        call    lineEndsFromAt
        movw    10(%bx), %cx            /* one kind alone before end: its own loop */
        cmpw    %cx, %si
        jae     lfOnly                  /* AX: the next LF */
        cmpw    %cx, %ax
        jb      general
        movw    %si, %ax                /* AX: the next CR */
        jmp     crOnly
general:                                /* a line of any kind, in part if need be */
        movw    4(%bx), %si
        movw    6(%bx), %ax
        cmpw    %si, %ax                /* SI: the line end, the nearer of the two */
        jae     3f
        movw    %ax, %si
3:      movw    %si, %cx                /* CX: the text up to the line end, */
        cmpw    10(%bx), %cx
        jb      4f
        movw    10(%bx), %cx            /* or an unended last line's up to end, */
        cmpw    2(%bx), %cx
        jne     copied                  /* but no line that goes on past end */
4:      subw    %dx, %cx
        cmpw    %bp, %cx                /* as much of it as fits */
        jbe     5f
        movw    %bp, %cx
5:      subw    %cx, %bp
        movw    %si, %ax                /* AX: the line end */
        movw    (%bx), %si
        addw    %dx, %si
        addw    %cx, %dx
        shrw    $1, %cx
        rep movsw
        jnc     6f
        movsb
6:      cmpw    %ax, %dx                /* stopped short of the line end: room or end */
        jne     copied
        cmpw    10(%bx), %dx            /* the line end lies at or past end */
        jae     copied
        cmpw    $2, %bp
        jb      copied
        movw    $0x0A0D, %ax            /* CR LF */
        stosw
        subw    $2, %bp
        incw    %dx                     /* past the CR or LF (SI is on it), */
        cmpb    $13, (%si)
        jne     nextLine
        cmpw    10(%bx), %dx            /* and past the LF of a CR LF */
        jae     nextLine
        cmpb    $10, 1(%si)
        jne     nextLine
        incw    %dx
        jmp     nextLine
copied:
        movw    %dx, 8(%bx)
        movw    %di, 12(%bx)
        movw    %bp, 14(%bx)
        ret

/* The lines while only one kind of line end stands before end (no CR: lone
   LFs; no LF: lone CRs), each copied whole with its CR LF in fewer steps;
   a line that does not fit, or reaches end, goes to the general path. AX:
   the next line end, at or after at. Up to a limit where the room takes
   twice the text (a line grows by one byte at most), end or sooner, no
   line is measured against the room, and the loop keeps pointers: at in
   SI, the limit in BP, the block's end in DX, the copy's start and the
   room on the stack. */
        .macro  oneKindLoop label, byte, field
\label:
        cmpw    10(%bx), %ax
        jae     general
        movw    %bp, %cx
        shrw    $1, %cx
        addw    %dx, %cx
        cmpw    10(%bx), %cx
        jb      1f
        movw    10(%bx), %cx            /* CX: end, or sooner where the room ends */
1:      cmpw    %cx, %ax
        jb      \label\()Roomy
        movw    %ax, %cx
        subw    %dx, %cx                /* CX: the line's text */
        movw    %cx, %si
        addw    $2, %si
        cmpw    %bp, %si
        ja      general
        subw    %si, %bp
        movw    (%bx), %si
        addw    %dx, %si
        movw    %ax, %dx
        incw    %dx                     /* at: past the line end */
        shrw    $1, %cx
        rep movsw
        jnc     1f
        movsb
1:      movw    $0x0A0D, %ax
        stosw
        cmpw    10(%bx), %dx
        jae     copied
        pushw   %di                     /* the next one, past at (bytes remain: at < end), */
                                        /* scanned here: a call would cost every line */
        movw    (%bx), %di
        addw    %dx, %di
        movw    2(%bx), %cx
        subw    %dx, %cx
        movb    $\byte, %al
        repne scasb
        movw    %di, %ax
        popw    %di
        jne     2f
        decw    %ax
        subw    (%bx), %ax
        movw    %ax, \field(%bx)
        jmp     \label
2:      movw    2(%bx), %ax             /* none: the count */
        movw    %ax, \field(%bx)
        jmp     general

\label\()Roomy:
        pushw   %bp
        pushw   %di
        pushw   %di                     /* where this line's copy goes */
        movw    (%bx), %di
        addw    %ax, %di
        incw    %di                     /* DI: past the line end known */
        movw    (%bx), %si
        movw    %si, %bp
        addw    %cx, %bp                /* BP: the limit, as a pointer */
        addw    %dx, %si
        movw    (%bx), %dx
        addw    2(%bx), %dx
        .if \byte == 13
        movw    $0x0A0D, %ax            /* AL: the CR scanned for, AX: the CR LF stored */
        .endif
        jmp     \label\()Found
\label\()Next:                          /* SI: a line's start, before the limit */
        pushw   %di
        movw    %si, %di
        movw    %dx, %cx
        subw    %si, %cx
        .if \byte == 10
        movb    $10, %al
        .endif
        repne scasb
        jne     \label\()None
\label\()Found:                         /* DI: past the line end */
        cmpw    %bp, %di
        ja      \label\()Past
        movw    %di, %cx
        popw    %di
        subw    %si, %cx
        decw    %cx                     /* CX: the line's text */
        shrw    $1, %cx
        rep movsw
        jnc     1f
        movsb
1:
        .if \byte == 10
        movw    $0x0A0D, %ax
        .endif
        stosw
        incw    %si                     /* past the line end */
        cmpw    %bp, %si
        jb      \label\()Next
        leaw    -1(%si), %ax            /* at the limit: the line end before it */
        jmp     \label\()Done
\label\()Past:                          /* the line goes on past the limit */
        leaw    -1(%di), %ax
        popw    %di
        movw    (%bx), %dx
        addw    10(%bx), %dx
        cmpw    %dx, %bp
        jne     \label\()Done
        leaveRoomy \field, copied       /* the limit is end: the copy ends there */
\label\()None:                          /* no line end of the kind left */
        movw    %dx, %ax
        popw    %di
\label\()Done:
        leaveRoomy \field, nextLine
        .endm

/* From the loop without room checks, AX the next line end as a pointer,
   cached in field: at, to and room back in DX, DI and BP, and on. */
        .macro  leaveRoomy field, next
        subw    (%bx), %ax
        movw    %ax, \field(%bx)
        movw    %si, %dx
        subw    (%bx), %dx              /* DX: at */
        popw    %cx
        subw    %di, %cx                /* minus the bytes copied */
        popw    %bp
        addw    %cx, %bp                /* BP: the room left */
        jmp     \next
        .endm
        oneKindLoop lfOnly, 10, 6
        oneKindLoop crOnly, 13, 4

/* size_t findLineEndFrom(LineCopy& lines, size_t from) */
        .globl  findLineEndFrom
findLineEndFrom:
        movw    msp_r12, %bx
        movw    msp_r13, %dx            /* DX: from */
        call    lineEndsFromAt
        cmpw    %si, %ax
        jbe     1f
        movw    %si, %ax
1:      movw    %ax, msp_r12
        ret

/* DI: past the byte at offset CX in the block of record BX; CX: the bytes
   from DI on. */
        .macro  pointPast
        movw    (%bx), %di
        addw    %cx, %di
        incw    %di
        notw    %cx
        addw    2(%bx), %cx
        .endm

/* size_t findCrLfLineStart(LineCopy& lines, size_t from, size_t to): the
   record's next CR and LF brought to from and cached, then a pass over the
   CRs before to, each to be followed by its LF, and one over the LFs, each
   to follow its CR: a repne scasb a line for each, with pointers. Only
   when both hold are the CR and LF at or past to cached. */
        .globl  findCrLfLineStart
findCrLfLineStart:
        movw    msp_r12, %bx
        movw    msp_r13, %dx            /* DX: from */
        call    lineEndsFromAt          /* SI: the next CR */
        movw    msp_r14, %bp
        addw    (%bx), %bp              /* BP: to, as a pointer */
        movw    %si, %cx
        movw    (%bx), %si
        addw    %dx, %si                /* SI: the last line's start so far, as a pointer */
        cmpw    msp_r14, %cx
        jae     1f                      /* no CR before to */
        pointPast                       /* the CR */
        movb    $13, %al
crPairs:                                /* DI - 1: a CR before to */
        cmpw    %bp, %di
        je      notAllPairs             /* at to - 1 */
        cmpb    $10, (%di)
        jne     notAllPairs
        leaw    1(%di), %si
        repne scasb                     /* CX >= 1: DI lies before to */
        jne     2f
        cmpw    %bp, %di
        jbe     crPairs
        leaw    -1(%di), %cx
        subw    (%bx), %cx
        jmp     1f
2:      movw    2(%bx), %cx             /* no CR left in the block */
1:      movw    %cx, %dx                /* DX: the next CR at or past to */
        movw    6(%bx), %cx             /* the next LF, at or after from */
        cmpw    msp_r14, %cx
        jae     pairsOnly               /* none before to */
        cmpw    msp_r13, %cx
        je      notAllPairs             /* at from: alone */
        pointPast                       /* the LF */
        movb    $10, %al
lfPairs:                                /* DI - 1: an LF before to, after from */
        cmpb    $13, -2(%di)
        jne     notAllPairs
        jcxz    3f
        repne scasb
        jne     3f
        cmpw    %bp, %di
        jbe     lfPairs
        leaw    -1(%di), %cx
        subw    (%bx), %cx
        jmp     pairsOnly
3:      movw    2(%bx), %cx             /* no LF left in the block */
pairsOnly:
        movw    %dx, 4(%bx)
        movw    %cx, 6(%bx)
        subw    (%bx), %si
        movw    %si, msp_r12
        ret
notAllPairs:
        movw    $-1, msp_r12
        ret

/* The next CR in SI and the next LF in AX, at or after DX in the block of
   record BX, each scanned for only past a cached one behind DX, and
   cached; keeps BX, DX, DI and BP. */
lineEndsFromAt:
        movw    4(%bx), %si
        cmpw    %dx, %si
        jae     1f
        movb    $13, %al
        call    scanFromAt
        movw    %ax, 4(%bx)
        movw    %ax, %si
1:      movw    6(%bx), %ax
        cmpw    %dx, %ax
        jae     2f
        movb    $10, %al
        call    scanFromAt
        movw    %ax, 6(%bx)
2:      ret

/* The offset of the first byte AL at or after DX in the block of record BX,
   or the block's count, in AX; keeps BX, DX, SI, DI and BP. */
scanFromAt:
        pushw   %di
        movw    (%bx), %di
        addw    %dx, %di
        movw    2(%bx), %cx
        subw    %dx, %cx
        jcxz    1f
        repne scasb
        jne     1f
        leaw    -1(%di), %ax
        subw    (%bx), %ax
        popw    %di
        ret
1:      movw    2(%bx), %ax
        popw    %di
        ret

        .section .note.GNU-stack, "", @progbits
