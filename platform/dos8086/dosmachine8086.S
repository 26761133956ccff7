/* The machine calls of platform/dos/dosmachine.h for the 8086 build, with
   the MSP430 ABI of the translated code: arguments in msp_r12 to msp_r15
   (a reference is an address), the result in msp_r12. AX to DI and BP are
   free, as in every translated instruction. */
        .code16
        .arch   i8086,jumps
        .text

/* DosRegisters' fields, at the offsets platform/dos/dosmachine.h asserts. */
        .set    regAx, 0
        .set    regBx, 2
        .set    regCx, 4
        .set    regDx, 6
        .set    regSi, 8
        .set    regDi, 10

/* bool callDos(DosRegisters& r): int 21h with r's AX BX CX DX SI DI in and
   out; the carry flag. */
        .globl  callDos
callDos:
        pushw   msp_r12                 /* the record */
        movw    msp_r12, %si
        movw    regAx(%si), %ax
        movw    regBx(%si), %bx
        movw    regCx(%si), %cx
        movw    regDx(%si), %dx
        movw    regDi(%si), %di
        movw    regSi(%si), %si
        int     $0x21
        pushf
        pushw   %si
        movw    %sp, %bp
        movw    4(%bp), %si
        movw    %ax, regAx(%si)
        movw    %bx, regBx(%si)
        movw    %cx, regCx(%si)
        movw    %dx, regDx(%si)
        popw    regSi(%si)              /* SI as DOS left it */
        movw    %di, regDi(%si)
        popf
        movw    $0, %ax
        adcw    $0, %ax                 /* the carry */
        movw    %ax, msp_r12
        addw    $2, %sp
        ret

/* bool callDosShort(uint16_t& ax, uint16_t bx, uint16_t cx, uint16_t& dx). */
        .globl  callDosShort
callDosShort:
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

/* bool copyByDos(DosCopyLoop& loop): the record's words source 0,
   destination 2, buffer 4, count 6, outcome 8 and ax 10; the outcome's
   calls at 0 and its bytes lastWasWrite at 2 and diskFull at 3. DOS keeps
   every register but AX through a read or write; INC and MOV leave the
   carry as the call set it. */
        .globl  copyByDos
copyByDos:
        movw    msp_r12, %si
        movw    8(%si), %bp             /* BP: the outcome */
        movw    $0, (%bp)
        movw    $0, 2(%bp)
1:      movb    $0, 2(%bp)
        movb    $0x3F, %ah              /* read */
        movw    (%si), %bx
        movw    6(%si), %cx
        movw    4(%si), %dx
        int     $0x21
        incw    (%bp)
        jc      2f
        testw   %ax, %ax                /* the end: carry clear */
        jz      2f
        movw    %ax, %cx
        movw    %ax, %di
        movb    $1, 2(%bp)
        movb    $0x40, %ah              /* write what came */
        movw    2(%si), %bx
        int     $0x21
        incw    (%bp)
        jc      2f
        cmpw    %di, %ax
        je      1b
        movb    $1, 3(%bp)              /* the disk took less: no failure */
        clc
2:      movw    %ax, 10(%si)
        movw    $0, %ax
        adcw    $0, %ax
        movw    %ax, msp_r12
        ret

/* uint16_t callDosGetVector(DosRegisters& r): function 35h, which answers
   in ES:BX; ES is put back and given as the result. */
        .globl  callDosGetVector
callDosGetVector:
        movw    msp_r12, %si
        movw    regAx(%si), %ax
        pushw   %es
        int     $0x21
        movw    %es, %dx
        popw    %es
        movw    msp_r12, %si
        movw    %ax, regAx(%si)
        movw    %bx, regBx(%si)
        movw    %dx, msp_r12
        ret

/* void setVector(uint8_t number, uint16_t segment, uint16_t offset). */
        .globl  setVector
setVector:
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
        .globl  callVideo
callVideo:
        movw    msp_r12, %si
        movw    regAx(%si), %ax
        movw    regBx(%si), %bx
        movw    regCx(%si), %cx
        movw    regDx(%si), %dx
        pushw   %bp                     /* some video BIOSes change it */
        int     $0x10
        popw    %bp
        movw    msp_r12, %si
        movw    %ax, regAx(%si)
        movw    %bx, regBx(%si)
        movw    %cx, regCx(%si)
        movw    %dx, regDx(%si)
        ret

        .globl  codeSegment, dataSegment
