/* The MSP430 machine that the translated code (msp430to8086.py) runs on:
   its registers r4 to r15, kept in memory, and the helper routines of the
   MSP430 ABI that clang's code calls for what the MSP430 has no
   instruction for. Arguments come in r12 to r15 (a 32-bit one in r12:r13,
   low word first, the next in r14:r15), results go back in r12 (r12:r13);
   the helpers may change r11 to r15, and change AX, BX, CX, DX, SI and DI
   freely, as every translated instruction does. Each helper has a section
   of its own, so an image links only those it calls; those no image calls
   are not here (tests/dos8086/arithprobe.cpp checks the others). */
        .code16
        .arch   i8086,jumps

        .data
        .globl  msp_r4, msp_r5, msp_r6, msp_r7, msp_r8, msp_r9, msp_r10
        .globl  msp_r11, msp_r12, msp_r13, msp_r14, msp_r15
        .p2align 1
msp_r4:  .word 0
msp_r5:  .word 0
msp_r6:  .word 0
msp_r7:  .word 0
msp_r8:  .word 0
msp_r9:  .word 0
msp_r10: .word 0
msp_r11: .word 0
msp_r12: .word 0
msp_r13: .word 0
msp_r14: .word 0
msp_r15: .word 0

/* r12 = r12 * r13 (16 bits). */
        .section .text.__mspabi_mpyi, "ax"
        .globl  __mspabi_mpyi
__mspabi_mpyi:
        movw    msp_r12, %ax
        mulw    msp_r13
        movw    %ax, msp_r12
        ret

/* r12:r13 = r12:r13 * r14:r15 (32 bits). */
        .section .text.__mspabi_mpyl, "ax"
        .globl  __mspabi_mpyl
__mspabi_mpyl:
        movw    msp_r12, %ax
        mulw    msp_r14                 /* low * low, whole */
        movw    %ax, %bx
        movw    %dx, %cx
        movw    msp_r12, %ax
        mulw    msp_r15                 /* low * high, its low word */
        addw    %ax, %cx
        movw    msp_r13, %ax
        mulw    msp_r14                 /* high * low, its low word */
        addw    %ax, %cx
        movw    %bx, msp_r12
        movw    %cx, msp_r13
        ret

/* r12:r13 = r12:r13 / r14:r15, unsigned. A divisor of one word takes two
   DIVs, the high word's and then the remainder's with the low word (a
   decimal number's digits come this way); a wider one goes bit by bit,
   the remainder growing in CX:BX and the quotient in DX:AX. A divisor of
   0 gives a quotient of all ones. */
        .section .text.__mspabi_divul, "ax"
        .globl  __mspabi_divul
__mspabi_divul:
        movw    msp_r14, %bx
        cmpw    $0, msp_r15
        jne     4f
        testw   %bx, %bx
        jz      4f
        xorw    %dx, %dx
        movw    msp_r13, %ax
        divw    %bx
        movw    %ax, msp_r13
        movw    msp_r12, %ax
        divw    %bx
        movw    %ax, msp_r12
        ret
4:      movw    msp_r12, %ax
        movw    msp_r13, %dx
        xorw    %bx, %bx
        xorw    %cx, %cx
        movw    $32, %si
1:      shlw    $1, %ax                 /* the dividend's next bit into the remainder */
        rclw    $1, %dx
        rclw    $1, %bx
        rclw    $1, %cx
        jc      3f                      /* 33 bits: above any divisor */
        cmpw    msp_r15, %cx
        jb      2f
        ja      3f
        cmpw    msp_r14, %bx
        jb      2f
3:      subw    msp_r14, %bx
        sbbw    msp_r15, %cx
        orw     $1, %ax                 /* the quotient's bit */
2:      decw    %si
        jnz     1b
        movw    %ax, msp_r12
        movw    %dx, msp_r13
        ret

/* r12 = r12 / r13 and r12 = r12 % r13, unsigned 16 bits. */
        .section .text.__mspabi_divu, "ax"
        .globl  __mspabi_divu
__mspabi_divu:
        xorw    %dx, %dx
        movw    msp_r12, %ax
        divw    msp_r13
        movw    %ax, msp_r12
        ret
        .section .text.__mspabi_remu, "ax"
        .globl  __mspabi_remu
__mspabi_remu:
        xorw    %dx, %dx
        movw    msp_r12, %ax
        divw    msp_r13
        movw    %dx, msp_r12
        ret

/* r12:r13 shifted by r14 bits: right (logical) and left, one bit a step
   through DX:AX: first the shift of the word whose outgoing bit moves on
   into the other, then the other's rotate through the carry. */
        .macro  shift32 name, shift, rotate
        .section .text.\name, "ax"
        .globl  \name
\name:
        call    shiftOperands
        jcxz    2f
1:      \shift
        \rotate
        loop    1b
2:      jmp     shiftResult
        .endm
        shift32 __mspabi_srll, "shrw $1, %dx", "rcrw $1, %ax"
        shift32 __mspabi_slll, "shlw $1, %ax", "rclw $1, %dx"

        .section .text.mspabi_shift32, "ax"
shiftOperands:
        movw    msp_r12, %ax
        movw    msp_r13, %dx
        movw    msp_r14, %cx
        ret
shiftResult:
        movw    %ax, msp_r12
        movw    %dx, msp_r13
        ret

/* The library routines the compiler calls: memcpy, memmove, memset and
   memcmp, with the 16-bit string instructions (ES = DS in a .COM program).
   (to, from, count) come in r12, r13, r14; the result in r12. */
        .section .text.memmove, "ax"
        .globl  memcpy, memmove
memcpy:
memmove:
        movw    msp_r12, %di
        movw    msp_r13, %si
        movw    msp_r14, %cx
        cmpw    %si, %di
        jbe     1f
        movw    %si, %ax
        addw    %cx, %ax
        cmpw    %ax, %di
        jae     1f
        addw    %cx, %si                /* overlapping, the destination above: backwards */
        addw    %cx, %di
        decw    %si
        decw    %di
        std
        rep movsb
        cld
        ret
1:      shrw    $1, %cx                 /* forwards a word at a time, then the odd byte */
        rep movsw
        adcw    %cx, %cx
        rep movsb
        ret
        .section .text.memset, "ax"
        .globl  memset
memset:
        movw    msp_r12, %di
        movb    msp_r13, %al
        movw    msp_r14, %cx
        rep stosb
        ret
        .section .text.memcmp, "ax"
        .globl  memcmp
memcmp:
        movw    msp_r12, %si
        movw    msp_r13, %di
        movw    msp_r14, %cx
        xorw    %ax, %ax
        jcxz    2f
        repe cmpsb
        je      2f
        movb    -1(%si), %al
        subb    -1(%di), %al
        sbbw    %ax, %ax                /* -1 when below */
        orw     $1, %ax
2:      movw    %ax, msp_r12
        ret

        .section .note.GNU-stack, "", @progbits
