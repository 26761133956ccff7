# POWERCUT.COM FN N: a resident test tool for the FreeDOS tier. It stays in
# memory hooking int 21h and, counting from the next program started
# (function 4Bh), stops the machine on entry to that program's Nth call of
# function FN (two hex digits), before DOS has done any of it: QEMU's
# isa-debug-exit port ends the emulator at once, as a power cut would,
# leaving the disk image as DOS had written it up to then.
        .include "dostools.inc"
_start:
        jmp     install

oldVector:  .long 0
function:   .byte 0
armed:      .byte 0
left:       .word 0

handler:
        passAllButTheChosenCall chain
        movb    $0, %al
        outb    %al, $0xF4
halt:   cli
        hlt
        jmp     halt
chain:
        ljmp    *%cs:oldVector

# Everything below is given back to DOS when the program stays resident.
install:
        movw    $0x81, %si
        call    skipBlanks
        readTheChosenCall usage
        hookVector 0x21, oldVector, handler
        stayResident
usage:
        movb    $0x09, %ah
        movw    $usageText, %dx
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

        tailRoutines

usageText:  .ascii "Usage: POWERCUT function-in-hex count\r\n$"
