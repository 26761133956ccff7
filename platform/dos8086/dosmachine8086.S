/* The machine calls of platform/dos/dosmachine.h for the 8086 build, with
   the MSP430 ABI of the translated code: arguments in msp_r12 to msp_r15
   (a reference is an address), the result in msp_r12. AX to DI and BP are
   free, as in every translated instruction. */
        .code16
        .arch   i8086,jumps
        .text

/* bool callDos(DosRegisters& r): int 21h with r's AX BX CX DX SI DI in and
   out; the carry flag. */
        .globl  _Z7callDosR12DosRegisters
_Z7callDosR12DosRegisters:
        pushw   msp_r12                 /* the record */
        movw    msp_r12, %si
        movw    (%si), %ax
        movw    2(%si), %bx
        movw    4(%si), %cx
        movw    6(%si), %dx
        movw    10(%si), %di
        movw    8(%si), %si
        int     $0x21
        pushf
        pushw   %si
        movw    %sp, %bp
        movw    4(%bp), %si
        movw    %ax, (%si)
        movw    %bx, 2(%si)
        movw    %cx, 4(%si)
        movw    %dx, 6(%si)
        popw    8(%si)                  /* SI as DOS left it */
        movw    %di, 10(%si)
        popf
        movw    $0, %ax
        adcw    $0, %ax                 /* the carry */
        movw    %ax, msp_r12
        addw    $2, %sp
        ret

/* bool callDosShort(uint16_t& ax, uint16_t bx, uint16_t cx, uint16_t& dx). */
        .globl  _Z12callDosShortRtttS_
_Z12callDosShortRtttS_:
        movw    msp_r12, %si
        movw    (%si), %ax
        movw    msp_r15, %di
        movw    (%di), %dx
        movw    msp_r13, %bx
        movw    msp_r14, %cx
        int     $0x21
        movw    msp_r12, %si
        movw    %ax, (%si)
        movw    msp_r15, %di
        movw    %dx, (%di)
        movw    $0, %ax
        adcw    $0, %ax
        movw    %ax, msp_r12
        ret

/* uint16_t callDosGetVector(DosRegisters& r): function 35h, which answers
   in ES:BX; ES is put back and given as the result. */
        .globl  _Z16callDosGetVectorR12DosRegisters
_Z16callDosGetVectorR12DosRegisters:
        movw    msp_r12, %si
        movw    (%si), %ax
        pushw   %es
        int     $0x21
        movw    %es, %dx
        popw    %es
        movw    msp_r12, %si
        movw    %ax, (%si)
        movw    %bx, 2(%si)
        movw    %dx, msp_r12
        ret

/* void setVector(uint8_t number, uint16_t segment, uint16_t offset). */
        .globl  _Z9setVectorhtt
_Z9setVectorhtt:
        movb    msp_r12, %al
        movb    $0x25, %ah
        movw    msp_r14, %dx
        movw    msp_r13, %bx
        pushw   %ds
        movw    %bx, %ds
        int     $0x21
        popw    %ds
        ret

/* void callVideo(DosRegisters& r): int 10h with AX BX CX DX in and out. */
        .globl  _Z9callVideoR12DosRegisters
_Z9callVideoR12DosRegisters:
        movw    msp_r12, %si
        movw    (%si), %ax
        movw    2(%si), %bx
        movw    4(%si), %cx
        movw    6(%si), %dx
        pushw   %bp                     /* some video BIOSes change it */
        int     $0x10
        popw    %bp
        movw    msp_r12, %si
        movw    %ax, (%si)
        movw    %bx, 2(%si)
        movw    %cx, 4(%si)
        movw    %dx, 6(%si)
        ret

        .globl  _Z11codeSegmentv, _Z11dataSegmentv
_Z11codeSegmentv:
        movw    %cs, msp_r12
        ret
_Z11dataSegmentv:
        movw    %ds, msp_r12
        ret

/* Memory outside the program's segment, through ES (put back). */
        .globl  _Z8peekBytett, _Z8peekWordtt, _Z8pokeWordttt
_Z8peekBytett:
        movw    msp_r12, %ax
        movw    msp_r13, %bx
        pushw   %es
        movw    %ax, %es
        movb    %es:(%bx), %al
        popw    %es
        xorb    %ah, %ah
        movw    %ax, msp_r12
        ret
_Z8peekWordtt:
        movw    msp_r12, %ax
        movw    msp_r13, %bx
        pushw   %es
        movw    %ax, %es
        movw    %es:(%bx), %ax
        popw    %es
        movw    %ax, msp_r12
        ret
_Z8pokeWordttt:
        movw    msp_r12, %ax
        movw    msp_r13, %bx
        movw    msp_r14, %dx
        pushw   %es
        movw    %ax, %es
        movw    %dx, %es:(%bx)
        popw    %es
        ret

/* The rest of this time slice to other programs (int 2Fh, 1680h). */
        .globl  _Z16releaseTimeSlicev
_Z16releaseTimeSlicev:
        movw    $0x1680, %ax
        int     $0x2F
        ret

/* bool takeKey(uint8_t& character): the next key waiting, taken. */
        .globl  _Z7takeKeyRh
_Z7takeKeyRh:
        movb    $0x01, %ah
        int     $0x16
        jz      1f
        movb    $0x00, %ah
        int     $0x16
        movw    msp_r12, %si
        movb    %al, (%si)
        movw    $1, msp_r12
        ret
1:      movw    $0, msp_r12
        ret

        .section .note.GNU-stack, "", @progbits
