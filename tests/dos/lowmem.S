# LOWMEM.COM, a test tool for the DOS tiers: runs a program with only so
# much memory free, as on a PC whose resident programs have taken the rest.
#
#     LOWMEM KIB PROGRAM [ARGUMENTS]
#
# It gives back all of its own block but its first 4 KiB, takes a filler
# block of all the free memory but KIB KiB, and runs PROGRAM (a full path
# with its extension) with the arguments as its command tail: DOS loads a
# .COM program into the largest free block, so the program gets about KIB
# KiB. Ends with the program's exit code; with 253 when memory could not
# be arranged so, or the program could not be run.
        .include "tsrtools.inc"
_start:
        movw    $4096, %sp              # the stack within the block kept
        movw    $0x4A00, %ax            # keep 4 KiB (256 paragraphs) of this block
        movw    $256, %bx
        int     $0x21
        jc      cannot
        movw    $0x81, %si
        call    skipBlanks
        call    readDecimal             # BX = KIB
        movb    $6, %cl
        shlw    %cl, %bx                # in paragraphs
        incw    %bx                     # and the program's own block header
        movw    %bx, %di
        movw    $0x4800, %ax            # the largest free block: asking too much tells it in BX
        movw    $0xFFFF, %bx
        int     $0x21
        subw    %di, %bx
        jbe     cannot
        movw    $0x4800, %ax            # the filler, which stays ours until we end
        int     $0x21
        jc      cannot

        call    skipBlanks
        movw    %si, %dx                # DS:DX = the program's name, made ASCIIZ
1:      lodsb
        cmpb    $' ', %al
        je      2f
        cmpb    $13, %al
        jne     1b
2:      movb    $0, -1(%si)
        pushw   %cs
        popw    %es
        movw    $tailText, %di          # the rest, from the blank, is the program's tail
        cmpb    $13, %al
        je      4f
3:      stosb
        lodsb
        cmpb    $13, %al
        jne     3b
4:      movw    %di, %ax
        subw    $tailText, %ax
        movb    %al, tailLength
        movb    $13, (%di)

        movw    %cs, tail + 2
        movw    %cs, fcbs + 2
        movw    %cs, fcbs + 6
        movw    $parameters, %bx        # ES:BX = the parameter block
        movw    $0x4B00, %ax
        int     $0x21
        jc      cannot
        movw    %cs, %ax                # the program ran: ours again
        movw    %ax, %ds
        movw    %ax, %ss
        movw    $4096, %sp
        movb    $0x4D, %ah              # its exit code
        int     $0x21
        movb    $0x4C, %ah
        int     $0x21
cannot:
        movw    $0x4CFD, %ax
        int     $0x21

        tsrRoutines

        # The data, in the one section: the image is one piece below the stack.
parameters:     .word 0                 # the environment: a copy of ours
tail:           .word tailLength, 0
fcbs:           .word 0x5C, 0, 0x6C, 0
tailLength:     .byte 0
tailText:       .space 128
