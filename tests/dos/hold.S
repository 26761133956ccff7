# HOLD.COM FN N: a resident test tool for two DOSBox instances on one
# shared drive E:. It stays in memory hooking int 21h and, counting from
# the next program started (function 4Bh), holds that program on entry to
# its Nth call of function FN (two hex digits), before DOS has done any of
# it: it creates E:\HELD.TXT, then waits until E:\GO.TXT exists (made by
# the other instance once its own run has ended), and goes on with the
# call; HOLD.COM FN N C ends the program there instead (exit code 99, by
# DOS's own end: nothing of the program's end runs, as after a crash). The
# tool's own calls are not counted. HOLD.COM W is the other
# instance's side: it waits until E:\HELD.TXT or E:\ADONE.TXT opens (a
# name opened reaches the host; DOSBox's listing of a host directory, which
# IF EXIST reads, may never show another instance's new file); HOLD.COM D
# waits for E:\ADONE.TXT alone.
        .include "dostools.inc"
_start:
        jmp     install

oldVector:  .long 0
function:   .byte 0
armed:      .byte 0
busy:       .byte 0
left:       .word 0
cut:        .byte 0
heldName:   .asciz "E:\\HELD.TXT"
goName:     .asciz "E:\\GO.TXT"

handler:
        cmpb    $0, %cs:busy
        jne     chain
        passAllButTheChosenCall chain
        movb    $1, %cs:busy
        saveRegisters
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    $0x3C00, %ax            # E:\HELD.TXT: the other instance may go
        xorw    %cx, %cx
        movw    $heldName, %dx
        int     $0x21
        jc      waitForGo
        movw    %ax, %bx
        movb    $0x3E, %ah
        int     $0x21
waitForGo:
        movw    $goName, %dx            # until E:\GO.TXT opens
        call    opens
        jnc     goOn
        movw    $0x1680, %ax            # the time to the other programs meanwhile
        int     $0x2F
        jmp     waitForGo
goOn:
        cmpb    $0, cut
        je      goOnWithTheCall
        movw    $0x4C63, %ax
        int     $0x21
goOnWithTheCall:
        popw    %ds
        restoreRegisters
        movb    $0, %cs:busy
chain:
        ljmp    *%cs:oldVector

# Whether the file named at DS:DX opens (carry clear), closing it again.
opens:
        movw    $0x3D00, %ax
        int     $0x21
        jc      opensDone
        movw    %ax, %bx
        movb    $0x3E, %ah
        int     $0x21
        clc
opensDone:
        ret

# Everything below is given back to DOS when the program stays resident.
install:
        movw    $0x81, %si
        call    skipBlanks
        cmpb    $'W', (%si)
        je      waitForHeld
        cmpb    $'D', (%si)
        je      waitForDone
        readTheChosenCall usage
        cmpb    $'C', (%si)
        jne     install21
        movb    $1, cut
install21:
        hookVector 0x21, oldVector, handler
        stayResident
waitForHeld:
        movw    $heldName, %dx
        call    opens
        jnc     waited
        movw    $doneName, %dx
        call    opens
        jnc     waited
        movw    $0x1680, %ax
        int     $0x2F
        jmp     waitForHeld
waitForDone:
        movw    $doneName, %dx
        call    opens
        jnc     waited
        movw    $0x1680, %ax
        int     $0x2F
        jmp     waitForDone
waited:
        exitWith 0
usage:
        movb    $0x09, %ah
        movw    $usageText, %dx
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

        tailRoutines

doneName:   .asciz "E:\\ADONE.TXT"
usageText:  .ascii "Usage: HOLD function-in-hex count [C], HOLD W or HOLD D\r\n$"