codeSegment:
        movw    %cs, msp_r12
        ret
dataSegment:
        movw    %ds, msp_r12
        ret

/* Memory outside the program's segment, through ES (put back). */
        .globl  peekByte, peekWord, pokeWord
peekByte:
        movw    msp_r12, %ax
        movw    msp_r13, %bx
        pushw   %es
        movw    %ax, %es
        movb    %es:(%bx), %al
        popw    %es
        xorb    %ah, %ah
        movw    %ax, msp_r12
        ret
/* uint16_t peekString(uint16_t segment, uint16_t offset, char* to,
   uint16_t capacity): the length found by repne scasb, the copy made by
   rep movsb with DS on the far segment (no rep takes a segment override
   on the 8088; the handlers use CS: data only). BP keeps the program's
   segment. */
        .globl  peekString
peekString:
        movw    msp_r13, %si            /* SI: the offset */
        movw    msp_r14, %bx            /* BX: where the copy goes */
        movw    msp_r15, %dx            /* DX: its capacity */
        movw    msp_r12, %ax
        movw    %ds, %bp
        movw    %ax, %es
        movw    %si, %di
        movw    $0xFFFF, %cx
        xorb    %al, %al
        repne scasb
        movw    %di, %ax
        subw    %si, %ax
        decw    %ax                     /* AX: the length */
        movw    %ax, %cx
        cmpw    %dx, %cx
        jbe     1f
        movw    %dx, %cx
1:      movw    %es, %dx
        movw    %dx, %ds
        movw    %bp, %es
        movw    %bx, %di
        rep movsb
        movw    %bp, %ds
        movw    %ax, msp_r12
        ret
/* bool copyDosName(char* to, const char* from, size_t length): a lodsb and
   a stosb a byte, with dosNameForbids's tests (platform/dosservices.h):
   above '>' only '|' is forbidden; at or below it, control characters,
   '"', '<' and '>'. */
        .globl  copyDosName
copyDosName:
        movw    msp_r12, %di
        movw    msp_r13, %si
        movw    msp_r14, %cx
        movw    $0, msp_r12             /* false, until the NUL is written */
        jcxz    3f
1:      lodsb
        cmpb    $'>', %al
        ja      2f
        cmpb    $' ', %al
        jb      4f
        cmpb    $'"', %al
        je      4f
        cmpb    $'<', %al
        je      4f
        cmpb    $'>', %al
        je      4f
        stosb
        loop    1b
        jmp     3f
2:      cmpb    $'|', %al
        je      4f
        stosb
        loop    1b
3:      movb    $0, (%di)
        movw    $1, msp_r12
4:      ret

/* void pokeCells(const CellRun& cells): the words at chars 4, count 6 and
   colours 8 after segment 0 and offset 2; a lodsb and a stosw a cell. */
        .globl  pokeCells
pokeCells:
        movw    msp_r12, %bx
        movw    4(%bx), %si
        movw    6(%bx), %cx
        movb    8(%bx), %ah
        movw    2(%bx), %di
        movw    (%bx), %dx
        pushw   %es
        movw    %dx, %es
        jcxz    2f
1:      lodsb
        stosw
        loop    1b
2:      popw    %es
        ret
peekWord:
        movw    msp_r12, %ax
        movw    msp_r13, %bx
        pushw   %es
        movw    %ax, %es
        movw    %es:(%bx), %ax
        popw    %es
        movw    %ax, msp_r12
        ret
pokeWord:
        movw    msp_r12, %ax
        movw    msp_r13, %bx
        movw    msp_r14, %dx
        pushw   %es
        movw    %ax, %es
        movw    %dx, %es:(%bx)
        popw    %es
        ret

/* The rest of this time slice to other programs (int 2Fh, 1680h). */
        .globl  releaseTimeSlice
releaseTimeSlice:
        movw    $0x1680, %ax
        int     $0x2F
        ret

/* bool takeKey(uint8_t& character): the next key waiting, taken. */
        .globl  takeKey
takeKey:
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
