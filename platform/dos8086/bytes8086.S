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

        .section .note.GNU-stack, "", @progbits
