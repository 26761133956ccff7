/* LEASTLD.COM FILE TEXT, the XT benchmark's floor for LINEDROP.COM, in 8086
   code: the least work linedrop's rules need, with nothing dropped. It
   reads FILE in 16 KiB blocks and scans each block once with repne scasb
   for each byte the rules must find (TEXT's first byte, CR, LF, Ctrl-Z),
   going on after every one found; writes each block to KRV_COOL.TMP,
   empties FILE, copies KRV_COOL.TMP back in 16 KiB blocks and deletes
   it. FILE is then as it was. */
        .include "dostools.inc"
        .set    blockSize, 16384
_start:
        cld
        movw    $0x81, %si              /* the command tail: FILE, then TEXT */
        call    skipBlanks
        movw    %si, %dx                /* DX: FILE */
1:      lodsb
        cmpb    $' ', %al
        ja      1b
        movb    $0, -1(%si)             /* its end */
        call    skipBlanks
        movb    (%si), %al
        movb    %al, dropByte
        movw    %dx, fileName

        movw    $0x3D00, %ax            /* FILE, to read */
        int     $0x21
        jc      fail
        movw    %ax, %bx
        movw    %ax, fileHandle
        movw    $0x3C00, %ax            /* KRV_COOL.TMP */
        xorw    %cx, %cx
        movw    $temporaryName, %dx
        int     $0x21
        jc      fail
        movw    %ax, temporaryHandle

2:      movw    fileHandle, %bx         /* the filter pass */
        call    readBlock
        jz      3f
        movw    %ax, %bp                /* BP: the block's size */
        movb    dropByte, %al
        call    scanBlock
        movb    $13, %al
        call    scanBlock
        movb    $10, %al
        call    scanBlock
        movb    $26, %al
        call    scanBlock
        movw    temporaryHandle, %bx
        movw    $0x4000, %ax
        movw    %bp, %cx
        movw    $buffer, %dx
        int     $0x21
        jc      fail
        jmp     2b

3:      movw    fileHandle, %bx         /* FILE emptied */
        movw    $0x3E00, %ax
        int     $0x21
        movw    $0x3D02, %ax
        movw    fileName, %dx
        int     $0x21
        jc      fail
        movw    %ax, fileHandle
        movw    %ax, %bx
        movw    $0x4000, %ax
        xorw    %cx, %cx
        int     $0x21
        jc      fail
        movw    temporaryHandle, %bx    /* KRV_COOL.TMP from its start */
        movw    $0x4200, %ax
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x21
        jc      fail

4:      movw    temporaryHandle, %bx    /* the copy back */
        call    readBlock
        jz      5f
        movw    %ax, %cx
        movw    fileHandle, %bx
        movw    $0x4000, %ax
        movw    $buffer, %dx
        int     $0x21
        jc      fail
        jmp     4b

5:      movw    fileHandle, %bx
        movw    $0x3E00, %ax
        int     $0x21
        movw    temporaryHandle, %bx
        movw    $0x3E00, %ax
        int     $0x21
        movw    $0x4100, %ax
        movw    $temporaryName, %dx
        int     $0x21
        exitWith 0
fail:   exitWith 1

/* A block from handle BX into the buffer: its size in AX, ZF set at the
   file's end. */
readBlock:
        movw    $0x3F00, %ax
        movw    $blockSize, %cx
        movw    $buffer, %dx
        int     $0x21
        jc      fail
        testw   %ax, %ax
        ret

/* Every place of AL in the block: repne scasb, once more after each. */
scanBlock:
        movw    $buffer, %di
        movw    %bp, %cx
1:      jcxz    2f
        repne scasb
        je      1b
2:      ret

        tailRoutines

/* Data in the code segment, as a .COM has one; the buffer lies behind the
   image, in the segment's free room. */
temporaryName:  .asciz "KRV_COOL.TMP"
dropByte:       .byte 0
        .p2align 1
fileName:       .word 0
fileHandle:     .word 0
temporaryHandle: .word 0
buffer:
