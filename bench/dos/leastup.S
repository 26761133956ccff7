/* LEASTUP.COM FROM TO, the XT benchmark's floor for UPRESUME.COM, in 8086
   code: FROM copied to TO in 2048-byte blocks with the bare int 21h calls. */
        .include "dostools.inc"
        .set    blockSize, 2048
_start:
        cld
        movw    $0x81, %si
        call    nextName
        movw    %dx, %bp                /* BP: FROM */
        call    nextName                /* DX: TO */
        movw    $0x3C00, %ax
        xorw    %cx, %cx
        int     $0x21
        jc      fail
        movw    %ax, %di                /* DI: TO's handle */
        movw    $0x3D00, %ax
        movw    %bp, %dx
        int     $0x21
        jc      fail
        movw    %ax, %si                /* SI: FROM's handle */
1:      movw    %si, %bx
        movw    $0x3F00, %ax
        movw    $blockSize, %cx
        movw    $buffer, %dx
        int     $0x21
        jc      fail
        testw   %ax, %ax
        jz      2f
        movw    %ax, %cx
        movw    %di, %bx
        movw    $0x4000, %ax
        int     $0x21
        jc      fail
        jmp     1b
2:      movw    %si, %bx
        movw    $0x3E00, %ax
        int     $0x21
        movw    %di, %bx
        movw    $0x3E00, %ax
        int     $0x21
        exitWith 0
fail:   exitWith 1

/* The next word of the command tail at SI, ended by a NUL: its start in DX. */
nextName:
        call    skipBlanks
        movw    %si, %dx
2:      lodsb
        cmpb    $' ', %al
        ja      2b
        movb    $0, -1(%si)
        ret

        tailRoutines

/* The buffer lies behind the image, in the segment's free room. */
buffer:
