/* TICKS86.COM, the XT benchmark's clock, in 8086 code. Each run without an
   argument reads the time in the emulated machine, the BIOS tick count and
   the PIT channel 0 count, and keeps it in a table in memory no program
   of the benchmark uses (segment 8000h), so that no run closes a file at
   its end: DOSBox-X's WebAssembly build can stop in a close at a
   program's end at an XT's few cycles a millisecond.
       TICKS86 MODE2   sets channel 0 to mode 2 with the BIOS's divisor (its
                       count then runs down once per tick) and empties the table;
       TICKS86 DUMP    writes the table to T.TXT, one "TTTTTTTT CCCC" a line. */
        .include "dostools.inc"
        .set    tableSegment, 0x8000
_start:
        cld
        movw    $tableSegment, %ax
        movw    %ax, %es                /* ES: the table, its count at 0 */
        cmpb    $0, 0x80                /* no argument: a reading */
        je      reading
        cmpb    $'D', 0x82
        je      dump
        cli
        movb    $0x34, %al              /* channel 0, low then high byte, mode 2 */
        outb    %al, $0x43
        xorb    %al, %al                /* a divisor of 65536: 18.2 ticks a second */
        outb    %al, $0x40
        outb    %al, $0x40
        sti
        movw    $0, %es:0
        jmp     done

reading:
        cli
        xorb    %al, %al                /* latch channel 0 */
        outb    %al, $0x43
        inb     $0x40, %al
        movb    %al, %bl
        inb     $0x40, %al
        movb    %al, %bh                /* BX: the count */
        pushw   %ds
        movw    $0x40, %ax
        movw    %ax, %ds
        movw    0x6C, %si
        movw    0x6E, %dx               /* DX:SI: the ticks */
        popw    %ds
        movb    $0x0A, %al              /* the PIC's request register */
        outb    %al, $0x20
        inb     $0x20, %al
        sti
        testb   $1, %al                 /* a tick not yet counted */
        jz      1f
        cmpw    $0x8000, %bx            /* and the count started over: it is still to come */
        jbe     1f
        addw    $1, %si
        adcw    $0, %dx
1:      movw    %es:0, %di              /* the next entry: 2 + 6 * count */
        movw    %di, %ax
        shlw    $1, %ax
        addw    %ax, %di
        shlw    $1, %di
        addw    $2, %di
        movw    %dx, %ax
        stosw
        movw    %si, %ax
        stosw
        movw    %bx, %ax
        stosw
        incw    %es:0
        jmp     done

dump:
        movw    $0x3C00, %ax            /* T.TXT */
        xorw    %cx, %cx
        movw    $fileName, %dx
        int     $0x21
        jc      done
        movw    %ax, %bx
        movw    $2, %si                 /* SI: the entry, in ES */
        movw    %es:0, %bp              /* BP: the entries left */
2:      testw   %bp, %bp
        jz      3f
        movw    $line, %di              /* each entry as a line, in DS */
        pushw   %es
        pushw   %ds
        popw    %es
        popw    %ds                     /* DS: the table, ES: the line */
        lodsw
        call    putHex
        lodsw
        call    putHex
        movb    $' ', %al
        stosb
        lodsw
        call    putHex
        movw    $0x0A0D, %ax
        stosw
        pushw   %ds
        pushw   %es
        popw    %ds
        popw    %es                     /* back: DS the program, ES the table */
        movw    $0x4000, %ax
        movw    $15, %cx
        movw    $line, %dx
        int     $0x21
        decw    %bp
        jmp     2b
3:      movw    $0x3E00, %ax
        int     $0x21
done:   exitWith 0

/* AX as four hex digits at ES:DI. */
putHex:
        movw    %ax, %dx
        movb    $4, %ch
4:      movb    $4, %cl
        rolw    %cl, %dx
        movb    %dl, %al
        andb    $15, %al
        addb    $'0', %al
        cmpb    $'9', %al
        jbe     5f
        addb    $'A' - '9' - 1, %al
5:      stosb
        decb    %ch
        jnz     4b
        ret

fileName:       .asciz "T.TXT"
line:           .skip 16
