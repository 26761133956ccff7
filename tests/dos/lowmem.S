# LOWMEM.COM, a test tool for the DOS tiers: runs a program with only so
# much memory free, as on a PC whose resident programs have taken the rest,
# and tells whether the program wrote past the memory it was given.
#
#     LOWMEM PARAGRAPHS PROGRAM [ARGUMENTS]
#
# It gives back all of its own block but its first 4 KiB and lays out the
# free memory as a filler block, a hole for the program's copy of the
# environment, a one-paragraph separator, the program's block of
# PARAGRAPHS paragraphs and after it a guard block, all its own, filled
# with a pattern. It gives back the hole and the block and runs PROGRAM (a
# full path with its extension) with the arguments as its command tail: DOS
# puts the environment's copy into the hole and loads a .COM program into
# the largest free block, the block. Ends with the program's exit code;
# with 252 and a line when the guard's pattern changed; with 253 when
# memory could not be arranged so, or the program could not be run.
        .include "dostools.inc"
        .set    holeParagraphs, 128     # 2 KiB: the environment's copy
        .set    guardParagraphs, 16
_start:
        movw    $4096, %sp              # the stack within the block kept
        movw    $0x4A00, %ax            # keep 4 KiB (256 paragraphs) of this block
        movw    $256, %bx
        int     $0x21
        jc      cannot
        movw    $0x81, %si
        call    skipBlanks
        call    readDecimal             # BX = the program's paragraphs
        movw    %bx, blockParagraphs
        pushw   %si
        movw    $64, %si                # every free block taken, the largest kept in mind:
1:      movw    $0x4800, %ax            # the rest stay ours, so the layout below is the only
        movw    $0xFFFF, %bx            # free memory (asking too much tells the largest in BX)
        int     $0x21
        testw   %bx, %bx
        jz      2f
        movw    %bx, %cx
        call    allocate
        cmpw    largestParagraphs, %cx
        jbe     3f
        movw    %cx, largestParagraphs
        movw    %ax, largestSegment
3:      decw    %si
        jnz     1b
        jmp     cannot
2:      popw    %si
        movw    largestSegment, %es     # the largest given back, and laid out anew
        movb    $0x49, %ah
        int     $0x21
        jc      cannot
        movw    largestParagraphs, %bx  # the filler: all but the hole, the separator,
        subw    blockParagraphs, %bx    # the block, the guard and their headers
        jbe     cannot
        subw    $(holeParagraphs + guardParagraphs + 5), %bx
        jbe     cannot
        call    allocate
        movw    $holeParagraphs, %bx
        call    allocate
        movw    %ax, holeSegment
        movw    $1, %bx                 # the separator: the hole and the block stay apart
        call    allocate
        movw    blockParagraphs, %bx
        call    allocate
        movw    %ax, blockSegment
        movw    $guardParagraphs, %bx
        call    allocate
        movw    blockSegment, %dx       # right past the block's end
        addw    blockParagraphs, %dx
        incw    %dx
        cmpw    %dx, %ax
        jne     cannot
        movw    $guardParagraphs, %cx
        movw    %ax, guardSegment
        shlw    $1, %cx                 # in words, eight a paragraph
        shlw    $1, %cx
        shlw    $1, %cx
        movw    %cx, guardWords
        movw    %ax, %es
        xorw    %di, %di
        movw    $0xA5A5, %ax
        rep stosw
        movw    holeSegment, %es        # the hole and the block given back
        movb    $0x49, %ah
        int     $0x21
        jc      cannot
        movw    blockSegment, %es
        movb    $0x49, %ah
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
        pushw   %ax
        movw    guardSegment, %es       # the guard as it was filled?
        xorw    %di, %di
        movw    guardWords, %cx
        movw    $0xA5A5, %ax
        repe scasw
        popw    %ax
        jne     overrun
        movb    $0x4C, %ah
        int     $0x21
overrun:
        movw    $overrunMessage, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4CFC, %ax
        int     $0x21
cannot:
        movw    $0x4CFD, %ax
        int     $0x21

# AX = the segment of a new block of BX paragraphs; ends the tool when
# there is none.
allocate:
        movb    $0x48, %ah
        int     $0x21
        jc      cannot
        ret

        tailRoutines

        # The data, in the one section: the image is one piece below the stack.
overrunMessage: .ascii "LOWMEM: the program wrote past its memory\r\n$"
blockParagraphs: .word 0
blockSegment:   .word 0
holeSegment:    .word 0
guardSegment:   .word 0
guardWords:     .word 0
largestSegment: .word 0
largestParagraphs: .word 0
parameters:     .word 0                 # the environment: a copy of ours
tail:           .word tailLength, 0
fcbs:           .word 0x5C, 0, 0x6C, 0
tailLength:     .byte 0
tailText:       .space 128
