/* PROF86.COM PROGRAM TAIL, a sampling profiler for the XT benchmark's
   programs, in 8086 code: runs PROGRAM (a full name, .COM and all) with
   TAIL as its command tail while channel 0 interrupts a thousand times an
   emulated second, and counts where each interrupt found the program: one
   16-bit count for every 4 bytes of its segment. An interrupt that finds
   another segment running (DOS, the BIOS) adds to one count of its own.
   The BIOS still gets its 18.2 ticks a second. At the end it writes
   PROF.DAT: the 16384 counts, then that other count (32 bits) and the
   program's segment, all little-endian. The counts live at segment 9000h,
   which no program of the benchmark uses. */
        .include "dostools.inc"
        .set    countSegment, 0x9000
        .set    divisor, 1193           /* 1193182 Hz / 1193: about 1000 interrupts a second */
        .set    ticksPerBiosTick, 55
_start:
        cld
        movw    $0x1000, %sp            /* the stack below 4 KiB, the block cut to that */
        movw    $0x4A00, %ax
        movw    $0x100, %bx
        int     $0x21
        jc      fail
        movw    $countSegment, %ax      /* every count 0 */
        movw    %ax, %es
        xorw    %di, %di
        movw    $0x4004, %cx
        xorw    %ax, %ax
        rep stosw
        pushw   %cs
        popw    %es

        movw    $0x81, %si              /* PROGRAM: the tail's first word, made ASCIZ */
        call    skipBlanks
        movw    $programName, %di       /* copied out: the tail is rewritten in place */
3:      lodsb
        stosb
        cmpb    $' ', %al
        ja      3b
        movb    $0, -1(%di)             /* the rest, after a blank, is the tail */
        movb    $' ', 0x81
        movw    $0x82, %di
        movw    $1, %cx
4:      lodsb
        stosb
        incw    %cx
        cmpb    $13, %al
        jne     4b
        decw    %cx
        movb    %cl, 0x80
        movw    %cs, tailSegment
        movw    %cs, fcbSegment1
        movw    %cs, fcbSegment2

        hookVector 0x08, oldTimer, timer  /* the timer interrupt, ours */
        pushw   %cs
        popw    %es
        cli
        movb    $0x36, %al              /* channel 0, low then high byte, mode 3 */
        outb    %al, $0x43
        movw    $divisor, %ax
        outb    %al, $0x40
        movb    %ah, %al
        outb    %al, $0x40
        sti

        movw    %sp, savedSp
        movw    $0x4B00, %ax            /* run PROGRAM */
        movw    $programName, %dx
        movw    $parameters, %bx
        int     $0x21
        cli
        movw    %cs, %bx
        movw    %bx, %ss
        movw    %cs:savedSp, %sp
        movw    %bx, %ds
        movw    %bx, %es
        movb    $0x36, %al              /* channel 0 as the BIOS had it */
        outb    %al, $0x43
        xorb    %al, %al
        outb    %al, $0x40
        outb    %al, $0x40
        sti
        pushw   %ds
        ldsw    oldTimer, %dx
        movw    $0x2508, %ax
        int     $0x21
        popw    %ds

        movw    $0x3C00, %ax            /* PROF.DAT */
        xorw    %cx, %cx
        movw    $profName, %dx
        int     $0x21
        jc      fail
        movw    %ax, %bx
        pushw   %ds
        movw    $countSegment, %ax
        movw    %ax, %ds
        movw    $0x4000, %ax
        movw    $0x8006, %cx
        xorw    %dx, %dx
        int     $0x21
        popw    %ds
        jc      fail
        movw    $0x3E00, %ax
        int     $0x21
        exitWith 0
fail:   exitWith 1

/* Channel 0's interrupt: a count for where it came in, then the BIOS's
   handler on every 55th, the end of the interrupt on the others. */
timer:
        pushw   %ax
        pushw   %bx
        pushw   %bp
        pushw   %ds
        movw    %sp, %bp
        movw    $countSegment, %ax
        movw    %ax, %ds
        movw    10(%bp), %ax            /* the CS it came in on */
        movw    %cs, %bx
        cmpw    %bx, %ax
        jbe     1f                      /* DOS, the BIOS and this program lie below or above */
        cmpw    $0xA000, %ax
        jae     1f
        movw    %ax, 0x8004
        movw    8(%bp), %bx             /* its IP: the count at (IP / 4) * 2 */
        shrw    $1, %bx
        andw    $0xFFFE, %bx
        incw    (%bx)
        jmp     2f
1:      addw    $1, 0x8000
        adcw    $0, 0x8002
2:      popw    %ds
        popw    %bp
        popw    %bx
        decw    %cs:biosCountdown
        jz      3f
        movb    $0x20, %al
        outb    %al, $0x20
        popw    %ax
        iret
3:      movw    $ticksPerBiosTick, %cs:biosCountdown
        popw    %ax
        ljmp    *%cs:oldTimer

        tailRoutines

profName:       .asciz "PROF.DAT"
        .p2align 1
biosCountdown:  .word ticksPerBiosTick
oldTimer:       .word 0, 0
savedSp:        .word 0
parameters:     .word 0                 /* the environment: ours */
                .word 0x80
tailSegment:    .word 0
                .word 0x5C
fcbSegment1:    .word 0
                .word 0x6C
fcbSegment2:    .word 0
programName:    .space 128
