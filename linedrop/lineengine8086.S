/* linedrop's line engine (lineengine.h) in 8086 assembly: the kept
   lines' copy is most of a run's time on an XT, and the translated C++
   would take a dozen instructions a byte where the string instructions
   take one. Arguments and result as the translated code passes them
   (platform/dos8086/mspabi.S): the record in r12, then from in r13 and
   to in r14; the offset found goes back in r12. ES = DS in a .COM program
   and the direction flag is clear. */
        .code16
        .arch   i8086,jumps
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
