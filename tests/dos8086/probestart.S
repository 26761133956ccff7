/* The start and the one output routine of the 8086 translation's probes
   (probe.h): the .bss cleared, probeMain called, exit code 0. */
        .include "startshared.inc"
        .code16
        .arch   i8086,jumps
        .section .startup, "ax"
        .globl  comStart
comStart:
        cld
        clearBss
        call    probeMain
        movw    $0x4C00, %ax
        int     $0x21

        .text
/* putChar(char): the character in r12's low byte to standard output. */
        .globl  putChar
putChar:
        movb    $0x02, %ah
        movb    msp_r12, %dl
        int     $0x21
        ret
        .section .note.GNU-stack, "", @progbits
